// Reading and writing content.cfg. The reader never fails: a line it cannot use is skipped and the rest is read.
// The writer produces the header, then install, mods_dir, pack, graphics and key lines, in that order.
#include "content/config.h"

#include <system_error>
#include <unordered_set>

#include <fmt/format.h>

#include "base/platform.h"
#include "base/files.h"
#include "base/unicode.h"
#include "base/white_space.h"
#include "content/platform_internal.h"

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

// The names already read, ASCII lower-cased: a big file is read in one pass, not each name against every earlier.
using NamesRead = std::unordered_set<std::string>;

void read_pack(Config& config, NamesRead& names, std::string_view value) {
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
  if (!names.insert(base::ascii_lower(name)).second) return;  // the first line of a name wins
  config.packs.push_back(PackRef{.name = std::string(name), .folder = base::path_from_utf8(folder), .on = on});
}

}  // namespace

Config read(std::string_view text) {
  Config config;
  NamesRead names;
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
      read_pack(config, names, value);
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

std::optional<std::string_view> unkeepable(std::string_view text) {
  if (text.find_first_of("\r\n|") != std::string_view::npos) return "a line break or \"|\"";
  if (!base::is_valid_utf8(text)) return "bytes that are not UTF-8";
  if (base::trim_white_space(text).size() != text.size()) return "white space at either end";
  return std::nullopt;
}

std::string refused_word(std::string_view word, std::string_view reason) {
  return fmt::format("{}: a name or folder may not hold {}", word, reason);
}

namespace {

// The first name or folder of the configuration that would break its line, if any.
struct Unwritable {
  std::string text;
  std::string_view reason;
};

std::optional<Unwritable> unwritable(const Config& config) {
  std::vector<std::string> texts;
  if (config.install) texts.push_back(base::utf8_from_path(*config.install));
  for (const fs::path& d : config.mods_dirs) texts.push_back(base::utf8_from_path(d));
  for (const PackRef& p : config.packs) {
    texts.push_back(p.name);
    texts.push_back(base::utf8_from_path(p.folder));
  }
  for (std::string& text : texts) {
    if (auto reason = unkeepable(text)) return Unwritable{.text = std::move(text), .reason = *reason};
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
  // A NUL byte is valid UTF-8 but never part of the text we write: the file is something else.
  if (!base::is_valid_utf8(text) || text.find('\0') != std::string_view::npos) {
    return Loaded{.state = FileState::Unreadable, .reason = "not UTF-8 text"};
  }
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
    return tl::unexpected(fmt::format("{}: \"{}\" cannot be kept in it: it holds {}", base::utf8_from_path(path),
                                      bad->text, bad->reason));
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
  const fs::path file = content::platform::follow_links(path);
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(file, ec);
  if (ec || st.type() != fs::file_type::regular) {
    return tl::unexpected(fmt::format("{}: not a regular file: nothing is saved over it", base::utf8_from_path(path)));
  }
  // Every backup stays: the first free name is taken. The lock on content.cfg keeps other runs of ours away
  // between the look and the rename.
  for (size_t n = 1; n <= MAX_BACKUPS; ++n) {
    fs::path backup = file;
    backup += n == 1 ? std::string(".bak") : fmt::format(".bak.{}", n);
    std::error_code exists_ec;
    if (fs::symlink_status(backup, exists_ec).type() != fs::file_type::not_found) continue;
    if (auto moved = base::replace_file(file, backup); !moved) {
      return tl::unexpected(fmt::format("{}: {}", base::utf8_from_path(backup), moved.error().text()));
    }
    return backup;
  }
  return tl::unexpected(fmt::format("{}: {} backups are there already: nothing is saved over it",
                                    base::utf8_from_path(path), MAX_BACKUPS));
}

}  // namespace config
