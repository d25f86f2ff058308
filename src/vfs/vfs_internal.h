// Helpers of the file system's mount that compare and spell file-system paths, and the walk the mount shares
// between its steps. Paths are compared by their components, so "a//b/" and "a/./b" name the same folder, as
// the mount's folder list needs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"

namespace vfs::detail {

// The components of a path as texts of bytes: empty parts and "." parts dropped (a leading "." kept).
std::vector<std::string> path_components(const std::filesystem::path& path);

bool same_folder(const std::filesystem::path& a, const std::filesystem::path& b);

// True when `path` is `folder` or lies below it, compared component by component.
bool lies_below(const std::filesystem::path& path, const std::filesystem::path& folder);

// `path` relative to `folder` (which it lies below), components joined by '/', as UTF-8 with every ill-formed
// sequence replaced.
std::string relative_text(const std::filesystem::path& path, const std::filesystem::path& folder);

// A file name as UTF-8 with every ill-formed sequence replaced.
std::string name_text(const std::filesystem::path& name);

// What vfs::walk_dir finds, and whether it met a link to a folder on the way (entered or not).
struct FolderWalk {
  std::vector<std::filesystem::path> files;  // sorted as walk_dir sorts them
  bool through_links = false;
};

// vfs::walk_dir with the note on links.
base::IoResult<FolderWalk> walk_folder(const std::filesystem::path& folder, uint64_t max_entries);

// The files of `walk` below `folder`, a folder that the walk listed: what a walk of `folder` itself finds when
// the walk met no link, since without links the loop guard never stops either walk.
std::vector<std::filesystem::path> files_below(const FolderWalk& walk, const std::filesystem::path& folder);

}  // namespace vfs::detail
