// The me line of the bot CORVALISK_BOTS_ME names is printed twice a second, on the ticks whose round(30 t) is a
// multiple of 15 (0, 15, 30 ...), and by no other bot. In a program of its own: the switch is read once a process.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>

#include "../moves_game.h"
#include "support/test_os.h"

namespace {

TEST(MovesMeLine, TheChosenBotPrintsTwiceASecond) {
  test_os::set_env("CORVALISK_BOTS_ME", "3");
  auto game = moves_test::team_game(8);
  testing::internal::CaptureStderr();
  for (int i = 0; i < 300; ++i) sim::tick(*game);
  const std::string printed = testing::internal::GetCapturedStderr();
  std::istringstream in(printed);
  std::string line;
  std::set<long> ticks;
  int lines = 0;
  while (std::getline(in, line)) {
    if (line.rfind("me t=", 0) != 0) continue;
    ++lines;
    const double t = std::stod(line.substr(5));
    ticks.insert(std::lround(30.0 * t));
    EXPECT_NE(line.find(" axes ["), std::string::npos) << line;
  }
  ASSERT_GT(lines, 10);
  EXPECT_EQ(static_cast<size_t>(lines), ticks.size()) << "one line a tick";
  for (long k : ticks) EXPECT_EQ(k % 15, 0) << k;
}

}  // namespace
