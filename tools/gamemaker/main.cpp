// corvalisk-makegame <folder>: writes the synthetic demo game into <folder>.
#include <cstdio>

#include <fmt/format.h>

#include "gamemaker/demo_game.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: corvalisk-makegame <folder>\n", stderr);
    return 2;
  }
  auto made = gamemaker::make_demo_game(argv[1]);
  if (!made) {
    std::fputs(fmt::format("corvalisk-makegame: {}\n", made.error().text()).c_str(), stderr);
    return 1;
  }
  return 0;
}
