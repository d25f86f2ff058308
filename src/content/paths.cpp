// Path comparison component by component, as the commands compare folders typed on the command line with the
// ones in content.cfg: "/games//mods/" and "/games/./mods" name the same folder as "/games/mods".
#include "content/content.h"

#include <algorithm>

namespace content {

namespace fs = std::filesystem;

std::vector<fs::path> path_parts(const fs::path& p) {
  std::vector<fs::path> out;
  for (const fs::path& part : p) {
    if (part.empty()) continue;
    if (part == "." && !out.empty()) continue;
    out.push_back(part);
  }
  return out;
}

bool same_path(const fs::path& a, const fs::path& b) { return path_parts(a) == path_parts(b); }

bool path_starts_with(const fs::path& p, const fs::path& prefix) {
  std::vector<fs::path> whole = path_parts(p), lead = path_parts(prefix);
  return lead.size() <= whole.size() && std::equal(lead.begin(), lead.end(), whole.begin());
}

}  // namespace content
