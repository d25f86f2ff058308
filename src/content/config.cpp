// Reading and writing content.cfg. The reader never fails: a line it cannot use is skipped and the rest is read.
// The writer produces the header, then install, mods_dir, pack, graphics and key lines, in that order.
#include "content/config.h"

#include <system_error>

#include <fmt/format.h>

#include "base/platform.h"
#include "base/files.h"
#include "base/unicode.h"
#include "base/white_space.h"

namespace config {

namespace fs = std::filesystem;

std::optional<fs::path> dir(const base::EnvLookup& env) {
  if (auto v = env("XDG_CONFIG_HOME")) return base::path_from_utf8(*v) / "corvalisk";
  if (auto v = env("APPDATA")) return base::path_from_utf8(*v) / "corvalisk";
  if (auto v = env("HOME")) return base::path_from_utf8(*v) / ".config" / "corvalisk";
  return std::nullopt;
}

std::optional<fs::path> path(const base::EnvLookup& env) {
  if (auto v = env("CORVALISK_CONTENT"); v && base::is_valid_utf8(*v)) return base::path_from_utf8(*v);
  if (auto d = dir(env)) return *d / "content.cfg";
  return std::nullopt;
}

namespace {

void read_pack(Config& config, std::string_view value) {
  size_t bar = value.find('|');
  if (bar == std::string_view::npos) return;
  std::string_view name = base::trim_white_space(value.substr(0, bar));
  std::string_view rest = value.substr(bar + 1);
  size_t bar2 = rest.find('|');
  std::string_view folder = base::trim_white_space(rest.substr(0, bar2));
  bool on = true;
  if (bar2 != std::string_view::npos) {
    std::string_view third = rest.substr(bar2 + 1);
    third = third.substr(0, third.find('|'));
    on = base::trim_white_space(third) != "off";
  }
  if (name.empty() || folder.empty()) return;
  for (const PackRef& p : config.packs) {
    if (base::ascii_iequals(p.name, name)) return;  // the first line of a name wins
  }
  config.packs.push_back(PackRef{.name = std::string(name), .folder = base::path_from_utf8(folder), .on = on});
}

}  // namespace

Config read(std::string_view text) {
  Config config;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = base::trim_white_space(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.front() == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view key = base::trim_white_space(line.substr(0, eq));
    std::string_view value = base::trim_white_space(line.substr(eq + 1));
    if (key == "install" && !value.empty()) {
      config.install = base::path_from_utf8(value);
    } else if (key == "mods_dir" && !value.empty()) {
      config.mods_dirs.push_back(base::path_from_utf8(value));
    } else if (key == "graphics") {
      if (auto e = graphics::parse_edition(value)) config.edition = *e;
    } else if (key == "pack") {
      read_pack(config, value);
    } else {
      (void)graphics::parse(config.graphics, key, value);  // unknown keys and bad values change nothing
    }
  }
  return config;
}

std::string write(const Config& config) {
  std::string out;
  out += HEADER;
  out += '\n';
  if (config.install) out += fmt::format("install={}\n", base::utf8_from_path(*config.install));
  for (const fs::path& d : config.mods_dirs) out += fmt::format("mods_dir={}\n", base::utf8_from_path(d));
  for (const PackRef& p : config.packs) {
    out += fmt::format("pack={}|{}|{}\n", p.name, base::utf8_from_path(p.folder), p.on ? "on" : "off");
  }
  out += fmt::format("graphics={}\n", graphics::name(config.edition));
  for (const auto& [key, value] : graphics::write(config.graphics)) out += fmt::format("{}={}\n", key, value);
  return out;
}

bool writable_text(std::string_view text) { return text.find_first_of("\r\n|") == std::string_view::npos; }

namespace {

// The first name or folder of the configuration that would break its line, if any.
std::optional<std::string> unwritable(const Config& config) {
  if (config.install && !writable_text(base::utf8_from_path(*config.install))) return base::utf8_from_path(*config.install);
  for (const fs::path& d : config.mods_dirs) {
    if (!writable_text(base::utf8_from_path(d))) return base::utf8_from_path(d);
  }
  for (const PackRef& p : config.packs) {
    if (!writable_text(p.name)) return p.name;
    if (!writable_text(base::utf8_from_path(p.folder))) return base::utf8_from_path(p.folder);
  }
  return std::nullopt;
}

}  // namespace

Loaded load_file(const fs::path& path) {
  base::IoResult<base::Bytes> bytes = base::read_file(path);
  if (!bytes) {
    if (bytes.error().kind == base::IoKind::NotFound) return Loaded{.state = FileState::Missing};
    // A dangling link or a parent that is not a folder is as good as no file.
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) return Loaded{.state = FileState::Missing};
    return Loaded{.state = FileState::Unreadable, .reason = bytes.error().text()};
  }
  std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (!base::is_valid_utf8(text)) return Loaded{.state = FileState::Unreadable, .reason = "not UTF-8 text"};
  return Loaded{.config = read(text), .state = FileState::Read};
}

std::optional<Config> load(const fs::path& path) {
  Loaded loaded = load_file(path);
  if (loaded.state != FileState::Read) return std::nullopt;
  return std::move(loaded.config);
}

tl::expected<void, std::string> save(const Config& config, const fs::path& path,
                                     const content::platform::BeforeRename& before_rename) {
  if (auto bad = unwritable(config)) {
    return tl::unexpected(
        fmt::format("{}: a line break or \"|\" in \"{}\" cannot be kept in it", base::utf8_from_path(path), *bad));
  }
  fs::path parent = path.parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) return tl::unexpected(fmt::format("{}: {}", base::utf8_from_path(parent), base::os_error(ec.value()).text()));
  }
  if (auto done = content::platform::replace_file(path, write(config), before_rename); !done) {
    return tl::unexpected(fmt::format("{}: {}", base::utf8_from_path(path), done.error().text()));
  }
  return {};
}

tl::expected<fs::path, std::string> keep_backup(const fs::path& path) {
  fs::path backup = path;
  backup += ".bak";
  std::error_code ec;
  fs::rename(path, backup, ec);
  if (ec) return tl::unexpected(fmt::format("{}: {}", base::utf8_from_path(backup), base::os_error(ec.value()).text()));
  return backup;
}

}  // namespace config
