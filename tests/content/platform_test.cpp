// The platform module on this system: child programs with their output and exit code, the output cap, a
// program that cannot be started, the drive roots, and the answers where the system lacks a step.
#include "content/platform.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

#ifdef _WIN32

// The system's own reg.exe stands in for a child program here: it is what the content manager starts.
TEST(Platform, ChildOutputAndExitCode) {
  auto r = content::platform::run_child(
      "reg", {"query", "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion", "/v", "CurrentVersion"});
  ASSERT_TRUE(r.has_value()) << r.error().text();
  EXPECT_NE(r->out.find("REG_SZ"), std::string::npos) << r->out;
  EXPECT_NE(r->out.find("\r\n"), std::string::npos);
  EXPECT_EQ(r->exit_code, 0);
  auto missing = content::platform::run_child("reg", {"query", "HKLM\\Software\\corvalisk no such key"});
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(missing->out.find("ERROR"), std::string::npos) << "standard error is not collected";
  EXPECT_EQ(missing->exit_code, 1);
}

TEST(Platform, AProgramThatIsNotThereIsAnError) {
  EXPECT_FALSE(content::platform::run_child("corvalisk-no-such-program", {}).has_value());
  EXPECT_FALSE(content::platform::run_child("C:\\nonexistent\\reg.exe", {"query"}).has_value());
}

TEST(Platform, TheDriveRootsAndTheProgramsOwnPath) {
  // Every Windows system has its C: drive; the list runs from C: to Z: in order.
  auto roots = content::platform::drive_roots();
  ASSERT_FALSE(roots.empty());
  EXPECT_EQ(roots.front(), std::filesystem::path(L"C:\\"));
  for (const auto& root : roots) {
    std::wstring text = root.wstring();
    ASSERT_EQ(text.size(), 3u);
    EXPECT_TRUE(text[0] >= L'C' && text[0] <= L'Z');
    EXPECT_EQ(text.substr(1), L":\\");
  }
  EXPECT_TRUE(std::is_sorted(roots.begin(), roots.end()));
  auto self = content::platform::program_path();
  ASSERT_TRUE(self.has_value());
  EXPECT_EQ(self->filename(), "content_tests.exe");
}

#else

TEST(Platform, ChildOutputAndExitCode) {
  auto r = content::platform::run_child("sh", {"-c", "printf 'a b\\r\\nc'; echo lost >&2; exit 3"});
  ASSERT_TRUE(r.has_value()) << r.error().text();
  EXPECT_EQ(r->out, "a b\r\nc");
  EXPECT_EQ(r->exit_code, 3);
  auto killed = content::platform::run_child("sh", {"-c", "kill -9 $$"});
  ASSERT_TRUE(killed.has_value());
  EXPECT_EQ(killed->exit_code, -1);
}

TEST(Platform, ChildOutputIsCappedAndTheChildStillEnds) {
  auto r = content::platform::run_child("head", {"-c", "9000000", "/dev/zero"});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->out.size(), content::platform::MAX_CHILD_OUTPUT_BYTES);
  EXPECT_EQ(r->exit_code, 0);
}

TEST(Platform, AProgramThatIsNotThereIsAnError) {
  EXPECT_FALSE(content::platform::run_child("corvalisk-no-such-program", {}).has_value());
  EXPECT_FALSE(content::platform::run_child("/nonexistent/reg", {"query"}).has_value());
}

TEST(Platform, StepsThisSystemLacks) {
  EXPECT_FALSE(content::platform::owns_console());
  EXPECT_TRUE(content::platform::drive_roots().empty());
  auto self = content::platform::program_path();
  ASSERT_TRUE(self.has_value());
  EXPECT_EQ(self->filename(), "content_tests");
}

#endif

}  // namespace
