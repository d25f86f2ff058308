// Reading the mounted file system: whole-file reads, the sorted listing and the level's folder aliases. Reads
// take no lock of their own: after the aliases the map and the archive list never change, and each archive
// serialises its own reads.
#include "vfs/vfs.h"

#include <algorithm>
#include <array>

#include "base/rows.h"
#include "base/unicode.h"

namespace vfs {

base::IoResult<base::Bytes> read(const Vfs& vfs, std::string_view path) {
  auto found = vfs.files().find(normalize_path(path));
  if (found == vfs.files().end()) return base::io_error(base::IoKind::NotFound, std::string(path));
  const FileSource& source = found->second.source;
  if (const auto* loose = std::get_if<Loose>(&source)) return base::read_file(loose->path);
  const auto& in = std::get<Archive>(source);
  const rfa::RfaArchive& archive = base::row(vfs.archives(), in.archive, "vfs archives");
  return rfa::read_entry(archive, base::row(archive.entries, in.entry, "archive entries"));
}

std::vector<std::string> paths(const Vfs& vfs) {
  struct Listed {
    std::string lower;
    std::string display;
  };
  std::vector<Listed> listed;
  listed.reserve(vfs.files().size());
  for (const auto& [key, file] : vfs.files()) listed.push_back({base::to_lower(file.display), file.display});
  std::stable_sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) { return a.lower < b.lower; });
  std::vector<std::string> out;
  out.reserve(listed.size());
  for (auto& item : listed) out.push_back(std::move(item.display));
  return out;
}

uint64_t alias_level_folders(Vfs& vfs, std::string_view level_folder) {
  static constexpr std::array<std::string_view, 5> LEVEL_FOLDERS = {"standardmesh/", "texture/", "treemesh/",
                                                                    "animatedmesh/", "menu/texture/"};
  const std::string prefix = normalize_path(level_folder) + "/";
  std::vector<std::pair<std::string, VfsFile>> aliases;
  for (const auto& [key, file] : vfs.files_) {
    if (!key.starts_with(prefix)) continue;
    std::string rest = key.substr(prefix.size());
    auto folder = std::find_if(LEVEL_FOLDERS.begin(), LEVEL_FOLDERS.end(),
                               [&](std::string_view f) { return rest.starts_with(f); });
    if (folder == LEVEL_FOLDERS.end()) continue;
    // A game-wide texture wins over the level's copy; the level's meshes win over the game-wide ones.
    if (*folder == "texture/" && vfs.files_.contains(rest)) continue;
    aliases.emplace_back(std::move(rest), file);
  }
  for (auto& [key, file] : aliases) vfs.files_.insert_or_assign(key, file);
  return aliases.size();
}

}  // namespace vfs
