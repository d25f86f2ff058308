// Start-up and the commands meet install discovery, the content folders and packs, the mods listing and the
// status report here, over the process's environment and platform layer.
#include "content/next_layer.h"

#include <fmt/format.h>

#include "content/discovery.h"
#include "content/mods.h"
#include "content/output.h"
#include "content/packs.h"
#include "content/path_compare.h"
#include "content/platform.h"
#include "content/status.h"

namespace content {

namespace {

// What is saved must name the same folder from any working folder: a relative candidate (data/game, a
// relative WINEPREFIX or content folder) is joined onto the working folder.
std::filesystem::path made_absolute(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path out = std::filesystem::absolute(path, ec);
  return ec ? path : out;
}

}  // namespace

std::optional<std::filesystem::path> discover_install(const config::Config& config) {
  std::optional<std::filesystem::path> found = discovery::choose_install(config.install, discovery::find_install());
  if (found) found = made_absolute(*found);
  return found;
}

std::vector<std::filesystem::path> content_dirs() {
  std::vector<std::filesystem::path> dirs = packs::content_dirs(base::process_env(), platform::program_path());
  for (auto& dir : dirs) dir = made_absolute(dir);
  return dirs;
}

StartScan scan_content(config::Config& config, const std::vector<std::filesystem::path>& content_dirs) {
  packs::PackScan scan = packs::discover(config, content_dirs);
  for (const packs::Skipped& skipped : scan.skipped) {
    print_error_line(fmt::format("{}: skipped: content.cfg cannot hold a folder with {}", path_text(skipped.folder),
                                 skipped.reason));
  }
  return StartScan{.packs_found = std::move(scan.packs_found),
                   .mods_found = std::move(scan.mods_found),
                   .packs_gone = std::move(scan.packs_gone)};
}

void status(const config::Config& config, const std::filesystem::path& config_path) {
  const std::string text = status_text(config, config_path, content_dirs());
  // Lines go out one by one: print_line adds each line feed and replaces control characters.
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    print_line(std::string_view(text).substr(start, end - start));
    start = end + 1;
  }
}

std::string default_pack_name(const std::filesystem::path& folder) { return packs::default_name(folder); }

bool in_content_folder(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& content_dirs) {
  return packs::in_content_folder(folder, content_dirs);
}

std::vector<const catalog::Entry*> missing_entries(const config::Config& config,
                                                   const std::filesystem::path& install) {
  return mods::missing(mods::list(config, install));
}

}  // namespace content
