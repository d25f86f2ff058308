// corvalisk-content: the content manager's program entry; everything else lives in content::main.
#include <string>
#include <vector>

#include "base/system.h"
#include "content/content.h"

int main(int argc, char** argv) {
  base::use_utf8_console();
  std::vector<std::string> args = base::program_args(argc, argv);
  return content::main(args);
}
