// corvalisk-makecontent <folder>: writes the content manager's story machine into <folder>.
#include <cstdio>

#include <fmt/format.h>

#include "gamemaker/content_story.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: corvalisk-makecontent <folder>\n", stderr);
    return 2;
  }
  auto made = gamemaker::make_content_story(argv[1]);
  if (!made) {
    std::fputs(fmt::format("corvalisk-makecontent: {}\n", made.error().text()).c_str(), stderr);
    return 1;
  }
  return 0;
}
