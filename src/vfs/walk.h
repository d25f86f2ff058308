// Listing every file below a folder, for mounting mod folders and their archive folders. Directory links are
// followed unless they lead back to a folder on the way down (a loop), so a folder linked into two places (a
// shared texture folder) is listed under both, and links that loop back end the walk normally.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "base/error.h"

namespace vfs {

// Entries (files and folders) one walk lists at the most. A web of links that reach one folder along many
// paths (two links at each of twenty levels) would otherwise list it a million times over; a whole game's data
// has tens of thousands of files.
inline constexpr uint64_t MAX_WALK_ENTRIES = uint64_t{1} << 18;

// All file paths below `folder` (anything that is not a directory counts as a file, broken links too), sorted by
// path component by component, each component compared as bytes. A listing error ends the walk with that error,
// and so does a walk that meets more than MAX_WALK_ENTRIES entries ("{folder}: more than {} entries below it").
// `max_entries` is for tests that show the cap on small trees.
base::IoResult<std::vector<std::filesystem::path>> walk_dir(const std::filesystem::path& folder,
                                                            uint64_t max_entries = MAX_WALK_ENTRIES);

}  // namespace vfs
