// The platform module on this system: child programs with their output and exit code, the output cap, a
// program that cannot be started, and the answers where the system lacks a step.
#include "content/platform.h"

#include <gtest/gtest.h>

namespace {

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

}  // namespace
