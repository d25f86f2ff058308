// The verify report: the install folder, one line per known folder with the nearest table's counts, up to ten
// paths per list, and a closing note. Rows whose fingerprints are not recorded are counted as unknown, apart
// from the same, the different and the missing.
#include "content/content.h"

#include <fmt/format.h>

#include "content/output.h"
#include "content/path_compare.h"

namespace content {

namespace {

constexpr size_t LISTED_PATHS = 10;

void list_paths(std::vector<std::string>& out, std::string_view label, const std::vector<std::string>& paths) {
  for (size_t i = 0; i < paths.size() && i < LISTED_PATHS; ++i) {
    out.push_back(fmt::format("           {}: {}", label, paths[i]));
  }
  if (paths.size() > LISTED_PATHS) {
    out.push_back(fmt::format("           {}: and {} more", label, paths.size() - LISTED_PATHS));
  }
}

}  // namespace

std::vector<std::string> verify_report(const std::filesystem::path& install,
                                       const std::vector<fingerprint::TableCheck>& checks) {
  std::vector<std::string> out;
  out.push_back(content::path_text(install));
  bool any_off = false;
  bool any_unknown = false;
  for (const fingerprint::TableCheck& c : checks) {
    bool off = !c.different.empty() || !c.missing.empty();
    any_off = any_off || off;
    any_unknown = any_unknown || !c.unknown.empty();
    std::string unknown =
        c.unknown.empty() ? std::string() : fmt::format(", {} not known to us", c.unknown.size());
    if (!off && c.unknown.empty()) {
      out.push_back(fmt::format("{:<10} {}: all {} files as we know them", c.folder, c.version, c.same));
    } else if (!off) {
      out.push_back(fmt::format("{:<10} {}: {} the same{}", c.folder, c.version, c.same, unknown));
    } else {
      out.push_back(fmt::format("{:<10} nearest is {}: {} the same, {} different, {} missing{}", c.folder,
                                c.version, c.same, c.different.size(), c.missing.size(), unknown));
      list_paths(out, "different", c.different);
      list_paths(out, "missing", c.missing);
    }
  }
  if (checks.empty()) {
    out.push_back("none of the folders we know is here");
  } else if (any_off) {
    out.push_back("(another edition or a patch we do not know looks like this too; it may play well)");
  }
  if (any_unknown) {
    out.push_back("(files not known to us were found but not checked: our tables do not yet hold their sizes and "
                  "digests)");
  }
  return out;
}

void verify(const std::filesystem::path& install) {
  for (const std::string& line : verify_report(install, fingerprint::check_all(install))) print_line(line);
}

}  // namespace content
