// Path normalisation shared by the file system and the script interpreter.
#include "vfs/paths.h"

#include <vector>

#include "base/unicode.h"

namespace vfs {

std::string normalize_path(std::string_view path) {
  std::string text(path);
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  text = base::to_lower(text);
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

}  // namespace vfs
