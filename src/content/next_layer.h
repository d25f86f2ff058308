// What start-up and the commands ask of install discovery, the content folders and packs, the mods listing and
// the status report; next_layer.cpp answers them from discovery.h, packs.h, mods.h and status.h.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "content/catalog.h"
#include "content/config.h"

namespace content {

// What the start-up scan of the content folders changed in the configuration, in the order it changed it.
struct StartScan {
  std::vector<std::string> packs_found;           // names of packs added
  std::vector<std::filesystem::path> mods_found;  // folders added to mods_dirs
  std::vector<std::string> packs_gone;            // names of packs removed
};

// The install folder that discovery chooses when the configuration names none.
std::optional<std::filesystem::path> discover_install(const config::Config& config);

// The content folders: packs and mods dropped there are found at every start.
std::vector<std::filesystem::path> content_dirs();

// Adds the packs and mods folders found in the content folders and drops packs whose folder has gone.
StartScan scan_content(config::Config& config, const std::vector<std::filesystem::path>& content_dirs);

// The status report on standard output.
void status(const config::Config& config, const std::filesystem::path& config_path);

// The worker of "add": registers the folder as a pack or a mods folder; gives the line to print.
tl::expected<std::string, std::string> add_folder(config::Config& config, const std::filesystem::path& folder);

// The name a pack takes when none is given.
std::string default_pack_name(const std::filesystem::path& folder);

// True when `folder` lies inside one of the content folders (component by component).
bool in_content_folder(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& content_dirs);

// The catalog entries that are not present, in catalog order.
std::vector<const catalog::Entry*> missing_entries(const config::Config& config,
                                                   const std::filesystem::path& install);

}  // namespace content
