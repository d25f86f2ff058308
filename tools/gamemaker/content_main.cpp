// corvalisk-makecontent <folder>: writes the content manager's story machine into <folder>.
#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/platform.h"
#include "base/system.h"
#include "gamemaker/content_story.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args = base::program_args(argc, argv);
  // The program's own name is not counted here, so the folder is the single argument. Exit status
  // 2 marks a wrong call, 1 a story that could not be written, 0 success.
  if (args.size() != 1) {
    std::fputs("usage: corvalisk-makecontent <folder>\n", stderr);
    return 2;
  }
  auto made = gamemaker::make_content_story(base::path_from_utf8(args[0]));
  if (!made) {
    std::fputs(fmt::format("corvalisk-makecontent: {}\n", made.error().text()).c_str(), stderr);
    return 1;
  }
  return 0;
}
