// corvalisk-content: the content manager's program entry; everything else lives in content::main.
#include <string>
#include <vector>

#include "content/content.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return content::main(args);
}
