// The platform layer: overflow-checked arithmetic at the edges of the type, a folder's identity through a link,
// folder listings with each entry's kind and size, positioned reads that end where the file ends, and paths made
// from UTF-8 text and printed back as UTF-8.
#include "base/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "base/files.h"

namespace {

namespace fs = std::filesystem;

struct CheckedCase {
  uint64_t a;
  uint64_t b;
  std::optional<uint64_t> sum;
  std::optional<uint64_t> product;
};

TEST(Platform, CheckedArithmeticRefusesWhatDoesNotFit) {
  const CheckedCase cases[] = {
      {0, 0, 0, 0},
      {UINT64_MAX, 0, UINT64_MAX, 0},
      {UINT64_MAX, 1, std::nullopt, UINT64_MAX},
      {uint64_t{1} << 32, uint64_t{1} << 32, uint64_t{1} << 33, std::nullopt},
      {uint64_t{1} << 32, (uint64_t{1} << 32) - 1, (uint64_t{1} << 33) - 1, UINT64_MAX - (uint64_t{1} << 32) + 1},
  };
  for (const CheckedCase& c : cases) {
    EXPECT_EQ(base::checked_add(c.a, c.b), c.sum) << c.a << " + " << c.b;
    EXPECT_EQ(base::checked_mul(c.a, c.b), c.product) << c.a << " * " << c.b;
  }
}

class PlatformFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("corvalisk-platform-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                       "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "a");
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(PlatformFiles, AFolderHasOneIdentityThroughLinksAndAFileHasNone) {
  fs::create_directory_symlink(dir / "a", dir / "link");
  ASSERT_TRUE(base::folder_id(dir / "a"));
  EXPECT_EQ(base::folder_id(dir / "a"), base::folder_id(dir / "link"));
  EXPECT_NE(base::folder_id(dir / "a"), base::folder_id(dir));
  ASSERT_TRUE(base::write_file_atomic(dir / "f", std::vector<uint8_t>{1}));
  EXPECT_FALSE(base::folder_id(dir / "f"));
  EXPECT_FALSE(base::folder_id(dir / "missing"));
}

TEST_F(PlatformFiles, AFolderHasOneIdentityHoweverItsPathIsSpelled) {
  fs::create_directories(dir / "a" / "b");
  auto id = base::folder_id(dir / "a");
  ASSERT_TRUE(id);
  EXPECT_EQ(base::folder_id(dir / "a" / "b" / ".."), id);
  EXPECT_EQ(base::folder_id(dir / "." / "a" / "."), id);
  EXPECT_NE(base::folder_id(dir / "a" / "b"), id);
  if (!fs::exists(dir / "A")) return;  // a file system that tells names apart by case
  EXPECT_EQ(base::folder_id(dir / "A"), id);
}

// An entry as a test compares it: name, kind, link flag, size.
struct Listed {
  std::string name;
  base::EntryKind kind;
  bool link;
  uint64_t size_bytes;
  friend bool operator==(const Listed&, const Listed&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Listed& e) {
    return out << e.name << " " << base::name(e.kind) << (e.link ? " link " : " ") << e.size_bytes;
  }
};

std::vector<Listed> listed(const fs::path& folder) {
  auto entries = base::list_folder(folder);
  EXPECT_TRUE(entries) << entries.error().text();
  std::vector<Listed> out;
  if (!entries) return out;
  for (const base::FolderEntry& e : *entries) {
    out.push_back({base::utf8_from_path(e.name), e.kind, e.link, e.size_bytes});
    // Where the listing brings a folder's identity it is the one folder_id finds.
    if (e.id) {
      EXPECT_EQ(e.id, base::folder_id(folder / e.name)) << out.back();
    }
    if (e.kind != base::EntryKind::Folder) {
      EXPECT_FALSE(e.id) << out.back();
    }
  }
  std::sort(out.begin(), out.end(), [](const Listed& a, const Listed& b) { return a.name < b.name; });
  return out;
}

TEST_F(PlatformFiles, AListingGivesEachEntrysNameKindAndSize) {
  // "Größe": a name outside ASCII comes back as written.
  const std::string wide_name = "Gr\xC3\xB6\xC3\x9F" "e.con";
  ASSERT_TRUE(base::write_file_atomic(dir / "empty.con", std::vector<uint8_t>{}));
  ASSERT_TRUE(base::write_file_atomic(dir / base::path_from_utf8(wide_name), std::vector<uint8_t>(5, 'x')));
  // A length past 16 bits.
  ASSERT_TRUE(base::write_file_atomic(dir / "a" / "big.sm", std::vector<uint8_t>(70000, 1)));
  fs::create_directories(dir / "a" / "inner");
  EXPECT_EQ(listed(dir), (std::vector<Listed>{{wide_name, base::EntryKind::File, false, 5},
                                              {"a", base::EntryKind::Folder, false, 0},
                                              {"empty.con", base::EntryKind::File, false, 0}}));
  EXPECT_EQ(listed(dir / "a"), (std::vector<Listed>{{"big.sm", base::EntryKind::File, false, 70000},
                                                    {"inner", base::EntryKind::Folder, false, 0}}));
  EXPECT_EQ(listed(dir / "a" / "inner"), std::vector<Listed>{});
  // However the folder's path ends, the entries are the same.
  EXPECT_EQ(listed(base::path_from_utf8(base::utf8_from_path(dir / "a") + "/")), listed(dir / "a"));
}

TEST_F(PlatformFiles, AListingFollowsLinksAndSaysWhichEntriesAreLinks) {
  ASSERT_TRUE(base::write_file_atomic(dir / "a" / "f.con", std::vector<uint8_t>(3, 'x')));
  fs::create_directory_symlink(dir / "a", dir / "to_folder");
  fs::create_symlink(dir / "a" / "f.con", dir / "to_file");
  fs::create_symlink(dir / "nowhere", dir / "broken");
  EXPECT_EQ(listed(dir), (std::vector<Listed>{{"a", base::EntryKind::Folder, false, 0},
                                              {"broken", base::EntryKind::Other, true, 0},
                                              {"to_file", base::EntryKind::File, true, 3},
                                              {"to_folder", base::EntryKind::Folder, true, 0}}));
}

TEST_F(PlatformFiles, AFolderThatCannotBeListedIsAnError) {
  auto missing = base::list_folder(dir / "missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, base::IoKind::NotFound);
  EXPECT_NE(missing.error().text().find("os error"), std::string::npos);
  ASSERT_TRUE(base::write_file_atomic(dir / "f", std::vector<uint8_t>{1}));
  auto file = base::list_folder(dir / "f");
  ASSERT_FALSE(file);
  EXPECT_NE(file.error().text().find("os error"), std::string::npos);
  EXPECT_FALSE(base::list_folder(fs::path()));
}

TEST_F(PlatformFiles, PositionedReadsEndWhereTheFileEnds) {
  ASSERT_TRUE(base::write_file_atomic(dir / "f", std::vector<uint8_t>{1, 2, 3, 4, 5}));
  auto file = base::RegularFile::open(dir / "f");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->size_bytes(), 5u);
  EXPECT_EQ(file->read_at(1, 3), (base::Bytes{2, 3, 4}));
  EXPECT_EQ(file->read_up_to(3, 10), (base::Bytes{4, 5}));
  auto past = file->read_at(3, 3);
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error().kind, base::IoKind::UnexpectedEof);
  EXPECT_FALSE(file->read_at(UINT64_MAX, 1));
  auto folder = base::RegularFile::open(dir / "a");
  ASSERT_FALSE(folder);
  EXPECT_NE(folder.error().text().find("os error"), std::string::npos);
}

// Names outside ASCII (and outside any one ANSI code page) reach the disk as written and come back the same, on
// every system: the folder made from text is the one a listing finds, and its printed text is the text again.
TEST_F(PlatformFiles, PathsFromUtf8TextReachTheDiskAsWritten) {
  // "Spiële Игры 日本 🎮": Latin, Cyrillic, CJK and a character outside the Basic Multilingual Plane.
  const std::string name = "Spi\xC3\xABle \xD0\x98\xD0\xB3\xD1\x80\xD1\x8B \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xAE";
  const fs::path folder = base::path_from_utf8(base::utf8_from_path(dir) + "/" + name);
  ASSERT_TRUE(fs::create_directory(folder));
  ASSERT_TRUE(base::write_file_atomic(folder / "init.con", std::vector<uint8_t>{'x'}));
  std::vector<std::string> listed;
  for (const auto& entry : fs::directory_iterator(dir)) listed.push_back(base::utf8_from_path(entry.path().filename()));
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{name, "a"}));
  EXPECT_EQ(base::read_file(base::path_from_utf8(base::utf8_from_path(folder) + "/init.con")), base::Bytes{'x'});
  EXPECT_EQ(base::utf8_from_path(base::path_from_utf8(name)), name);
  EXPECT_EQ(base::utf8_from_path(base::path_from_utf8("")), "");
}

}  // namespace
