# Reads the test client's report and fails unless every client's soldier walked more than 5 m ("moved N m").
/moved [0-9.]+ m/ { n++; for (i = 1; i <= NF; i++) if ($i == "moved" && $(i + 1) + 0 <= 5) slow++ }
END {
  if (n == 0 || slow > 0) { print "a test client's soldier did not walk 5 m"; exit 1 }
  print "every client's soldier walked more than 5 m"
}
