// The status report, built as text so that the program prints it and the tests read it whole. Everything that
// comes from mod files or folder names is shown with its control characters replaced; widths count characters.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "content/config.h"
#include "content/mods.h"

namespace content {

// The report for `config` stored at `config_path`, with the content folders of this start.
std::string status_text(const config::Config& config, const std::filesystem::path& config_path,
                        const std::vector<std::filesystem::path>& content_dirs);

// One line of the report's mods: name, version, chain, label, mods-folder mark and notes. `present_ids` are
// the catalog ids that the listing provides.
std::string mod_line(const mods::ModRow& row, const std::vector<std::string>& present_ids);

// One line of the report's packs.
std::string pack_line(const mods::PackRow& row);

// The ids the listing provides: every recognised mod's, then every present pack's that is on.
std::vector<std::string> present_ids(const mods::Listing& listing);


}  // namespace content
