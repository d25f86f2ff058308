// Finding mod folders: paths below the game folder looked up part by part without regard to ASCII case (the
// first matching entry in listing order wins), and the further folders that CORVALISK_HD and
// CORVALISK_MODS_DIRS name. The environment is read anew at every call; folder listings are kept only in a
// ListingCache that the caller hands in for one pass over many look-ups.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/platform.h"

namespace con {

// A path list in the Windows form: entries separated by ';', a stretch between double quotes may hold ';',
// the quotes are removed; an empty entry (two separators in a row, or one at the end) stays as an empty path.
// An empty text gives an empty list.
std::vector<std::string> split_path_list(std::string_view text);

// The pack folders of CORVALISK_HD, in order.
std::vector<std::filesystem::path> hd_dir(const base::EnvLookup& env);

// The further mods folders: CORVALISK_MODS_DIRS in order (duplicates stay), then the Mods folder of each pack
// folder, from the last pack to the first, unless that folder is already listed.
std::vector<std::filesystem::path> mods_dirs(const base::EnvLookup& env);

// Each folder's listing, read once and kept for a pass over many look-ups (a status over thousands of mods
// would otherwise list the same Mods folder once per mod). What changes on the disk meanwhile is not seen, so a
// cache lives for one such pass only.
class ListingCache {
 public:
  // The first entry of `folder` in listing order whose name equals `name` without regard to ASCII case.
  std::optional<std::filesystem::path> find(const std::filesystem::path& folder, std::string_view name);

 private:
  // Per folder (by its path text): the first entry of each ASCII-lower-cased name; none when it cannot be listed.
  std::unordered_map<std::string, std::optional<std::unordered_map<std::string, std::filesystem::path>>> folders_;
};

// The first entry of `folder`, in listing order, whose name equals `name` without regard to ASCII case.
// None when nothing matches or the folder cannot be listed. An empty folder path names no folder. With a cache
// the folder is listed once for every look-up in it.
std::optional<std::filesystem::path> find_child_nocase(const std::filesystem::path& folder, std::string_view name,
                                                       ListingCache* cache = nullptr);

// `relative` (parts separated by '/' or '\', empty parts dropped) below `base`, each part by
// find_child_nocase; "." and ".." are looked for like names. No parts gives the base itself; an empty base
// names no folder and gives none.
std::optional<std::filesystem::path> resolve_path_nocase(const std::filesystem::path& base, std::string_view relative,
                                                         ListingCache* cache = nullptr);

// A mod folder: `relative` below the game folder; failing that, when its first part is "Mods" (any ASCII
// case), the rest below each mods folder in order.
std::optional<std::filesystem::path> resolve_mod_dir(const std::filesystem::path& game_dir,
                                                     const std::vector<std::filesystem::path>& mods_folders,
                                                     std::string_view relative, ListingCache* cache = nullptr);

}  // namespace con
