// Following a chain of links to the file it ends at, and clearing the temporary files of killed replacements:
// the same on every system.
#include "content/platform_internal.h"

#include <string>
#include <system_error>
#include <vector>

#include "base/platform.h"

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

void remove_stale_temporaries(const std::filesystem::path& path) {
  const std::string prefix = base::utf8_from_path(path.filename()) + ".tmp.";
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return;
  std::vector<std::filesystem::path> stale;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (!base::utf8_from_path(it->path().filename()).starts_with(prefix)) continue;
    std::error_code kind_ec;
    if (it->symlink_status(kind_ec).type() == std::filesystem::file_type::regular) stale.push_back(it->path());
  }
  for (const auto& file : stale) std::filesystem::remove(file, ec);
}

}  // namespace content::platform
