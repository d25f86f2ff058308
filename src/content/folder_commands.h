// The commands that register folders and arrange packs: install, add, mods-dir add|rm, pack add|on|off|rm|up|
// down, and the listing commands list and missing. Each works on the configuration in memory and answers the
// line it prints before the status report, or the one error message of the run; the dispatcher saves, prints
// the report and owns the exit code.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tl/expected.hpp>
#include <vector>

#include "content/config.h"

namespace content {

// A command's own line (empty: none), or the run's error message.
using CommandResult = tl::expected<std::string, std::string>;

// The note printed after "list" when the install was found in this run and not yet saved.
inline constexpr std::string_view FOUND_INSTALL_NOTE =
    "\n(the install was found, not saved: corvalisk saves it when it starts, or corvalisk-content install <dir>)\n";

// The argument as an absolute folder: unchanged when absolute, else joined onto the working folder. It must
// name an existing folder (a link to one counts).
tl::expected<std::filesystem::path, std::string> resolve_folder(std::string_view text);

// The worker of "add": a pack, a mod's folder or a folder of mods registered as what it is.
CommandResult add_folder(config::Config& config, const std::filesystem::path& folder);

CommandResult install_command(config::Config& config, std::string_view dir);
CommandResult add_command(config::Config& config, std::string_view dir);
CommandResult mods_dir_add(config::Config& config, std::string_view dir);
CommandResult mods_dir_rm(config::Config& config, std::string_view dir);
CommandResult pack_add(config::Config& config, std::string_view dir, std::optional<std::string_view> name);

// pack on|off|rm|up|down <name>; `verb` is one of those five words.
CommandResult pack_change(config::Config& config, std::string_view verb, std::string_view name,
                          const std::vector<std::filesystem::path>& content_dirs);

// The text of "missing"; an error without an install.
CommandResult missing_command(const config::Config& config);

}  // namespace content
