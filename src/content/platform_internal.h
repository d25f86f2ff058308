// What both sides of the content manager's platform layer share.
#pragma once

#include <filesystem>

namespace content::platform {

// The file that a chain of links ends at, whether it exists or not; the path itself when it is no link.
std::filesystem::path follow_links(std::filesystem::path path);

// The temporary files "<name>.tmp.*" that earlier replacements of `path` left beside it when they were killed
// between making and renaming them; only regular files are removed, and nothing is reported. The caller holds
// the lock that keeps every other writer of `path` out, so none of them is still being written.
void remove_stale_temporaries(const std::filesystem::path& path);

}  // namespace content::platform
