// Helpers of the file system's mount that compare and spell file-system paths. Paths are compared by their
// components, so "a//b/" and "a/./b" name the same folder, as the mount's folder list needs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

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

}  // namespace vfs::detail
