// Content folders and packs: where the content folders are, what a folder is (a pack, a mod, a folder of
// mods), the scan at every start that adds the packs and mods folders found there and drops the packs whose
// folder has gone, and how a new pack is named. Nothing here prints or fails; the scan changes the
// configuration in memory only, and its caller prints the report and saves.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "con-game/mod_dirs.h"
#include "content/config.h"
#include "content/order.h"

namespace packs {

enum class Kind : uint8_t { Pack, Mod, FolderOfMods };

std::string_view name(Kind kind);

// The answer of classify: what the folder is, and the folder it names (the pack's folder, the mod's folder,
// or the Mods folder to use as a mods folder).
struct FolderKind {
  Kind kind = Kind::Pack;
  std::filesystem::path folder{};
};

// A folder found by the scan that content.cfg cannot hold as it is (config::unkeepable gives the reason).
struct Skipped {
  std::filesystem::path folder{};
  std::string reason{};
};

// What one scan changed, in the order it changed it.
struct PackScan {
  std::vector<std::string> packs_found{};           // names of the packs added
  std::vector<std::filesystem::path> mods_found{};  // folders added to mods_dirs
  std::vector<std::string> packs_gone{};            // names of the packs removed
  std::vector<Skipped> skipped{};                   // folders left out; the caller says so on standard error

  bool changed() const { return !packs_found.empty() || !mods_found.empty() || !packs_gone.empty(); }
};

// The content folders: CORVALISK_CONTENT_DIRS when set (even empty); none when only CORVALISK_CONTENT is set;
// else the per-user folder (LOCALAPPDATA, XDG_DATA_HOME or HOME/.local/share, then corvalisk/content) and
// "content" beside the program file. Only existing folders, each once.
std::vector<std::filesystem::path> content_dirs(const base::EnvLookup& env,
                                                const std::optional<std::filesystem::path>& program_file);

// The subfolders of `folder` (links followed), in folder-list order; nothing when it cannot be listed.
std::vector<std::filesystem::path> subfolders(const std::filesystem::path& folder);

// The folder has a child "Mods" (any ASCII case) that is a folder.
bool holds_mods(const std::filesystem::path& folder);

// What `folder` is, judged with the game's install folder when one is known.
// A cache keeps the listings of a scan's pass (the install's Mods folder is looked into for every pack).
std::optional<FolderKind> classify(const std::filesystem::path& folder,
                                   const std::optional<std::filesystem::path>& install,
                                   con::ListingCache* cache = nullptr);

// The name a pack takes when none is given: the catalog id recognised in it, else its folder's last name,
// else "pack".
std::string default_name(const std::filesystem::path& folder);

// `name`, or `name` with "-2", "-3", ... when a pack of the configuration has it (ASCII case folded).
std::string unique_name(const config::Config& config, const std::string& name);

// The same against the ASCII-lower-cased names taken, for a pass that names many packs.
std::string unique_name(const std::unordered_set<std::string>& taken_lower, const std::string& name);

// The folder lies in one of the content folders.
bool in_content_folder(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& content_dirs);

// The pack key of a pack folder (catalog position, lower-cased path text).
PackKey sort_key(const std::filesystem::path& folder);

// The scan at start: gone packs removed, new packs (on) and new mods folders appended.
PackScan discover(config::Config& config, const std::vector<std::filesystem::path>& content_dirs);

}  // namespace packs
