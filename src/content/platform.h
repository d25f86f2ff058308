// The content manager's window on the operating system: who owns the console, where the program lives, the
// drive roots, running a child program for its output, and replacing a file whole. One implementation per
// system; where a system lacks a step (a console process list, drive letters) it answers as if nothing is there.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace content::platform {

// True when the program was started by opening it (it is the only process on its console) rather than from a
// terminal. Systems without a console process list answer false.
bool owns_console();

// The full path of the running program, or none when the system cannot say.
std::optional<std::filesystem::path> program_path();

// The roots of the drives ("C:\", "D:\", ...) that exist; empty on systems without drive letters.
std::vector<std::filesystem::path> drive_roots();

// What a child program printed on its standard output and its exit code.
struct ChildOutput {
  std::string out;
  int exit_code = 0;  // the child's exit code; -1 when a signal ended it
};

inline constexpr size_t MAX_CHILD_OUTPUT_BYTES = 4u << 20;  // a runaway child cannot make us hold more

// Starts `program` (looked up in PATH when it holds no separator) with `args`, its standard input empty and its
// standard error discarded, and collects its standard output up to MAX_CHILD_OUTPUT_BYTES. An error when it
// cannot be started.
base::IoResult<ChildOutput> run_child(const std::string& program, const std::vector<std::string>& args);

// Called between writing the new text and renaming it over the target; tests stop the writer there.
using BeforeRename = std::function<void(const std::filesystem::path& temporary)>;

// Replaces `path` whole: the text goes into a new file in the same folder, is flushed to the disk, and the file
// is renamed over `path`. A crash or a full disk leaves either the old file or the new one, never half a file.
base::IoResult<void> replace_file(const std::filesystem::path& path, std::string_view text,
                                  const BeforeRename& before_rename = {});

}  // namespace content::platform
