// Normalised paths: the one spelling under which the game's files are found. Forward slashes, full Unicode lower
// case, no empty, "." or ".." parts, never a leading or trailing '/'. Also the patch number in an archive's name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vfs {

std::string normalize_path(std::string_view path);

// An archive's file name split into its lower-cased name and patch number: Objects_001.rfa is (objects, 1),
// standardmesh_+12.rfa (standardmesh, 12), x_-03.rfa (x, -3); a name without one has patch -1.
struct ArchiveName {
  std::string name;
  int32_t patch = -1;  // -99 to 999; -1 when the name carries none
};

ArchiveName parse_archive_name(std::string_view file_name);

}  // namespace vfs
