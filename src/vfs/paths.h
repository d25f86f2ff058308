// Normalised paths: the one spelling under which the game's files are found. Forward slashes, full Unicode lower
// case, no empty, "." or ".." parts, never a leading or trailing '/'.
#pragma once

#include <string>
#include <string_view>

namespace vfs {

std::string normalize_path(std::string_view path);

}  // namespace vfs
