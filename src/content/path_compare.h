// Paths compared as paths: component by component, "/" and "\" alike, repeated and trailing separators and
// "." components ignored, a drive letter in either case, every other component exact. Nothing is made absolute
// or looked up on the disk, and no comparison here ever fails.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace content {

// A path written as text; the parts that are not valid Unicode become U+FFFD.
std::string path_text(const std::filesystem::path& path);

// The components of `path` as compared here. A leading "/" or "\" is a component of its own ("/"), so "/a"
// and "a" differ; a drive letter ("C:") is upper-cased. "." is dropped everywhere except as the first
// component when `keep_leading_dot` is set (the content folders' rule; install discovery drops every one).
std::vector<std::string> path_components(const std::filesystem::path& path, bool keep_leading_dot = true);

// Same folder: equal component lists.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

// `path` lies in `folder`: its components begin with all of the folder's. A folder lies in itself.
bool lies_in(const std::filesystem::path& path, const std::filesystem::path& folder);

// The path exists as a folder (links followed); metadata that cannot be read counts as no folder.
bool is_folder(const std::filesystem::path& path);

}  // namespace content
