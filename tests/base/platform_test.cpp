// The platform layer: overflow-checked arithmetic at the edges of the type, a folder's identity through a link,
// positioned reads that end where the file ends, and paths made from UTF-8 text and printed back as UTF-8.
#include "base/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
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
