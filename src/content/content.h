// The corvalisk-content program: one command per run on one thread. Start-up loads content.cfg, completes it
// from install discovery and the content folders, then the command runs; every command that changes the
// configuration saves it once and prints the status report. Errors leave through one exit: a line on standard
// error and exit code 1.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "content/fingerprint.h"

namespace content {

// Runs one command; `args` are the words after the program's name. Gives the exit code: 0, or 1 after an error.
// When the program owns its console (it was opened rather than started from a terminal) a note on how to use it
// follows, and a line is read from standard input before the end.
int main(const std::vector<std::string>& args);
int main(const std::vector<std::string>& args, bool owns_console);

// The usage message, with the 34 graphics keys.
const std::string& usage();

// The argument as an absolute path (joined onto the working folder when relative, nothing else normalised);
// it must name an existing folder (a link to one counts): otherwise "{absolute}: not a folder".
tl::expected<std::filesystem::path, std::string> resolve_folder(std::string_view text);

// Path equality component by component: repeated separators and a trailing separator make no difference.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

// The lines of the verify report for the checks of `install`.
std::vector<std::string> verify_report(const std::filesystem::path& install,
                                       const std::vector<fingerprint::TableCheck>& checks);

// Checks the install against the built-in fingerprints and prints the report.
void verify(const std::filesystem::path& install);

}  // namespace content
