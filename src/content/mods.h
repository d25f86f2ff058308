// The listing of mods and packs: every mod of the install's Mods folder, of the configured mods folders and of
// the Mods folders of the packs that are on, each name once at its first place, with what its init.con
// declares, the mod paths that resolve nowhere and its catalog entry; one row per configured pack; and the
// catalog entries that nothing present provides. Built from the disk on demand; nothing fails or prints.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "con-game/mod_dirs.h"
#include "con-game/mod_init.h"
#include "content/catalog.h"
#include "content/config.h"

namespace mods {

// One mod folder found in a folder: its name as text and its full path.
struct ModFound {
  std::string name{};
  std::filesystem::path folder{};
};

struct ModRow {
  std::string name{};
  std::filesystem::path folder{};
  con::ModInit init{};                       // empty when its init.con does not run
  std::vector<std::string> missing_paths{};  // mod paths of `init` that resolve to no folder, in order
  const catalog::Entry* entry = nullptr;     // recognised by folder name; the catalog outlives the row
  bool from_mods_dir = false;                // false for a mod of the install's own Mods folder
};

struct PackRow {
  std::string name{};
  std::filesystem::path folder{};
  bool on = true;
  std::vector<std::string> mods{};        // the folders in its Mods folder, in name order
  const catalog::Entry* entry = nullptr;  // recognised by its marker files
  bool present = false;                   // its folder exists as a folder
};

struct Listing {
  std::vector<ModRow> mods{};
  std::vector<PackRow> packs{};
};

// The look-ups below take an optional cache of folder listings: list() keeps one for its whole pass, so each
// folder (the install's Mods folder above all) is listed once however many mods look into it.

// The mods folders in search order: the configured ones, then the Mods folders of the packs that are on, the
// last pack's first; each folder once.
std::vector<std::filesystem::path> search_order(const config::Config& config, con::ListingCache* cache = nullptr);

Listing list(const config::Config& config, const std::filesystem::path& install);
std::vector<ModRow> collect(const std::filesystem::path& install, const std::vector<std::filesystem::path>& order,
                            con::ListingCache* cache = nullptr);
std::vector<ModFound> in_folder(const std::filesystem::path& folder);
ModRow describe(const ModFound& mod, bool from_mods_dir, const std::filesystem::path& install,
                const std::vector<std::filesystem::path>& order, con::ListingCache* cache = nullptr);

// The catalog entries that are neither present nor internal, in catalog order.
std::vector<const catalog::Entry*> missing(const Listing& listing);

}  // namespace mods

namespace packs {

mods::PackRow pack_row(const config::PackRef& pack, con::ListingCache* cache = nullptr);

}  // namespace packs
