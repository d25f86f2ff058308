// Following a chain of links to the file it ends at, the same on every system.
#include "content/platform_internal.h"

#include <system_error>

namespace content::platform {

namespace {

constexpr int MAX_LINK_HOPS = 40;  // as the system's own path lookup gives up on loops

}  // namespace

std::filesystem::path follow_links(std::filesystem::path path) {
  for (int hop = 0; hop < MAX_LINK_HOPS; ++hop) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) return path;
    std::filesystem::path target = std::filesystem::read_symlink(path, ec);
    if (ec) return path;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path;
}

}  // namespace content::platform
