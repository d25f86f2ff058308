// The interpreter's statements inside one script: if blocks, the keywords, conditions, variables and constants,
// commands with their object and method words, captures, and every diagnostic a script can cause.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "script_fixtures.h"

namespace {

using con_test::run_script;
using con_test::run_scripts;
using con_test::Transcript;
using Lines = std::vector<std::string>;

// One script with its full expected outcome. Commands are written as object.method and arguments,
// diagnostics as kind, file:line and message. The script is a string_view so that a row can hold a
// NUL byte by giving its length.
struct ScriptCase {
  std::string_view name;
  std::string_view script;
  Lines commands;
  Lines diagnostics;
};

// Both lists are compared whole, so a row with no expected diagnostics also proves that the script
// reports none. The name only labels a failure.
void expect_runs(const ScriptCase& c) {
  Transcript t = run_script(c.script);
  EXPECT_EQ(t.commands, c.commands) << c.name;
  EXPECT_EQ(t.diagnostics, c.diagnostics) << c.name;
}

TEST(Blocks, ChooseOneBranchOfEachChain) {
  // A chain runs at most one branch, and later elseif conditions are not evaluated once one was
  // taken. Inside a skipped branch nested ifs are still counted, so their else and endif do not
  // act on the outer chain, but nothing else there is examined or reported. An undeclared variable
  // is different from a false condition: it is reported and the body runs, so "if v_q == 1" gives
  // a.x and skips the else. An unbound v_arg1 is not reported but compared as a word.
  const ScriptCase cases[] = {
      {"if holds", "if 1 == 1\na.x\nelse\na.y\nendif\na.z", {"a.x", "a.z"}, {}},
      {"else runs", "if 1 == 2\na.x\nelse\na.y\nendif", {"a.y"}, {}},
      {"first true elseif", "if 1 == 2\na.x\nelseif 1 == 1\na.y\nelseif 2 == 2\na.z\nelse\na.w\nendif", {"a.y"}, {}},
      {"else after a taken elseif", "if 1 == 2\na.x\nelseif 1 == 1\na.y\nelse\na.w\nendif", {"a.y"}, {}},
      {"second else is inactive", "if 1 == 2\na.x\nelse\na.y\nelse\na.z\nendif\na.after", {"a.y", "a.after"}, {}},
      {"if inside a skipped branch", "if 1 == 2\nif 1 == 1\na.x\nelse\na.y\nendif\na.z\nelse\na.w\nendif", {"a.w"}, {}},
      {"nested ifs", "if 1 == 1\nif 2 == 3\na.x\nelseif 3 == 3\na.y\nendif\na.z\nendif", {"a.y", "a.z"}, {}},
      {"keywords in any case",
       "If 1 == 1\na.x\nELSEIF 1 == 1\na.y\nElse\na.z\nEndIf\nENDIF",
       {"a.x"},
       {"Unbalanced main.con:8 endif"}},
      {"arguments of else and endif are ignored", "if 1 == 2\nelse whatever\na.x\nendif trailing", {"a.x"}, {}},
      {"skipped branches examine nothing",
       "if 1 == 2\nif v_q == 1\nelseif bad\nendif\nwhile\nendrem\nfoo\nx.y\nrun nothing\nendif",
       {},
       {}},
      {"a taken chain evaluates no later elseif", "if 1 == 1\nelseif bad\nendif", {}, {}},
      {"an open chain evaluates its elseif", "if 1 == 2\nelseif bad\nendif", {}, {"BadCondition main.con:2 bad"}},
      {"elseif inside a skipped block is not evaluated", "if 1 == 2\nif 1 == 1\nelseif bad\nendif\nendif", {}, {}},
      {"undeclared variable runs the body",
       "if v_q == 1\na.x\nelse\na.y\nendif",
       {"a.x"},
       {"BadCondition main.con:1 v_q undeclared: the body runs"}},
      {"only the first undeclared argument is named",
       "if V_A == v_b\nendif",
       {},
       {"BadCondition main.con:1 V_A undeclared: the body runs"}},
      {"an undeclared variable skips the condition",
       "if v_q\nendif",
       {},
       {"BadCondition main.con:1 v_q undeclared: the body runs"}},
      {"declared variables are not reported",
       "var v_q\nif v_q == 1\na.x\nendif\nif v_q ==\nendif",
       {},
       {"BadCondition main.con:5  =="}},
      {"constants are never reported as undeclared", "if c_q == 1\na.x\nendif\nif c_q == C_Q\na.y\nendif", {"a.y"}, {}},
      {"unbound arguments compare as words",
       "if v_arg1 == host\na.x\nendif\nif v_arg1 == V_ARG1\na.y\nendif",
       {"a.y"},
       {}},
      {"blocks left open", "if 1 == 1\na.x\nif 1 == 2\n", {"a.x"}, {"Unbalanced main.con:0 2 if left open"}},
  };
  for (const auto& c : cases) expect_runs(c);
}

TEST(Blocks, UnbalancedKeywordsAreReportedAndIgnored) {
  // A stray keyword changes no state: the else does not start skipping, so a.x still runs, and the
  // elseif is reported for its position without its condition being looked at.
  expect_runs({"",
               "else\nelseif 1 == 1\nendif\na.x\nendrem\nendif",
               {"a.x"},
               {"Unbalanced main.con:1 else", "Unbalanced main.con:2 elseif", "Unbalanced main.con:3 endif",
                "Unbalanced main.con:5 endrem", "Unbalanced main.con:6 endif"}});
}

TEST(Blocks, RemarksInsideConditionsHideTheirKeywords) {
  // A remark block may hold block keywords; they are gone before the interpreter sees the lines.
  expect_runs({"", "if 1 == 2\nbeginrem\nendif\nelse\nendrem\na.x\nelse\na.y\nendif", {"a.y"}, {}});
  expect_runs({"", "if 1 == 1\nrem endif\na.x\nendif", {"a.x"}, {}});
}

TEST(Conditions, CompareNumbersWhenBothReadElseTexts) {
  // Both sides must read as numbers in full, or they are compared as texts. So "01 == 1" holds,
  // while 0x10, "1,5" and 1.0x are texts and differ from the other side without any diagnostic.
  // nan reads as a number and is therefore unequal even to itself. Texts ignore case for ASCII
  // letters only, so \xE9 and \xC9 differ. Texts have no order: "a < b" is reported and does not
  // hold, as are unknown operators and wrong word counts.
  struct Case {
    std::string_view condition;
    bool holds;
    std::string_view diagnostic;  // the BadCondition message, or empty
  } cases[] = {
      {"1.0 == 1", true, ""},     {"10 < 9", false, ""},
      {"9 < 10", true, ""},       {"nan == nan", false, ""},
      {"nan != nan", true, ""},   {"a != A", false, ""},
      {"HOST == host", true, ""}, {"01 == 1", true, ""},
      {"1e3 >= 1000", true, ""},  {"-1 <= +0.5", true, ""},
      {"inf > 1e308", true, ""},  {"-INF < -1e308", true, ""},
      {"2 > 2", false, ""},       {"2 >= 2", true, ""},
      {"1 != 2", true, ""},       {"0x10 == 16", false, ""},
      {"1,5 == 1.5", false, ""},  {"1 == 1.0x", false, ""},
      {"a == ab", false, ""},     {"\xE9 == \xC9", false, ""},
      {"a < b", false, "a < b"},  {"1 < b", false, "1 < b"},
      {"x", false, "x"},          {"1 <> 2", false, "1 <> 2"},
      {"1 = 1", false, "1 = 1"},  {"1 == 1 1", false, "1 == 1 1"},
      {"== 1", false, "== 1"},
  };
  for (const auto& c : cases) {
    // With a command in both branches, a condition that does not hold shows up as a.no, so a
    // reported condition is seen to choose the else rather than end the script.
    Transcript t = run_script(fmt::format("if {}\na.yes\nelse\na.no\nendif", c.condition));
    EXPECT_EQ(t.commands, Lines{c.holds ? "a.yes" : "a.no"}) << c.condition;
    Lines diagnostics;
    if (!c.diagnostic.empty()) diagnostics.push_back(fmt::format("BadCondition main.con:1 {}", c.diagnostic));
    EXPECT_EQ(t.diagnostics, diagnostics) << c.condition;
  }
  // With no words at all the message says so; a lone variable that expands to nothing is named as written.
  EXPECT_EQ(run_script("if\na.x\nendif").diagnostics, Lines{"BadCondition main.con:1 no condition"});
  // v_name is declared but empty, so the condition has one word and no operator. The message keeps
  // the name, since the expanded text would be blank. The elseif after the endif is reported as
  // unbalanced only, not as a bad condition.
  EXPECT_EQ(run_script("var v_name\nif v_name\na.x\nendif\nelseif v_name\n").diagnostics,
            (Lines{"BadCondition main.con:2 v_name", "Unbalanced main.con:5 elseif"}));
}

TEST(Conditions, ExpandVariablesAndConstantsFirst) {
  expect_runs({"", "const C_MAX = 10\nif c_max > 5\na.x\nendif", {"a.x"}, {}});
  // v_n holds the text 5 and equals 5.0 because both read as numbers. c_none has no value and
  // stays a word, so the second condition would order a number against a text. Its message shows
  // the expanded left side, 5, not v_n.
  expect_runs({"",
               "a.get -> v_n\nif v_n == 5.0\na.x\nendif\nif v_n < c_none\nendif",
               {"a.get", "a.x"},
               {"BadCondition main.con:5 5 < c_none"}});
  // The words of a condition are expanded one by one, so a value with blanks is still one word.
  expect_runs({"", "const c_two = \"1 1\"\nif c_two == c_two\na.x\nendif", {"a.x"}, {}});
}

TEST(Keywords, WhileAndReturnAreReportedAndTheBodyRunsOnce) {
  // The loop keywords open no block, so the body is ordinary lines that run once whatever the
  // condition says. return does not stop the script either: a.y after it still runs.
  expect_runs({"",
               "while x < 3\na.x\nendwhile\nreturn\na.y",
               {"a.x", "a.y"},
               {"Unsupported main.con:1 while", "Unsupported main.con:3 endwhile", "Unsupported main.con:4 return"}});
  // The message is the keyword in lower case, without its arguments, however the script wrote it.
  expect_runs({"",
               "WHILE 1\nEndWhile\nReturn 0",
               {},
               {"Unsupported main.con:1 while", "Unsupported main.con:2 endwhile", "Unsupported main.con:3 return"}});
}

TEST(Keywords, VarDeclaresEveryArgumentAndKeepsValues) {
  // Exactly a name, "=" and a value: the name gets the value as written, as level scripts give spawn positions.
  expect_runs({"", "var v_a = 5\na.show v_a = 5", {"a.show 5 = 5"}, {}});
  // The slashes do not split the value; it stays one word and one argument.
  expect_runs({"", "var v_p = 100.5/20.25/300\na.place v_p", {"a.place 100.5/20.25/300"}, {}});
  // The value is stored as the text c_x, and what a variable yields is not expanded a second time,
  // so a.show gets c_x and not 1.
  expect_runs({"", "const c_x = 1\nvar v_a = c_x\na.show v_a", {"a.show c_x"}, {}});
  // This form assigns: the 7 replaces the captured 5, unlike a plain declaration, which would keep
  // it.
  expect_runs({"", "a.get -> v_a\nvar v_a = 7\na.show v_a", {"a.get", "a.show 7"}, {}});
  // Every other form declares each argument, "=" and the values too, and keeps values already there.
  expect_runs({"", "var v_a = 5 6\na.show v_a 5 6", {"a.show  5 6"}, {}});
  // Without a value after "=" this is a plain declaration, so v_a becomes empty and a.show gets
  // one empty argument, seen as the trailing blank.
  expect_runs({"", "var v_a =\na.show v_a", {"a.show "}, {}});
  // V_A is the same variable as v_a and keeps its 5. v_b is declared and expands to nothing, hence
  // the two blanks, while v_c was not declared and stays as written.
  expect_runs({"", "a.get -> v_a\nvar V_A v_b\na.show v_a v_b v_c", {"a.get", "a.show 5  v_c"}, {}});
  expect_runs({"", "rem x\nbeginrem\nendrem", {}, {}});
  // Quoted remark words are ignored without a diagnostic, but a quoted "beginrem" opens no remark
  // block, otherwise c.d would be swallowed with it.
  expect_runs({"", "\"rem\" a\n\"beginrem\" b\nc.d", {"c.d"}, {}});
}

TEST(Keywords, ConstSetsAGlobalTextThatIsNotExpandedAgain) {
  // c_a holds the text v_b. Although v_b is 5 by the time of a.show, the constant still yields
  // v_b.
  expect_runs({"", "const c_a = v_b\nvar v_b\na.get -> v_b\na.show c_a C_A", {"a.get", "a.show v_b v_b"}, {}});
  // A constant can be set again, and its name ignores case, so the second value wins.
  expect_runs({"", "const c_x = 1\nconst C_X = 2\na.show c_x", {"a.show 2"}, {}});
  // The run's own variable of the same name is looked up first.
  expect_runs({"", "a.get -> v_x\nconst v_x = 9\na.show v_x", {"a.get", "a.show 5"}, {}});
  // The form is strictly a name, a single "=" and one value. Anything else sets nothing and is
  // reported with the whole statement, which leaves a trailing blank when there are no arguments.
  expect_runs({"",
               "const c_x 1\nconst\nconst c_x = 1 2\nconst c_x == 1",
               {},
               {"BadCondition main.con:1 const c_x 1", "BadCondition main.con:2 const ",
                "BadCondition main.con:3 const c_x = 1 2", "BadCondition main.con:4 const c_x == 1"}});
  // The value is taken as written even when it names a constant.
  expect_runs({"", "const c_a = 1\nconst c_b = c_a\na.show c_b", {"a.show c_a"}, {}});
}

TEST(Expansion, ReplacesWholeVariableWordsOnly) {
  // A word is looked up only as a whole: v_x/1 and c_t.x contain known names but stay untouched,
  // as do the bare prefixes c_ and v_. v_other has a variable's form but no value, so it passes
  // through without a diagnostic.
  expect_runs({"",
               "const c_t = tank\nvar v_x\na.get -> v_x\na.show c_t C_T xc_t c_ v_ V_X v_x/1 c_t.x v_other",
               {"a.get", "a.show tank tank xc_t c_ v_ 5 v_x/1 c_t.x v_other"},
               {}});
}

TEST(Commands, SplitIntoObjectAndMethodWords) {
  // The first dot splits the command word, so A.B.C is object a with method b.c, and both parts
  // must be non-empty. echo is the one word accepted without a dot, with an empty object. A word
  // lacking a part is reported with its arguments, even if that leaves a trailing blank. One
  // holding a control character is reported alone, with such characters escaped. Arguments are not
  // checked this way: x\x01y is handed on unchanged. Failed and unknown commands still reach the
  // handler and are recorded.
  const ScriptCase cases[] = {
      {"object and method lowercased", "game.setFoo 1", {"game.setfoo 1"}, {}},
      {"method keeps further dots", "A.B.C x", {"a.b.c x"}, {}},
      {"echo has no object", "Echo hello \"two words\"", {".echo hello two words"}, {}},
      {"echo with a dot is an ordinary command", "echo.X", {"echo.x"}, {}},
      {"leading dot", ".foo", {}, {"Malformed main.con:1 .foo "}},
      {"trailing dot", "foo. a b", {}, {"Malformed main.con:1 foo. a b"}},
      {"no dot", "foo x", {}, {"Malformed main.con:1 foo x"}},
      {"echo with a trailing dot", "echo.", {}, {"Malformed main.con:1 echo. "}},
      {"empty quoted word", "\"\" x", {}, {"Malformed main.con:1  x"}},
      {"control character", "game.set\x1a 1", {}, {"Malformed main.con:1 game.set\\u{1a}"}},
      {"escaped form",
       "\"q\tw\\'x.y\" 1\n\x01\"\\'\xA0\xAD\x85\x7F\x9F\xE9.z",
       {},
       {"Malformed main.con:1 q\\tw\\\\\\'x.y",
        "Malformed main.con:2 \\u{1}\\\"\\\\\\'\\u{a0}\\u{ad}\\u{85}\\u{7f}\\u{9f}\xC3\xA9.z"}},
      {"NUL", std::string_view("a.b\0c", 5), {}, {"Malformed main.con:1 a.b\\0c"}},
      {"Latin-1 arguments become UTF-8", "a.b \xE9t\xE9 \xA0", {"a.b \xC3\xA9t\xC3\xA9 \xC2\xA0"}, {}},
      {"arguments keep control characters", "a.b x\x01y", {"a.b x\x01y"}, {}},
      {"handler answers",
       "Unknown.x\nA.Fail 1\nb.get",
       {"unknown.x", "a.fail 1", "b.get"},
       {"UnknownCommand main.con:1 Unknown.x", "CommandFailed main.con:2 A.Fail: refused"}},
  };
  for (const auto& c : cases) expect_runs(c);
}

TEST(Commands, CarryTheWordAsWrittenTheFileAndTheLine) {
  con_test::MemorySource source;
  source.add("levels/x/init.con", "\n  Game.SetFoo \"a b\" v_arg1 -> v_r\n");
  con::Interpreter<con_test::RecordingHandler> interpreter(con_test::RecordingHandler{}, source);
  EXPECT_TRUE(interpreter.run_file("Levels\\X\\Init.con", {"host"}));
  ASSERT_EQ(interpreter.handler().commands.size(), 1u);
  // Object and method are lowercased for matching, while word keeps the script's spelling. The
  // arrow and v_r are not among the arguments. The line is 2 because the empty first line counts,
  // and the file is the normalised path.
  EXPECT_EQ(interpreter.handler().commands[0], (con_test::RecordedCommand{.object = "game",
                                                                          .method = "setfoo",
                                                                          .args = {"a b", "host"},
                                                                          .word = "Game.SetFoo",
                                                                          .file = "levels/x/init.con",
                                                                          .line = 2}));
  EXPECT_EQ(source.asked, Lines{"levels/x/init.con"});
  EXPECT_EQ(interpreter.depth(), 0u);
}

TEST(Commands, CaptureTheValueAfterAnArrow) {
  // The arrow must be a word of its own, and the words from it onward are kept from the command.
  // The first word after it names the variable and the rest is dropped. A variable is set only
  // when the command succeeds and yields a value: obj.set and a.fail leave v_z without one, so
  // a.show gets the name itself.
  const ScriptCase cases[] = {
      {"captured", "obj.get -> v_X\na.show v_x", {"obj.get", "a.show 5"}, {}},
      {"arrow without a name", "obj.get a ->\na.show v_a", {"obj.get a", "a.show v_a"}, {}},
      {"words after the name are dropped", "obj.get a -> v_y b c\na.show v_y b", {"obj.get a", "a.show 5 b"}, {}},
      {"only the first arrow counts", "obj.get -> v_a -> v_b\na.show v_a v_b", {"obj.get", "a.show 5 v_b"}, {}},
      {"no value, nothing stored", "obj.set -> v_z\na.show v_z", {"obj.set", "a.show v_z"}, {}},
      {"capture replaces an earlier value", "var v_z\na.get -> v_z\na.show v_z", {"a.get", "a.show 5"}, {}},
      {"failed commands capture nothing",
       "a.fail -> v_z\na.show v_z",
       {"a.fail", "a.show v_z"},
       {"CommandFailed main.con:1 a.fail: refused"}},
      {"an arrow inside a word is no arrow", "a.get x->v_z\na.show v_z", {"a.get x->v_z", "a.show v_z"}, {}},
  };
  for (const auto& c : cases) expect_runs(c);
}

// One script per row of the diagnostics table, each causing exactly that diagnostic.
TEST(Diagnostics, EveryKindWithItsFileLineAndMessage) {
  using Files = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    Files files;
    std::string_view entry;
    std::string_view diagnostic;
  } cases[] = {
      {{}, "Missing\\Entry.CON", "NotFound missing/entry.con:0 entry point not found"},
      {{{"main.con", "\nrun"}}, "main.con", "NotFound main.con:2 run"},
      {{{"main.con", "\n\nINCLUDE"}}, "main.con", "NotFound main.con:3 include"},
      {{{"main.con", "Run Sub\\Part x"}}, "main.con", "NotFound main.con:1 run Sub\\Part"},
      {{{"main.con", "include part.inc"}}, "main.con", "NotFound main.con:1 include part.inc"},
      {{{"main.con", "a.b\x02"}}, "main.con", "Malformed main.con:1 a.b\\u{2}"},
      {{{"main.con", "ab c d"}}, "main.con", "Malformed main.con:1 ab c d"},
      {{{"main.con", "Unknown.X 1"}}, "main.con", "UnknownCommand main.con:1 Unknown.X"},
      {{{"main.con", "Game.Fail 1"}}, "main.con", "CommandFailed main.con:1 Game.Fail: refused"},
      {{{"main.con", "else"}}, "main.con", "Unbalanced main.con:1 else"},
      {{{"main.con", "elseif"}}, "main.con", "Unbalanced main.con:1 elseif"},
      {{{"main.con", "endif"}}, "main.con", "Unbalanced main.con:1 endif"},
      {{{"main.con", "endRem"}}, "main.con", "Unbalanced main.con:1 endrem"},
      {{{"main.con", "if 1 == 1"}}, "main.con", "Unbalanced main.con:0 1 if left open"},
      {{{"main.con", "if v_x == 1\nendif"}}, "main.con", "BadCondition main.con:1 v_x undeclared: the body runs"},
      {{{"main.con", "const a b"}}, "main.con", "BadCondition main.con:1 const a b"},
      {{{"main.con", "if a > b\nendif"}}, "main.con", "BadCondition main.con:1 a > b"},
      {{{"main.con", "while"}}, "main.con", "Unsupported main.con:1 while"},
      {{{"main.con", "endwhile"}}, "main.con", "Unsupported main.con:1 endwhile"},
      {{{"main.con", "return"}}, "main.con", "Unsupported main.con:1 return"},
      {{{"main.con", "run main"}}, "main.con", "TooDeep main.con:0 run depth 64"},
  };
  for (const auto& c : cases) {
    Transcript t = run_scripts(c.files, c.entry);
    Lines expected;
    if (!c.diagnostic.empty()) expected.push_back(std::string(c.diagnostic));
    EXPECT_EQ(t.diagnostics, expected) << c.diagnostic;
  }
}

TEST(Diagnostics, KindsHaveTheirNumbers) {
  // The numbers are pinned one by one, so inserting or reordering a kind fails here; a new kind
  // added after TooDeep leaves these values as they are.
  EXPECT_EQ(static_cast<int>(con::DiagnosticKind::NotFound), 0);
  EXPECT_EQ(static_cast<int>(con::DiagnosticKind::Malformed), 1);
  EXPECT_EQ(static_cast<int>(con::DiagnosticKind::UnknownCommand), 2);
  EXPECT_EQ(static_cast<int>(con::DiagnosticKind::CommandFailed), 3);
  EXPECT_EQ(static_cast<int>(con::DiagnosticKind::Unbalanced), 4);
  EXPECT_EQ(static_cast<int>(con::DiagnosticKind::BadCondition), 5);
  EXPECT_EQ(static_cast<int>(con::DiagnosticKind::Unsupported), 6);
  EXPECT_EQ(static_cast<int>(con::DiagnosticKind::TooDeep), 7);
}

}  // namespace
