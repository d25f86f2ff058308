// The folder walk of the mount and the component-wise path helpers it shares with the mount. The walk knows the
// folders on the way down to each folder it lists: a link back to one of them is not entered, so the walk
// always ends, while a folder that links reach from two places is listed under both. Each folder is listed once
// with its entries' kinds; identities are looked up only where a link may have led back.
#include "vfs/walk.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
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

base::IoResult<FolderWalk> walk_folder(const std::filesystem::path& folder, uint64_t max_entries) {
  // Every folder the walk has pushed, with its identity once someone asked for it. A folder reached from the
  // start along real folders only cannot be one of the folders on its way down (a folder has no second name but
  // a link), so its identity is not asked for: only where a link leads, or below one, does the guard need
  // identities, and only there does the walk pay for them where the listing does not bring them.
  struct Seen {
    std::filesystem::path path;
    std::optional<base::FolderId> id;
    bool looked = false;  // `id` holds the answer (none: the folder could not be looked at)
  };
  // A folder to list, with the folders on the way down to it (itself last), so that a link back to one of them
  // is known as a loop.
  struct Pending {
    uint64_t seen = 0;             // its row in `seen`
    std::vector<uint64_t> chain;   // rows in `seen` of the folders on the way down, itself last
    bool below_link = false;       // a link was followed on the way down to it
  };
  std::vector<Seen> seen;
  auto identity = [&seen](uint64_t row) -> std::optional<base::FolderId> {
    Seen& s = seen[row];
    if (!s.looked) {
      s.id = base::folder_id(s.path);
      s.looked = true;
    }
    return s.id;
  };

  FolderWalk walk;
  std::vector<std::filesystem::path>& files = walk.files;
  seen.push_back(Seen{.path = folder});
  std::vector<Pending> stack{Pending{.seen = 0, .chain = {0}}};
  uint64_t entries = 0;

  while (!stack.empty()) {
    Pending dir = std::move(stack.back());
    stack.pop_back();
    const std::filesystem::path dir_path = seen[dir.seen].path;
    auto listed = base::list_folder(dir_path);
    if (!listed) return tl::unexpected(std::move(listed.error()));
    for (base::FolderEntry& entry : *listed) {
      if (++entries > max_entries) {
        return base::io_error(base::IoKind::InvalidData,
                              fmt::format("{}: more than {} entries below it", base::utf8_from_path(folder), max_entries));
      }
      std::filesystem::path path = dir_path / entry.name;
      // Kinds follow links; whatever is not a folder (a broken link too) counts as a file.
      if (entry.kind != base::EntryKind::Folder) {
        files.push_back(std::move(path));
        continue;
      }
      walk.through_links = walk.through_links || entry.link;
      const bool below_link = dir.below_link || entry.link;
      std::optional<base::FolderId> id = entry.id;
      bool looked = id.has_value();
      if (!looked && below_link) {
        id = base::folder_id(path);
        looked = true;
      }
      // A folder already on the way down is a loop; any other folder is listed, however often links reach it.
      if (id && std::any_of(dir.chain.begin(), dir.chain.end(), [&](uint64_t row) { return identity(row) == id; })) {
        continue;
      }
      Pending child{.seen = seen.size(), .chain = dir.chain, .below_link = below_link};
      child.chain.push_back(child.seen);
      seen.push_back(Seen{.path = std::move(path), .id = id, .looked = looked});
      stack.push_back(std::move(child));
    }
  }
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.compare(b) < 0; });
  return walk;
}

std::vector<std::filesystem::path> files_below(const FolderWalk& walk, const std::filesystem::path& folder) {
  // The walk spelled every path as its start joined with the names it listed, so a folder it listed is a prefix
  // of the paths of its files, up to a separator.
  const auto& prefix = folder.native();
  std::vector<std::filesystem::path> out;
  for (const std::filesystem::path& file : walk.files) {
    const auto& text = file.native();
    if (text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0 &&
        (text[prefix.size()] == std::filesystem::path::preferred_separator || text[prefix.size()] == '/')) {
      out.push_back(file);
    }
  }
  return out;
}

}  // namespace detail

base::IoResult<std::vector<std::filesystem::path>> walk_dir(const std::filesystem::path& folder,
                                                            uint64_t max_entries) {
  auto walk = detail::walk_folder(folder, max_entries);
  if (!walk) return tl::unexpected(std::move(walk.error()));
  return std::move(walk->files);
}

}  // namespace vfs
