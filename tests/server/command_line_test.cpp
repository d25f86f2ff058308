// The server program as a child process: its exit codes (2 after the usage text, 101 for every stop of the
// start-up, 0 at the end of its run) and the message that names each cause.
#include <gtest/gtest.h>

#include "content/run_program.h"
#include "game_fixture.h"
#include "base/system.h"

namespace {

namespace fs = std::filesystem;

TEST(CommandLine, ExitCodesAndMessages) {
  server::testing::demo_level();  // the shared demo game, with its warm navigation caches for the bots
  gamemaker::TempFolder scratch;
  const std::string game = bot_demo::game_folder().string();
  auto taken = base::UdpSocket::bind("0.0.0.0", 0);
  ASSERT_TRUE(taken);
  const std::string busy = std::to_string(taken->local_port());
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;  // the start of standard error's last line
  };
  const std::vector<std::string> ok{game, "demo_mod", "Demo_Island", "--port", "0"};
  auto with = [&](std::vector<std::string> more) {
    auto a = ok;
    a.insert(a.end(), more.begin(), more.end());
    return a;
  };
  const Case cases[] = {
      {{game, "demo_mod"}, 2, "usage: corvalisk-server <game_dir> <mod> <level> [--mode conquest] [--port 14567]"},
      {{game, "demo_mod", "No_Such_Level", "--port", "0"}, 101,
       "level: \"no level No_Such_Level in mod demo_mod (bf1942/levels/No_Such_Level/init.con not found)\""},
      {{game, "demo_mod", "Demo_Island", "--port", "-1"}, 101, "--port: not a number: -1"},
      {with({"--seconds", "soon"}), 101, "--seconds: not a number: soon"},
      {with({"--start-delay", "later"}), 101, "--start-delay: not a number: later"},
      {{game, "demo_mod", "Demo_Island", "--port", busy}, 101, "bind: "},
      {with({"--snapshots-per-second", "20"}), 101, "--snapshots-per-second: 30, 15 or 10 (a step of 30 Hz is the unit)"},
      {with({"--packet-bytes", "299"}), 101, "--packet-bytes: from 300 to 1400 (more would be split on the way)"},
      {with({"--packet-bytes", "1401"}), 101, "--packet-bytes: from 300 to 1400 (more would be split on the way)"},
      {with({"--seconds", "0", "--bots", "3"}), 0, "demo_mod Demo_Island (conquest): 3 players, on 0.0.0.0:"},
  };
  for (const Case& c : cases) {
    auto run = content::testing::run_program(SERVER_PROGRAM, c.args, {}, scratch.path(), scratch.path());
    std::string last = run.err;
    while (!last.empty() && last.back() == '\n') last.pop_back();
    last = last.substr(last.find_last_of('\n') == std::string::npos ? 0 : last.find_last_of('\n') + 1);
    EXPECT_EQ(run.exit_code, c.code) << c.args.back() << ": " << run.err;
    EXPECT_EQ(last.substr(0, c.err.size()), c.err) << run.err;
    EXPECT_FALSE(last.starts_with("bind: bind")) << last;  // the operation is named once
  }
}

}  // namespace
