// Path equality of the content manager: texts split at both separators, so a path written on Windows with "\"
// and the same path written with "/" compare equal on every system.
#include "content/path_compare.h"

#include <span>
#include <system_error>

#include "base/platform.h"
#include "base/unicode.h"

namespace content {

std::string path_text(const std::filesystem::path& path) {
  const std::string raw = base::utf8_from_path(path);
  return base::utf8_lossy(std::span(reinterpret_cast<const uint8_t*>(raw.data()), raw.size()));
}

std::vector<std::string> path_components(const std::filesystem::path& path, bool keep_leading_dot) {
  const std::string text = path_text(path);
  std::vector<std::string> parts;
  if (!text.empty() && (text[0] == '/' || text[0] == '\\')) parts.emplace_back("/");
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '/' && text[i] != '\\') continue;
    std::string part = text.substr(start, i - start);
    start = i + 1;
    if (part.empty()) continue;
    if (part == "." && !(keep_leading_dot && parts.empty())) continue;
    if (parts.empty() && part.size() == 2 && part[1] == ':' &&
        ((part[0] >= 'a' && part[0] <= 'z') || (part[0] >= 'A' && part[0] <= 'Z'))) {
      part[0] = static_cast<char>(part[0] & ~0x20);
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  return path_components(a) == path_components(b);
}

bool lies_in(const std::filesystem::path& path, const std::filesystem::path& folder) {
  const std::vector<std::string> p = path_components(path);
  const std::vector<std::string> f = path_components(folder);
  // An empty path names no folder, so nothing lies in it.
  if (f.empty() || f.size() > p.size()) return false;
  for (size_t i = 0; i < f.size(); ++i) {
    if (p[i] != f[i]) return false;
  }
  return true;
}

bool is_folder(const std::filesystem::path& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_directory(path, ec);
}

}  // namespace content
