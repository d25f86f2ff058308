// The folder walk of the mount and the component-wise path helpers it shares with the mount. The walk knows the
// folders on the way down to each folder it lists: a link back to one of them is not entered, so the walk
// always ends, while a folder that links reach from two places is listed under both.
#include "vfs/walk.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "base/platform.h"
#include "base/unicode.h"
#include "vfs/vfs_internal.h"

namespace vfs {

namespace detail {

std::vector<std::string> path_components(const std::filesystem::path& path) {
  std::vector<std::string> parts;
  for (const auto& part : path) {
    // UTF-8 bytes on every system: POSIX names as they are, Windows' UTF-16 names converted.
    const std::string text = base::utf8_from_path(part);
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
  const std::string raw = base::utf8_from_path(name);
  return base::utf8_lossy(std::span(reinterpret_cast<const uint8_t*>(raw.data()), raw.size()));
}

}  // namespace detail

base::IoResult<std::vector<std::filesystem::path>> walk_dir(const std::filesystem::path& folder,
                                                            uint64_t max_entries) {
  // A folder to list, with the folders on the way down to it (itself included), so that a link back to one of
  // them is known as a loop.
  struct Pending {
    std::filesystem::path path;
    std::vector<base::FolderId> chain;
  };
  std::vector<std::filesystem::path> files;
  std::vector<Pending> stack;
  {
    Pending start{.path = folder, .chain = {}};
    if (auto id = base::folder_id(folder)) start.chain.push_back(*id);
    stack.push_back(std::move(start));
  }
  uint64_t entries = 0;

  while (!stack.empty()) {
    Pending dir = std::move(stack.back());
    stack.pop_back();
    std::error_code ec;
    std::filesystem::directory_iterator it(dir.path, ec);
    if (ec) return tl::unexpected(base::os_error(ec.value()));
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
      if (ec) return tl::unexpected(base::os_error(ec.value()));
      if (++entries > max_entries) {
        return base::io_error(base::IoKind::InvalidData,
                              fmt::format("{}: more than {} entries below it", base::utf8_from_path(folder), max_entries));
      }
      const std::filesystem::path& path = it->path();
      // Metadata follows links; an entry whose metadata cannot be read (a broken link) counts as a file.
      if (auto id = base::folder_id(path)) {
        // A folder already on the way down is a loop; any other folder is listed, however often links reach it.
        if (std::find(dir.chain.begin(), dir.chain.end(), *id) != dir.chain.end()) continue;
        Pending child{.path = path, .chain = dir.chain};
        child.chain.push_back(*id);
        stack.push_back(std::move(child));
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
