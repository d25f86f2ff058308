// Mounting one mod path: which copy of a file the game sees when mod folders, archives and patch archives hold the
// same path. Loose files first (the last further folder wins), then the archives in archive order (higher patch
// numbers first, patch archives over loose files), then the files a mod changed in its copy of a base archive,
// then the textures of the archives that copies replaced. A file of an earlier mount stays unless a rule replaces it.
#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

#include "base/platform.h"
#include "base/rows.h"
#include "base/unicode.h"
#include "vfs/vfs.h"
#include "vfs/vfs_internal.h"
#include "vfs/walk.h"

namespace vfs {

namespace {

namespace fs = std::filesystem;

// An archive found for this mount, keyed by its lower-cased path relative to its "Archives" folder.
struct Candidate {
  std::string key;
  fs::path path;
};

// A mod's archive that replaced an archive of the base folder with the same key.
struct Replacement {
  uint64_t archive = 0;  // position of the mod's archive in the Vfs's archives
  fs::path base_path;    // the base folder's archive it replaced
};

// Archive order: by folder, then by name (bytes, a shorter text first), then by patch number, highest first.
auto archive_order_key(std::string_view key) {
  size_t cut = key.find_last_of("/\\");
  std::string_view folder = cut == std::string_view::npos ? std::string_view() : key.substr(0, cut);
  std::string_view file = cut == std::string_view::npos ? key : key.substr(cut + 1);
  ArchiveName parsed = parse_archive_name(file);
  return std::make_tuple(std::string(folder), std::move(parsed.name), -int64_t{parsed.patch});
}

int32_t patch_of(std::string_view key) {
  size_t cut = key.find_last_of("/\\");
  return parse_archive_name(cut == std::string_view::npos ? key : key.substr(cut + 1)).patch;
}

// The further folders, last first, without the base folder, then the base folder.
std::vector<fs::path> folder_list(const fs::path& base_folder, std::span<const fs::path> further) {
  std::vector<fs::path> folders;
  for (auto it = further.rbegin(); it != further.rend(); ++it) {
    if (!detail::same_folder(*it, base_folder)) folders.push_back(*it);
  }
  folders.push_back(base_folder);
  return folders;
}

// The first entry of `folder`, in listing order, that is a directory named "archives" in any case. A folder that
// cannot be listed has none; entries that fail are passed over.
std::optional<fs::path> find_archives_folder(const fs::path& folder) {
  auto listed = base::list_folder(folder);
  if (!listed) return std::nullopt;
  for (const base::FolderEntry& entry : *listed) {
    if (entry.kind != base::EntryKind::Folder) continue;
    if (base::to_lower(detail::name_text(entry.name)) == "archives") return folder / entry.name;
  }
  return std::nullopt;
}

bool has_rfa_extension(const fs::path& file) {
  const std::string name = base::utf8_from_path(file.filename());
  size_t dot = name.rfind('.');
  return dot != std::string::npos && dot > 0 && base::ascii_iequals(std::string_view(name).substr(dot + 1), "rfa");
}

bool is_texture(std::string_view key) { return key.ends_with(".dds") || key.ends_with(".tga"); }

// Step of the loose files: the first folder of the list wins, and within a folder the first file in walk order.
// Returns each folder's walk, in the list's order, for the archive step.
base::IoResult<std::vector<detail::FolderWalk>> add_loose_files(FileMap& files, const std::vector<fs::path>& folders) {
  std::vector<detail::FolderWalk> walks;
  for (const fs::path& folder : folders) {
    auto walked = detail::walk_folder(folder, MAX_WALK_ENTRIES);
    if (!walked) return tl::unexpected(walked.error());
    for (const fs::path& path : walked->files) {
      std::string text = detail::relative_text(path, folder);
      std::replace(text.begin(), text.end(), '\\', '/');
      // Loose files kept under Archives/ are seen without that prefix.
      if (text.starts_with("Archives/") || text.starts_with("archives/")) text.erase(0, 9);
      if (base::ascii_iends_with(text, ".rfa")) continue;
      std::string key = normalize_path(text);
      files.try_emplace(std::move(key), VfsFile{.display = std::move(text), .source = Loose{.path = path}});
    }
    walks.push_back(std::move(*walked));
  }
  return walks;
}

struct Candidates {
  std::map<std::string, fs::path> by_key;        // relative key -> archive of the last folder holding it
  std::map<std::string, fs::path> shadowed_base;  // relative key -> archive of the base folder it replaced
  std::vector<fs::path> replaced;                 // every archive another folder's same key replaced
};

// Step of the archive candidates: the folders from the base on, so for one key the last folder's archive wins.
// The "Archives" folder's files come from its mod folder's walk of the loose step where that walk met no link to
// a folder, since they are then the files a walk of the "Archives" folder finds; listing it again would cost the
// walk once more where a mod keeps its loose files below it.
base::IoResult<Candidates> find_candidates(const fs::path& base_folder, const std::vector<fs::path>& folders,
                                           const std::vector<detail::FolderWalk>& walks) {
  Candidates found;
  for (size_t i = folders.size(); i-- > 0;) {
    auto archives_folder = find_archives_folder(folders[i]);
    if (!archives_folder) continue;
    std::vector<fs::path> walked;
    if (walks[i].through_links) {
      auto again = walk_dir(*archives_folder);
      if (!again) return tl::unexpected(again.error());
      walked = std::move(*again);
    } else {
      walked = detail::files_below(walks[i], *archives_folder);
    }
    for (fs::path& path : walked) {
      if (!has_rfa_extension(path)) continue;
      std::string key = base::to_lower(detail::relative_text(path, *archives_folder));
      auto [slot, inserted] = found.by_key.try_emplace(key, path);
      if (inserted) continue;
      fs::path earlier = std::exchange(slot->second, std::move(path));
      if (detail::lies_below(earlier, base_folder)) found.shadowed_base.insert_or_assign(key, earlier);
      found.replaced.push_back(std::move(earlier));
    }
  }
  return found;
}

// Adds one archive's entries: new paths always, and over a loose file when the archive carries a patch number.
void add_archive_entries(FileMap& files, const rfa::RfaArchive& archive, uint64_t position, int32_t patch) {
  for (uint64_t j = 0; j < archive.entries.size(); ++j) {
    const rfa::RfaEntry& entry = archive.entries[j];
    VfsFile file{.display = entry.name, .source = Archive{.archive = position, .entry = j}};
    auto [slot, inserted] = files.try_emplace(normalize_path(entry.name), file);
    if (!inserted && patch >= 0 && std::holds_alternative<Loose>(slot->second.source)) slot->second = std::move(file);
  }
}

// Whether entry `e` of `mod` holds the same bytes as the base archive's entry of that name.
base::IoResult<bool> unchanged(const rfa::RfaArchive& mod, const rfa::RfaEntry& e, const rfa::RfaArchive& base,
                               const std::unordered_map<std::string, uint64_t>& base_index, const std::string& key) {
  auto found = base_index.find(key);
  if (found == base_index.end()) return false;
  const rfa::RfaEntry& b = base.entries[found->second];
  if (b.decoded_size != e.decoded_size) return false;
  auto mine = rfa::read_entry(mod, e);
  if (!mine) return tl::unexpected(mine.error());
  auto theirs = rfa::read_entry(base, b);
  if (!theirs) return tl::unexpected(theirs.error());
  return *mine == *theirs;
}

// Step of the replacement archives: a mod's copy of a base archive wins for the files it changed or added over
// the base folder's other archives (its patch archives); files it left identical stay where they were.
base::IoResult<void> take_changed_files(FileMap& files, const std::vector<rfa::RfaArchive>& archives,
                                        const Replacement& replacement, const fs::path& base_folder) {
  auto base = rfa::open(replacement.base_path);
  if (!base) return tl::unexpected(base.error());
  std::unordered_map<std::string, uint64_t> base_index;
  for (uint64_t j = 0; j < base->entries.size(); ++j) base_index[normalize_path(base->entries[j].name)] = j;

  const rfa::RfaArchive& mod = base::row(archives, replacement.archive, "vfs archives");
  std::vector<std::pair<std::string, uint64_t>> taken;
  for (uint64_t j = 0; j < mod.entries.size(); ++j) {
    const rfa::RfaEntry& e = mod.entries[j];
    std::string key = normalize_path(e.name);
    auto present = files.find(key);
    if (present == files.end()) continue;
    const auto* in = std::get_if<Archive>(&present->second.source);
    if (!in || in->archive == replacement.archive) continue;
    if (!detail::lies_below(base::row(archives, in->archive, "vfs archives").path, base_folder)) continue;
    auto same = unchanged(mod, e, *base, base_index, key);
    if (!same) return tl::unexpected(same.error());
    if (!*same) taken.emplace_back(std::move(key), j);
  }
  for (auto& [key, j] : taken) {
    files.insert_or_assign(key, VfsFile{.display = mod.entries[j].name,
                                        .source = Archive{.archive = replacement.archive, .entry = j}});
  }
  return {};
}

}  // namespace

base::IoResult<void> mount(Vfs& vfs, const fs::path& base_folder, std::span<const fs::path> further) {
  const std::vector<fs::path> folders = folder_list(base_folder, further);
  auto walks = add_loose_files(vfs.files_, folders);
  if (!walks) return tl::unexpected(std::move(walks.error()));

  auto found = find_candidates(base_folder, folders, *walks);
  if (!found) return tl::unexpected(found.error());
  std::vector<Candidate> ordered;
  for (auto& [key, path] : found->by_key) ordered.push_back({key, path});
  std::stable_sort(ordered.begin(), ordered.end(), [](const Candidate& a, const Candidate& b) {
    return archive_order_key(a.key) < archive_order_key(b.key);
  });

  std::vector<Replacement> replacements;
  for (const Candidate& candidate : ordered) {
    const uint64_t position = vfs.archives_.size();
    if (auto shadowed = found->shadowed_base.find(candidate.key); shadowed != found->shadowed_base.end()) {
      replacements.push_back({.archive = position, .base_path = shadowed->second});
      found->shadowed_base.erase(shadowed);
    }
    auto archive = rfa::open(candidate.path);
    if (!archive) return tl::unexpected(archive.error());
    add_archive_entries(vfs.files_, *archive, position, patch_of(candidate.key));
    vfs.archives_.push_back(std::move(*archive));
  }

  for (const Replacement& replacement : replacements) {
    if (auto taken = take_changed_files(vfs.files_, vfs.archives_, replacement, base_folder); !taken) return taken;
  }

  // The archives that copies replaced stay open for their textures only, which never replace a present file.
  for (auto path = found->replaced.rbegin(); path != found->replaced.rend(); ++path) {
    auto archive = rfa::open(*path);
    if (!archive) return tl::unexpected(archive.error());
    const uint64_t position = vfs.archives_.size();
    for (uint64_t j = 0; j < archive->entries.size(); ++j) {
      const rfa::RfaEntry& entry = archive->entries[j];
      std::string key = normalize_path(entry.name);
      if (!is_texture(key)) continue;
      vfs.files_.try_emplace(std::move(key),
                             VfsFile{.display = entry.name, .source = Archive{.archive = position, .entry = j}});
    }
    vfs.archives_.push_back(std::move(*archive));
  }
  return {};
}

}  // namespace vfs
