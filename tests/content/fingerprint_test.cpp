// Fingerprints: MD5 against RFC 1321's vectors, the table reader's rules, the built-in tables, and checks of a
// synthetic install (same, different, missing, a folder where a file should be, other letter case, unrecorded
// rows), the choice among tables of one folder, and the verify report's exact lines.
#include "content/fingerprint.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <fstream>

#include <fmt/format.h>

#include "base/unicode.h"
#include "content/content.h"
#include "content/md5.h"
#include "gamemaker/fake_install.h"
#include "gamemaker/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using fingerprint::TableCheck;

// Hashes the bytes of a text in one call and gives the digest as hex text. The vectors check it
// directly; the piecewise test and the fixture's tables then use it as their reference, so a
// failure among the vectors casts doubt on those too.
std::string md5_text(std::string_view s) {
  return fingerprint::hex(fingerprint::md5_of({reinterpret_cast<const uint8_t*>(s.data()), s.size()}));
}

TEST(Md5, Rfc1321TestSuite) {
  const std::vector<std::pair<std::string, std::string>> vectors = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [input, digest] : vectors) EXPECT_EQ(md5_text(input), digest) << input;
}

// Checks that update() carries a partly filled block over from one call to the next, by comparing
// each way of cutting the text with the one-call digest.
TEST(Md5, PiecesGiveTheSameDigestAsTheWhole) {
  std::string text(200000, 'x');
  // 251 is prime, so the pattern repeats every 251 bytes and never in step with MD5's 64-byte
  // blocks. A block lost, doubled or taken out of order therefore changes the digest, which a text
  // of equal bytes could hide.
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 131 % 251);
  // The sizes lie around the 64-byte block: 63 and 65 drift across its edge, 64 fills it exactly
  // (200000 is 3125 blocks), and 4096 hands over many blocks at once.
  for (size_t piece : {1u, 63u, 64u, 65u, 4096u}) {
    fingerprint::Md5 md5;
    for (size_t at = 0; at < text.size(); at += piece) {
      // The last piece may be shorter: with 4096 the final update gets 3392 bytes.
      size_t n = std::min(piece, text.size() - at);
      md5.update({reinterpret_cast<const uint8_t*>(text.data()) + at, n});
    }
    EXPECT_EQ(fingerprint::hex(md5.finish()), md5_text(text)) << piece;
  }
}

TEST(FingerprintRead, ReadingRules) {
  struct Case {
    // A non-empty error is only a part that the message must contain, so most cases leave out the
    // table and row numbers, which count from 1.
    std::string what, text, error;  // error empty: reads
  };
  const std::vector<Case> cases = {
      {"one table", R"([{"folder":"f","version":"1","files":[["a",1,"00"]]}])", ""},
      {"unknown keys skipped", R"([{"folder":"f","version":"1","files":[],"note":[1,2]}])", ""},
      {"size and digest not recorded", R"([{"folder":"f","version":"1","files":[["a",null,null]]}])", ""},
      {"largest size", R"([{"folder":"f","version":"1","files":[["a",18446744073709551615,"x"]]}])", ""},
      {"size beyond 64 bits", R"([{"folder":"f","version":"1","files":[["a",18446744073709551616,"x"]]}])",
       "table 1: row 1: a: size is a fractional number, not a whole number of 64 bits"},
      {"negative size", R"([{"folder":"f","version":"1","files":[["a",-1,"x"]]}])",
       "a: size is a negative number"},
      {"fractional size", R"([{"folder":"f","version":"1","files":[["a",1.5,"x"]]}])", "a: size is a fractional"},
      {"size as text", R"([{"folder":"f","version":"1","files":[["a","1","x"]]}])", "a: size is a string"},
      {"two values", R"([{"folder":"f","version":"1","files":[["a",1]]}])", "row 1: a row of 2 values, not 3"},
      {"four values", R"([{"folder":"f","version":"1","files":[["a",1,"x","y"]]}])", "a row of 4 values"},
      {"row as object", R"([{"folder":"f","version":"1","files":[{"p":"a"}]}])", "row 1: a object, not a row"},
      {"path not text", R"([{"folder":"f","version":"1","files":[[1,1,"x"]]}])", "path is a whole number"},
      {"digest a number", R"([{"folder":"f","version":"1","files":[["a",1,5]]}])", "digest is a whole number"},
      {"missing files", R"([{"folder":"f","version":"1"}])", "table 1: missing field files"},
      {"missing version", R"([{"folder":"f","files":[]}])", "missing field version"},
      {"repeated folder", R"([{"folder":"f","folder":"g","version":"1","files":[]}])", "duplicate field folder"},
      {"text after", R"([] ,)", "at byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = fingerprint::load(c.text);
    if (c.error.empty()) {
      EXPECT_TRUE(r.has_value()) << r.error();
    } else {
      // Stops the whole test, not just this case, because error() may not be asked of a result
      // that holds tables.
      ASSERT_FALSE(r.has_value());
      EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
    }
  }
  // The case list only shows that the largest size is accepted. This shows that it is kept
  // exactly: on a detour through a double, 2^64-1 would round up to 2^64.
  auto big = fingerprint::load(R"([{"folder":"f","version":"1","files":[["a",18446744073709551615,"x"]]}])");
  EXPECT_EQ(big->at(0).files.at(0).size, UINT64_MAX);
}

TEST(FingerprintBuiltIn, ThreeTablesOfKnownPathsWithSixRecordedRows) {
  const auto& tables = fingerprint::tables();
  // Fatal, since the loop below indexes three tables.
  ASSERT_EQ(tables.size(), 3u);
  const std::vector<std::pair<std::string, size_t>> shape = {{"bf1942", 55}, {"XPack1", 24}, {"XPack2", 20}};
  size_t recorded = 0, unrecorded = 0;
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(tables[i].folder, shape[i].first);
    EXPECT_EQ(tables[i].version, "1.6");
    EXPECT_EQ(tables[i].files.size(), shape[i].second);
    // The order is that of plain string comparison, in which capitals come before small letters,
    // so "Archives/..." stands before "init.con". A new row has to go in at its place in that
    // order.
    EXPECT_TRUE(std::is_sorted(tables[i].files.begin(), tables[i].files.end(),
                               [](const auto& a, const auto& b) { return a.path < b.path; }));
    for (const auto& row : tables[i].files) {
      // A built-in row records both size and digest or neither. The reader itself would also
      // accept one without the other.
      EXPECT_EQ(row.size.has_value(), row.md5.has_value()) << row.path;
      if (!row.md5) {
        ++unrecorded;
        continue;
      }
      ++recorded;
      EXPECT_EQ(row.md5->size(), 32u);
      EXPECT_EQ(row.md5->find_first_not_of("0123456789abcdef"), std::string::npos) << row.path;
    }
  }
  // The two counts add up to the 99 rows of the shape above (55 + 24 + 20). Recording a further
  // row moves one from the second count to the first, so both numbers change together.
  EXPECT_EQ(recorded, 6u);
  EXPECT_EQ(unrecorded, 93u);
  EXPECT_EQ(tables[0].files.back(), (fingerprint::FileRow{.path = "init.con", .size = 444,
                                                          .md5 = "af3e96eb74bbef119081d0f1b8a9adc6"}));
  // The index is a position in the sorted list, so a path added before this one shifts it.
  EXPECT_EQ(tables[1].files[14], (fingerprint::FileRow{.path = "Archives/Bf1942/Levels/salerno_001.rfa",
                                                       .size = 1355, .md5 = "3b4c6c951cb8c424d33c24ff4baf78e4"}));
}

// The synthetic install and tables made from its listed files (one per folder, version "1.6").
class FakeInstall : public ::testing::Test {
 protected:
  // Runs before each test on a new fixture object, so a test may damage its install freely. If
  // writing fails, the fatal assertion keeps the test body from running.
  void SetUp() override {
    files_ = gamemaker::fake_install_files();
    ASSERT_TRUE(gamemaker::write_fake_install(root(), files_).has_value());
  }

  const fs::path& root() const { return tmp_.path(); }
  fs::path file(std::string_view folder, std::string_view path) const {
    return root() / "Mods" / std::string(folder) / std::string(path);
  }

  // Sizes and digests come from the contents held in memory, not from the disk, so the tables
  // describe the intact install even after a test has changed its files.
  std::vector<fingerprint::Table> tables(std::string_view version = "1.6") const {
    std::vector<fingerprint::Table> out;
    for (const auto& f : files_) {
      if (!f.listed) continue;
      // Compares with the last table only, so the files of one folder must stand together in
      // files_; a folder that came back later would get a second table. The empty() test has to
      // come first, as back() needs an element.
      if (out.empty() || out.back().folder != f.folder) {
        out.push_back(fingerprint::Table{.folder = f.folder, .version = std::string(version)});
      }
      std::string_view bytes(reinterpret_cast<const char*>(f.data.data()), f.data.size());
      out.back().files.push_back(
          fingerprint::FileRow{.path = f.path, .size = f.data.size(), .md5 = md5_text(bytes)});
    }
    return out;
  }

  std::vector<std::string> report(const std::vector<fingerprint::Table>& t) const {
    return content::verify_report(root(), fingerprint::check_all(root(), t));
  }

  // Puts the install's path in front, which is the first line of each report.
  std::vector<std::string> lines(std::vector<std::string> tail) const {
    tail.insert(tail.begin(), root().string());
    return tail;
  }

 private:
  gamemaker::TempFolder tmp_;
  std::vector<gamemaker::InstallFile> files_;
};

TEST_F(FakeInstall, IntactFoldersAreAllTheSame) {
  EXPECT_EQ(report(tables()), lines({"bf1942     1.6: all 5 files as we know them",
                                     "XPack1     1.6: all 3 files as we know them",
                                     "XPack2     1.6: all 2 files as we know them"}));
}

TEST_F(FakeInstall, ChangedMissingAndFolderInPlaceOfAFile) {
  // One byte changed at the same size; one byte added; a file removed; a folder where a file should be.
  {
    // Opening for both reading and writing keeps the contents, where writing alone would empty the
    // file. The size stays right, so only the digest can reveal the change. The enclosing braces
    // close the stream, and so flush the byte, before the check reads the file.
    std::fstream f(file("bf1942", "Archives/texture.rfa"), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(1000);
    f.put('\x7f');
  }
  std::ofstream(file("XPack1", "Archives/Menu.rfa"), std::ios::app | std::ios::binary) << 'x';
  fs::remove(file("bf1942", "init.con"));
  fs::remove(file("XPack2", "init.con"));
  fs::create_directory(file("XPack2", "init.con"));
  // Each folder's counts add up to its rows: 3 + 1 + 1 = 5, 2 + 1 + 0 = 3 and 1 + 0 + 1 = 2. The
  // folder named init.con counts as missing, not as different, and the closing remark comes once,
  // after the last folder.
  EXPECT_EQ(report(tables()),
            lines({"bf1942     nearest is 1.6: 3 the same, 1 different, 1 missing",
                   "           different: Archives/texture.rfa",
                   "           missing: init.con",
                   "XPack1     nearest is 1.6: 2 the same, 1 different, 0 missing",
                   "           different: Archives/Menu.rfa",
                   "XPack2     nearest is 1.6: 1 the same, 0 different, 1 missing",
                   "           missing: init.con",
                   "(another edition or a patch we do not know looks like this too; it may play well)"}));
}

TEST_F(FakeInstall, FoundWhateverTheLetterCaseOnDiskAndShownAsTheTableWritesIt) {
  gamemaker::TempFolder upper;
  auto shout = [](std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return out;
  };
  ASSERT_TRUE(gamemaker::write_fake_install(upper.path(), gamemaker::fake_install_files(), shout).has_value());
  ASSERT_TRUE(fs::exists(upper.path() / "MODS/BF1942/ARCHIVES/TEXTURE.RFA"));
  fs::remove(upper.path() / "MODS/XPACK1/INIT.CON");
  // The tables keep the usual spelling while the names on disk are all capitals, so each match
  // here has to ignore case.
  auto checks = fingerprint::check_all(upper.path(), tables());
  ASSERT_EQ(checks.size(), 3u);
  EXPECT_EQ(checks[0].same, 5u);
  EXPECT_EQ(checks[1].missing, std::vector<std::string>{"init.con"});
  EXPECT_EQ(checks[1].folder, "XPack1");
}

TEST_F(FakeInstall, DigestsInUpperCaseMatchAndEmptyFilesAreTheSame) {
  auto t = tables();
  for (auto& table : t) {
    for (auto& row : table.files) {
      for (char& c : *row.md5) c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 32 : c);
    }
  }
  ASSERT_EQ(t[0].files[0].size, 0u);  // the empty patch archive
  EXPECT_EQ(*t[0].files[0].md5, "D41D8CD98F00B204E9800998ECF8427E");
  auto checks = fingerprint::check_all(root(), t);
  EXPECT_EQ(checks[0].same, 5u);
  // A digest of another length never matches, even as a prefix.
  t[0].files[0].md5 = "d41d8cd98f00b204e9800998ecf8427";
  // check() takes the mod's own folder, whereas check_all() takes the install's root and finds the
  // folders below Mods itself.
  EXPECT_EQ(fingerprint::check(root() / "Mods/bf1942", t[0]).different,
            std::vector<std::string>{"Archives/StandardMesh_001.rfa"});
}

TEST_F(FakeInstall, UnrecordedRowsAreUnknownNeverTheSame) {
  auto t = tables();
  t[0].files[1].size.reset();
  t[0].files[1].md5.reset();
  t[0].files[2].md5.reset();            // size recorded and right, digest not
  t[0].files[3].size.reset();           // digest recorded and right, size not
  t[0].files.push_back({.path = "zz_absent.rfa"});  // not recorded and not there: missing
  TableCheck c = fingerprint::check(root() / "Mods/bf1942", t[0]);
  // Rows 0, 3 and 4 are the same: a right digest is enough without a size. Rows 1 and 2 are
  // unknown, since a right size without a digest proves nothing.
  EXPECT_EQ(c.same, 3u);
  EXPECT_EQ(c.unknown, (std::vector<std::string>{"Archives/bf1942/levels/El_Alamein.rfa", "Archives/sound.rfa"}));
  EXPECT_EQ(c.missing, std::vector<std::string>{"zz_absent.rfa"});
  // Each row lands in exactly one group: 3 + 2 + 1 + 0 = 6.
  EXPECT_EQ(c.same + c.unknown.size() + c.missing.size() + c.different.size(), t[0].files.size());
  t.pop_back();
  t.pop_back();
  EXPECT_EQ(content::verify_report(root(), {fingerprint::check(root() / "Mods/bf1942", t[0])}),
            lines({"bf1942     nearest is 1.6: 3 the same, 0 different, 1 missing, 2 not known to us",
                   "           missing: zz_absent.rfa",
                   "(another edition or a patch we do not know looks like this too; it may play well)",
                   "(files not known to us were found but not checked: our tables do not yet hold their sizes and "
                   "digests)"}));
  // Without the absent row nothing is missing or different, so "nearest is" and the remark on
  // other editions go, while the remark on unchecked files stays.
  t[0].files.pop_back();
  EXPECT_EQ(content::verify_report(root(), {fingerprint::check(root() / "Mods/bf1942", t[0])}),
            lines({"bf1942     1.6: 3 the same, 2 not known to us",
                   "(files not known to us were found but not checked: our tables do not yet hold their sizes and "
                   "digests)"}));
}

TEST_F(FakeInstall, UnreadableFileOfTheRightSizeIsDifferent) {
#ifdef _WIN32
  // Another program holding the file open without sharing makes it unreadable to us.
  HANDLE held = CreateFileW(file("XPack2", "init.con").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // The check has to run while the handle is held. It is closed before the expectation, so the
  // file is free again whatever the result.
  auto checks = fingerprint::check_all(root(), tables());
  CloseHandle(held);
#else
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  fs::permissions(file("XPack2", "init.con"), fs::perms::none);
  auto checks = fingerprint::check_all(root(), tables());
  // Access is given back before the expectation, so a failure does not leave the file locked.
  fs::permissions(file("XPack2", "init.con"), fs::perms::owner_all);
#endif
  EXPECT_EQ(checks[2].different, std::vector<std::string>{"init.con"});
}

TEST_F(FakeInstall, TheTableWithMostIdenticalFilesIsKeptTheEarlierOfEquals) {
  auto clean = tables("1.6");
  auto other = tables("1.61");
  other[0].files[3].md5 = std::string(32, '0');  // 1.61 matches one file fewer in bf1942
  // For bf1942 the 1.61 table comes first with 4 the same and loses to 1.6 with 5. For XPack1 both
  // have 3, and XPack2 has just the one table.
  std::vector<fingerprint::Table> list = {other[0], clean[0], other[1], clean[1], other[2]};
  auto checks = fingerprint::check_all(root(), list);
  ASSERT_EQ(checks.size(), 3u);
  EXPECT_EQ(checks[0].version, "1.6");   // more of the same replaces the earlier table, in its place
  EXPECT_EQ(checks[1].version, "1.61");  // equal counts: the earlier stays
  EXPECT_EQ(checks[2].version, "1.61");
  // Folders in the order they first occur among the tables; a folder that is not there is left out.
  fs::remove_all(root() / "Mods/XPack1");
  checks = fingerprint::check_all(root(), {clean[2], clean[0], clean[1]});
  ASSERT_EQ(checks.size(), 2u);
  EXPECT_EQ(checks[0].folder, "XPack2");
  EXPECT_EQ(checks[1].folder, "bf1942");
}

TEST_F(FakeInstall, NoKnownFolderAndLongListsCutAtTen) {
  gamemaker::TempFolder empty;
  EXPECT_EQ(content::verify_report(empty.path(), fingerprint::check_all(empty.path(), tables())),
            (std::vector<std::string>{empty.path().string(), "none of the folders we know is here"}));

  for (size_t n : {10u, 12u}) {
    fingerprint::Table t{.folder = "a_long_folder_name", .version = "v"};
    for (size_t i = 0; i < n; ++i) t.files.push_back({.path = fmt::format("f{:02}", i), .size = 1, .md5 = "x"});
    // Asked directly about a folder that does not exist, check() reports each row as missing,
    // whereas check_all() leaves such a folder out.
    TableCheck c = fingerprint::check(root() / "nothing", t);
    auto out = content::verify_report("/i", {c});
    // Ten names give 13 lines: the path, the heading, ten names and the closing remark. Twelve
    // give one more, the line that counts the two names left out.
    ASSERT_EQ(out.size(), n == 10 ? 13u : 14u);
    // A name longer than the usual column is not cut; a single space follows it.
    EXPECT_EQ(out[1], fmt::format("a_long_folder_name nearest is v: 0 the same, 0 different, {} missing", n));
    EXPECT_EQ(out[2], "           missing: f00");
    EXPECT_EQ(out[11], "           missing: f09");
    if (n == 12) {
      EXPECT_EQ(out[12], "           missing: and 2 more");
    }
  }
}

}  // namespace
