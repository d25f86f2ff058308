// The folder walk of the mount and the component-wise path helpers it shares with the mount. The walk remembers
// every directory it entered by device and inode: a link back to an ancestor (or to any directory already seen)
// is not entered again, so the walk always ends.
#include "vfs/walk.h"

#include <algorithm>
#include <set>
#include <span>
#include <system_error>
#include <utility>

#include "base/platform.h"
#include "base/unicode.h"
#include "vfs/vfs_internal.h"

namespace vfs {

namespace detail {

std::vector<std::string> path_components(const std::filesystem::path& path) {
  std::vector<std::string> parts;
  for (const auto& part : path) {
    const std::string& text = part.native();
    if (text.empty()) continue;
    if (text == "." && !parts.empty()) continue;
    parts.push_back(text);
  }
  return parts;
}

bool same_folder(const std::filesystem::path& a, const std::filesystem::path& b) {
  return path_components(a) == path_components(b);
}

bool lies_below(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto p = path_components(path);
  auto f = path_components(folder);
  return f.size() <= p.size() && std::equal(f.begin(), f.end(), p.begin());
}

std::string relative_text(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto p = path_components(path);
  size_t skip = std::min(path_components(folder).size(), p.size());
  std::string text;
  for (size_t i = skip; i < p.size(); ++i) {
    if (i > skip) text.push_back('/');
    text.append(p[i]);
  }
  return base::utf8_lossy(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string name_text(const std::filesystem::path& name) {
  const std::string& raw = name.native();
  return base::utf8_lossy(std::span(reinterpret_cast<const uint8_t*>(raw.data()), raw.size()));
}

}  // namespace detail

base::IoResult<std::vector<std::filesystem::path>> walk_dir(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::vector<std::filesystem::path> stack{folder};
  std::set<base::FolderId> entered;
  if (auto id = base::folder_id(folder)) entered.insert(*id);

  while (!stack.empty()) {
    std::filesystem::path dir = std::move(stack.back());
    stack.pop_back();
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec);
    if (ec) return tl::unexpected(base::os_error(ec.value()));
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
      if (ec) return tl::unexpected(base::os_error(ec.value()));
      const std::filesystem::path& path = it->path();
      // Metadata follows links; an entry whose metadata cannot be read (a broken link) counts as a file.
      if (auto id = base::folder_id(path)) {
        if (entered.insert(*id).second) stack.push_back(path);
        continue;
      }
      files.push_back(path);
    }
    if (ec) return tl::unexpected(base::os_error(ec.value()));
  }
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.compare(b) < 0; });
  return files;
}

}  // namespace vfs
