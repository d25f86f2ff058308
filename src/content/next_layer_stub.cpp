// Stand-ins for install discovery, content folders, packs, the mods listing and the status report, until those
// are built: nothing is discovered or scanned, and the report shows what this layer knows. This file goes away
// when the real ones arrive.
#include <fmt/format.h>

#include "con-game/mod_dirs.h"
#include "content/graphics.h"
#include "content/next_layer.h"
#include "content/output.h"

namespace content {

namespace fs = std::filesystem;

// Whatever the configuration holds, the answer is no install.
std::optional<fs::path> discover_install(const config::Config&) { return std::nullopt; }

std::vector<fs::path> content_dirs() { return {}; }

StartScan scan_content(config::Config&, const std::vector<fs::path>&) { return {}; }

void status(const config::Config& config, const fs::path& config_path) {
  std::error_code ec;
  // The error-code form of status does not throw, and a file that is not there shows as "(none
  // yet)".
  bool exists = fs::exists(fs::status(config_path, ec));
  print_line(fmt::format("config: {}{}", config_path.string(), exists ? "" : " (none yet)"));
  // Without an install the report ends here, so the graphics line appears only once one is set.
  if (!config.install) {
    print_line("install: none (corvalisk-content install <dir>)");
    return;
  }
  print_line(fmt::format("install: {}", config.install->string()));
  print_line("");
  print_line(fmt::format("graphics: {}",
                         graphics::describe(graphics::effective(config.edition, config.graphics))));
}

tl::expected<std::string, std::string> add_folder(config::Config&, const fs::path& folder) {
  // Every folder is turned down and the configuration stays untouched; the text is returned for
  // the caller to print.
  return tl::unexpected(fmt::format("{}: neither a pack (Mods/ inside) nor a mod (init.con) nor a folder of mods",
                                    folder.string()));
}

std::string default_pack_name(const fs::path& folder) { return folder.filename().string(); }

bool in_content_folder(const fs::path& folder, const std::vector<fs::path>& content_dirs) {
  for (const fs::path& dir : content_dirs) {
    // Compares whole components: with dir /data/content, the folder /data/content/hd uses up dir
    // and matches, while /data/content2 stops at the last component. dir itself matches too.
    auto [d, f] = std::mismatch(dir.begin(), dir.end(), folder.begin(), folder.end());
    if (d == dir.end()) return true;
  }
  return false;
}

std::vector<const catalog::Entry*> missing_entries(const config::Config& config, const fs::path& install) {
  std::vector<const catalog::Entry*> out;
  // The loop must bind by reference, because the addresses of the entries go into the result.
  for (const catalog::Entry& e : catalog::entries()) {
    if (e.internal) continue;
    bool present = false;
    if (e.folder) present = con::resolve_path_nocase(install, "Mods/" + *e.folder).has_value();
    for (const config::PackRef& p : config.packs) {
      // Only a pack that is on counts; pack_for and this loop must point into the same catalog
      // table for the addresses to match.
      if (p.on && catalog::pack_for(p.folder) == &e) present = true;
    }
    if (!present) out.push_back(&e);
  }
  return out;
}

}  // namespace content
