// With CORVALISK_BOTS_MODS on, every member on the "gc_" island prints its one "mods:" line on its first tick
// (the island's summary and its kind), and members on the demo island print none; with CORVALISK_BOTS_RADIO on,
// the members' radio lines have their exact forms. In a program of its own: the switches are read once a process.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "../team_game.h"
#include "bots/team/member_internal.h"
#include "support/test_os.h"

namespace {

// Every case sets both before the first read, whichever runs first.
void switches_on() {
  test_os::set_env("CORVALISK_BOTS_MODS", "1");
  test_os::set_env("CORVALISK_BOTS_RADIO", "1");
}

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(TeamTraces, TheModsLinePrintsOncePerMemberOnAGcLevel) {
  switches_on();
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

TEST(TeamTraces, RadioLinesHaveTheirExactForm) {
  switches_on();
  auto s = team_test::team_game(16);
  testing::internal::CaptureStderr();
  for (int i = 0; i < 30 * 90; ++i) sim::tick(*s);
  const std::string printed = testing::internal::GetCapturedStderr();
  // Every line the members print on the radio, in one of its four forms.
  const std::regex forms[] = {
      std::regex(R"(radio: t=\d+\.\d player \d+ says [A-Z_]+ (None|Some\(\d+\)) health -?\d+\.\d\d)"),
      std::regex(R"(radio: t=\d+\.\d player \d+ answers medic (None|Some\(\d+\)) repairs (None|Some\(\d+\)))"),
      std::regex(R"(radio: t=\d+\.\d player \d+ asked to get in \d+: \[(\d+(, \d+)*)?\])"),
      std::regex(R"(radio: t=\d+\.\d player \d+ asked for a medic: (None|Some\(\d+\)))"),
  };
  size_t lines = 0;
  size_t at = 0;
  while ((at = printed.find("radio: ", at)) != std::string::npos) {
    const size_t end = printed.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    const std::string line = printed.substr(at, end - at);
    bool matched = false;
    for (const std::regex& form : forms) matched = matched || std::regex_match(line, form);
    EXPECT_TRUE(matched) << line;
    EXPECT_TRUE(at == 0 || printed[at - 1] == '\n') << "a line of its own: " << line;
    ++lines;
    at = end;
  }
  EXPECT_GT(lines, 0u) << "members speak within 90 s";
}

}  // namespace
