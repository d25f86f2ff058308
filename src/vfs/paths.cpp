// Path normalisation shared by the file system and the script interpreter, and the patch numbers of archive names.
#include "vfs/paths.h"

#include <optional>
#include <vector>

#include "base/unicode.h"

namespace vfs {

// Reduces a path or an archive name to one comparable form. Paths are lower-cased, cut at slashes
// into a stack of parts that ".." pops, then joined, so "A\.\b//../C" becomes "a/c"; archive names
// are split on their own, without path handling.
std::string normalize_path(std::string_view path) {
  std::string text(path);
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  text = base::to_lower(text);
  // These views point into text, so it must not change from here on.
  std::vector<std::string_view> kept;
  std::string_view rest = text;
  while (true) {
    size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    if (part == "..") {
      if (!kept.empty()) kept.pop_back();
    } else if (!part.empty() && part != ".") {
      kept.push_back(part);
    }
    // Without this exit, npos + 1 would wrap to 0 and the loop would never end.
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i) out.push_back('/');
    out.append(kept[i]);
  }
  return out;
}

ArchiveName parse_archive_name(std::string_view file_name) {
  size_t dot = file_name.rfind('.');
  std::string stem = base::to_lower(file_name.substr(0, dot));
  size_t underscore = stem.rfind('_');
  // Exactly three characters must follow the underscore, which keeps a + 2 in range: "objects_001"
  // gives 11 - 7 = 4.
  if (underscore != std::string::npos && stem.size() - underscore == 4) {
    auto digit = [&](size_t i) { return stem[i] >= '0' && stem[i] <= '9'; };
    auto value = [&](size_t i) { return stem[i] - '0'; };
    size_t a = underscore + 1;
    std::optional<int32_t> patch;
    if (digit(a) && digit(a + 1) && digit(a + 2)) {
      patch = value(a) * 100 + value(a + 1) * 10 + value(a + 2);
    } else if ((stem[a] == '+' || stem[a] == '-') && digit(a + 1) && digit(a + 2)) {
      int32_t n = value(a + 1) * 10 + value(a + 2);
      patch = stem[a] == '-' ? -n : n;
    }
    if (patch) return ArchiveName{.name = stem.substr(0, underscore), .patch = *patch};
  }
  // "my_map.rfa" ends here with its whole stem, "map" being no number.
  return ArchiveName{.name = std::move(stem), .patch = -1};
}

}  // namespace vfs
