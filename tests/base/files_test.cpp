#include "base/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("corvalisk-files-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(FilesTest, WritesThroughTmpAndReadsBackWhole) {
  base::Bytes data = {1, 2, 3, 0, 255};
  ASSERT_TRUE(base::write_file_atomic(dir / "x.bin", data));
  EXPECT_FALSE(fs::exists(dir / "x.tmp"));
  auto back = base::read_file(dir / "x.bin");
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, data);
}

TEST_F(FilesTest, MissingFileAndFolderAreErrorsNotHugeReads) {
  auto missing = base::read_file(dir / "nope");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, base::IoKind::NotFound);
  auto folder = base::read_file(dir);
  ASSERT_FALSE(folder);
  EXPECT_NE(folder.error().text().find("os error"), std::string::npos);
}

TEST_F(FilesTest, APipeWhereAFileShouldBeIsRefusedWithoutWaiting) {
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  auto piped = base::read_file(dir / "pipe");
  ASSERT_FALSE(piped);
  EXPECT_EQ(piped.error().text(), "not a regular file");
}

TEST_F(FilesTest, EmptyFileReadsEmpty) {
  ASSERT_TRUE(base::write_file_atomic(dir / "e", {}));
  auto back = base::read_file(dir / "e");
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->empty());
}

}  // namespace
