// Listing every file below a folder, for mounting mod folders and their archive folders. Directory links are
// followed, but a directory is entered at most once per walk, so links that loop back end the walk normally.
#pragma once

#include <filesystem>
#include <vector>

#include "base/error.h"

namespace vfs {

// All file paths below `folder` (anything that is not a directory counts as a file, broken links too), sorted by
// path component by component, each component compared as bytes. A listing error ends the walk with that error.
base::IoResult<std::vector<std::filesystem::path>> walk_dir(const std::filesystem::path& folder);

}  // namespace vfs
