// corvalisk-makegame <folder>: writes the synthetic demo game into <folder>, and beside it the demo level's bot
// memory file under "cache/memory".
// corvalisk-makegame --loose-mod <folder>: writes the loose mod (every file loose, some 8,000 of them) instead.
#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/platform.h"
#include "base/system.h"
#include "gamemaker/demo_game.h"
#include "gamemaker/demo_memory.h"
#include "gamemaker/loose_mod.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args = base::program_args(argc, argv);
  const bool loose = args.size() == 2 && args[0] == "--loose-mod";
  if (args.size() != 1 && !loose) {
    std::fputs("usage: corvalisk-makegame [--loose-mod] <folder>\n", stderr);
    return 2;
  }
  const auto folder = base::path_from_utf8(args.back());
  auto made = loose ? gamemaker::write_loose_mod(folder).map([](uint64_t) {}) : gamemaker::make_demo_game(folder);
  if (made && !loose) made = gamemaker::write_demo_memory(folder);
  if (!made) {
    std::fputs(fmt::format("corvalisk-makegame: {}\n", made.error().text()).c_str(), stderr);
    return 1;
  }
  return 0;
}
