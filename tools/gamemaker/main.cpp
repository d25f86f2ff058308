// corvalisk-makegame <folder>: writes the synthetic demo game into <folder>, and beside it the demo level's bot
// memory file under "cache/memory".
#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/platform.h"
#include "base/system.h"
#include "gamemaker/demo_game.h"
#include "gamemaker/demo_memory.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args = base::program_args(argc, argv);
  if (args.size() != 1) {
    std::fputs("usage: corvalisk-makegame <folder>\n", stderr);
    return 2;
  }
  const std::filesystem::path game = base::path_from_utf8(args[0]);
  auto made = gamemaker::make_demo_game(game);
  if (made) made = gamemaker::write_demo_memory(game);
  if (!made) {
    std::fputs(fmt::format("corvalisk-makegame: {}\n", made.error().text()).c_str(), stderr);
    return 1;
  }
  return 0;
}
