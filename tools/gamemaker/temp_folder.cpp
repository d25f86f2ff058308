// Scratch folders made with mkdtemp, so parallel test processes never share one.
#include "gamemaker/temp_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "base/rows.h"

namespace gamemaker {

TempFolder::TempFolder() {
  std::error_code ec;
  std::filesystem::path root = std::filesystem::temp_directory_path(ec);
  if (ec) root = "/tmp";
  std::string pattern = (root / "corvalisk-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    base::fail(std::string("cannot make a temporary folder: ") + std::strerror(errno));
  }
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace gamemaker
