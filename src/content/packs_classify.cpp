// Where the content folders are and what a folder found in one is. Every test looks at the disk again; a
// folder that cannot be listed has no subfolders, an entry whose metadata cannot be read is no folder.
#include "content/packs.h"

#include <system_error>

#include "base/platform.h"
#include "base/unicode.h"
#include "content/catalog.h"
#include "content/path_compare.h"

namespace packs {

namespace {

// Finds the index by address, not by value, so a copy of an entry has no position. A null entry
// gives none, which pack_before sorts after every recognised pack.
std::optional<size_t> catalog_position(const catalog::Entry* entry) {
  if (entry == nullptr) return std::nullopt;
  const auto& entries = catalog::entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (&entries[i] == entry) return i;
  }
  return std::nullopt;
}

// The per-user content folder's base: LOCALAPPDATA, else XDG_DATA_HOME, else HOME/.local/share.
std::optional<std::filesystem::path> user_data_dir(const base::EnvLookup& env) {
  // The first variable that is set decides, even if its folder does not exist; the later ones are
  // then not tried.
  if (auto local = env("LOCALAPPDATA")) return base::path_from_utf8(*local);
  if (auto xdg = env("XDG_DATA_HOME")) return base::path_from_utf8(*xdg);
  if (auto home = env("HOME")) return base::path_from_utf8(*home) / ".local" / "share";
  return std::nullopt;
}

}  // namespace

std::string_view name(Kind kind) {
  switch (kind) {
    case Kind::Pack:
      return "pack";
    case Kind::Mod:
      return "mod";
    case Kind::FolderOfMods:
      return "folder of mods";
  }
  // Reached only by a value outside the enumerators, such as one made by a cast.
  return "?";
}

std::vector<std::filesystem::path> content_dirs(const base::EnvLookup& env,
                                                const std::optional<std::filesystem::path>& program_file) {
  std::vector<std::filesystem::path> candidates;
  // A set list replaces the default folders altogether rather than adding to them.
  if (std::optional<std::string> dirs = env("CORVALISK_CONTENT_DIRS")) {
    for (std::string& entry : con::split_path_list(*dirs)) candidates.emplace_back(std::move(entry));
  } else if (!env("CORVALISK_CONTENT")) {
    if (auto base = user_data_dir(env)) candidates.push_back(*base / "corvalisk" / "content");
    // A program at /opt/app/tool gives /opt/app/content. It comes after the per-user folder, and
    // that order carries through to the result.
    if (program_file) candidates.push_back(program_file->parent_path() / "content");
  }
  std::vector<std::filesystem::path> out;
  for (auto& candidate : candidates) {
    if (candidate.empty() || !content::is_folder(candidate)) continue;
    bool listed = false;
    // The first spelling wins: "C:\packs" and "c:/packs/" count as one. Links are not resolved, so
    // two links to one folder both stay.
    for (const auto& kept : out) listed = listed || content::same_path(kept, candidate);
    if (!listed) out.push_back(std::move(candidate));
  }
  return out;
}

std::vector<std::filesystem::path> subfolders(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> out;
  if (folder.empty()) return out;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return out;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    // A read error part-way ends the listing but keeps the folders found so far.
    if (ec) break;
    // A separate error code lets one unreadable entry be passed over without ending the loop
    // through ec.
    std::error_code kind_ec;
    if (it->is_directory(kind_ec) && !kind_ec) out.push_back(it->path());
  }
  // The directory iterator gives no fixed order; sorting makes the scan's results repeatable.
  sort_folder_list(out);
  return out;
}

bool holds_mods(const std::filesystem::path& folder) {
  std::optional<std::filesystem::path> mods = con::find_child_nocase(folder, "Mods");
  return mods && content::is_folder(*mods);
}

std::optional<FolderKind> classify(const std::filesystem::path& folder,
                                   const std::optional<std::filesystem::path>& install, con::ListingCache* cache) {
  // Tested first, so a folder with init.con is a mod even when it also has a Mods folder.
  if (con::find_child_nocase(folder, "init.con")) return FolderKind{.kind = Kind::Mod, .folder = folder};
  std::optional<std::filesystem::path> candidate;
  if (holds_mods(folder)) {
    candidate = folder;
  } else {
    // Looks one level down for a pack wrapped in an outer folder: for outer/hd/Mods the candidate
    // is outer/hd. Two or more such subfolders are ambiguous and give no answer.
    size_t holders = 0;
    for (auto& sub : subfolders(folder)) {
      if (!holds_mods(sub)) continue;
      if (++holders == 1) candidate = std::move(sub);
    }
    if (holders != 1) return std::nullopt;
  }
  // holds_mods gave only a yes or no, so the path is looked up here; the folder may also have gone
  // since then.
  std::optional<std::filesystem::path> mods = con::find_child_nocase(*candidate, "Mods");
  if (!mods || !content::is_folder(*mods)) return std::nullopt;
  std::optional<std::filesystem::path> install_mods =
      install ? con::find_child_nocase(*install, "Mods", cache) : std::nullopt;
  // With no Mods folder of the game to compare against, the candidate is taken as a pack.
  if (!install_mods) return FolderKind{.kind = Kind::Pack, .folder = *candidate};
  // A pack goes over mods the game has; a Mods folder whose mods are all new is a folder of mods instead.
  for (const auto& mod : subfolders(*mods)) {
    // One shared name is enough: Mods/Base against the install's Mods/base makes a pack. With no
    // match, or an empty Mods folder, the answer below is a folder of mods.
    if (con::find_child_nocase(*install_mods, content::path_text(mod.filename()), cache)) {
      return FolderKind{.kind = Kind::Pack, .folder = *candidate};
    }
  }
  return FolderKind{.kind = Kind::FolderOfMods, .folder = *mods};
}

std::string default_name(const std::filesystem::path& folder) {
  if (const catalog::Entry* entry = catalog::pack_for(folder)) return entry->id;
  std::vector<std::string> parts = content::path_components(folder);
  if (parts.empty()) return "pack";
  const std::string& last = parts.back();
  // "C:\" comes out as the single component "C:", which, like "/", "." or "..", is no usable name.
  bool drive = parts.size() == 1 && last.size() == 2 && last[1] == ':';
  if (last == "/" || last == "." || last == ".." || drive) return "pack";
  return last;
}

std::string unique_name(const config::Config& config, const std::string& name) {
  std::unordered_set<std::string> taken;
  for (const auto& pack : config.packs) taken.insert(base::ascii_lower(pack.name));
  return unique_name(taken, name);
}

std::string unique_name(const std::unordered_set<std::string>& taken_lower, const std::string& name) {
  std::string candidate = name;
  // The number always goes on the original name: with "hd" and "hd-2" taken, "HD" becomes "HD-3",
  // not "HD-2-3". The caller must add each result to the set, lower-cased, before asking for the
  // next.
  for (uint64_t counter = 2;; ++counter) {
    if (!taken_lower.contains(base::ascii_lower(candidate))) return candidate;
    candidate = name + "-" + std::to_string(counter);
  }
}

bool in_content_folder(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& content_dirs) {
  for (const auto& dir : content_dirs) {
    // Compares path text only, without touching the disk, so discover can still place a pack whose
    // folder has gone.
    if (content::lies_in(folder, dir)) return true;
  }
  return false;
}

PackKey sort_key(const std::filesystem::path& folder) {
  return PackKey{.catalog_position = catalog_position(catalog::pack_for(folder)),
                 .lower_path = base::to_lower(content::path_text(folder))};
}

}  // namespace packs
