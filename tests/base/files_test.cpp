/*
 * Writes, reads and misreads real files in a scratch folder that is set up before each test and
 * removed after it. Content has to come back whole, and paths that are missing, a folder or a pipe
 * have to give errors instead of data.
 */
#include "base/files.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include "support/test_os.h"

namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = test_os::new_scratch_folder("corvalisk-files-");
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(FilesTest, WritesThroughTmpAndReadsBackWhole) {
  // The 0 in the middle and the 255 would expose a read that stops at a zero byte or treats the
  // content as text.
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
  // Only this fragment is looked for, because the system's own wording differs between platforms.
  EXPECT_NE(folder.error().text().find("os error"), std::string::npos);
}

TEST_F(FilesTest, APipeWhereAFileShouldBeIsRefusedWithoutWaiting) {
#ifdef _WIN32
  // Windows keeps pipes in their own namespace; one with a waiting server is what a reader could hang on.
  fs::path pipe = L"\\\\.\\pipe\\corvalisk-files-" + std::to_wstring(GetCurrentProcessId());
  HANDLE server = CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0,
                                   nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
#else
  fs::path pipe = dir / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
#endif
  // No writer ever opens the POSIX pipe, so a plain blocking open for reading would hang the test
  // here.
  auto piped = base::read_file(pipe);
#ifdef _WIN32
  // Closed before the assertions, since a failing ASSERT returns from the test at once and would
  // leave the handle open.
  CloseHandle(server);
#endif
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
