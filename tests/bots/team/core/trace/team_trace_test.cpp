// With CORVALISK_BOTS_MODS on, every member on the "gc_" island prints its one "mods:" line on its first tick
// (the island's summary and its kind), and members on the demo island print none. In a program of its own: the
// switches are read once a process.
#include <gtest/gtest.h>

#include <string>

#include "../team_game.h"
#include "bots/team/member_internal.h"
#include "support/test_os.h"

namespace {

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(TeamTraces, TheModsLinePrintsOncePerMemberOnAGcLevel) {
  test_os::set_env("CORVALISK_BOTS_MODS", "1");
  auto s = team_test::game_on(team_test::gc_level(), 16);
  testing::internal::CaptureStderr();
  for (int i = 0; i < 300; ++i) sim::tick(*s);
  const std::string printed = testing::internal::GetCapturedStderr();
  const auto members = team_test::members(*s);
  ASSERT_EQ(members.size(), 16u);
  const sim::BotView& view = s->bot_slots.begin()->second.view;
  const bots::Summary summary = team::summarize_map(view);
  const std::string line = "mods: " + bots::printed(summary) + " -> " + bots::printed(team::area_kind(summary)) + "\n";
  EXPECT_EQ(count(printed, "mods: "), 16u) << printed;
  EXPECT_EQ(count(printed, line), 16u) << "expected " << line << printed;

  auto demo = team_test::team_game(4);
  testing::internal::CaptureStderr();
  for (int i = 0; i < 30; ++i) sim::tick(*demo);
  EXPECT_EQ(count(testing::internal::GetCapturedStderr(), "mods: "), 0u);
}

}  // namespace
