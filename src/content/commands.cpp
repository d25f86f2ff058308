// The command line: start-up (config path, load, install discovery, content-folder scan and its save), the
// dispatch on the command words, the changed-configuration tail and the single error exit. Every command
// changes the configuration in memory only, so a command that fails leaves the file as start-up left it.
#include "content/content.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <system_error>

#include <fmt/format.h>

#include "base/platform.h"
#include "base/unicode.h"
#include "con-game/mod_dirs.h"
#include "content/config.h"
#include "content/graphics.h"
#include "content/next_layer.h"
#include "content/output.h"
#include "content/path_compare.h"
#include "content/platform.h"

namespace content {

namespace fs = std::filesystem;

namespace {

using Outcome = tl::expected<void, std::string>;
using Words = std::vector<std::string>;

tl::unexpected<std::string> fail(std::string message) { return tl::unexpected(std::move(message)); }

// The state of one run; dropped at its end.
struct Run {
  fs::path config_path;
  std::optional<base::FileLock> lock;  // held from reading content.cfg to the end of the run
  std::string lock_error;              // why there is no lock: saving is refused then
  config::Config config;
  bool backup_pending = false;      // the file could not be read: keep it before the first save over it
  std::string unreadable_reason;
  bool install_found_now = false;   // discovery supplied the install in this run
  bool saved = false;               // content.cfg was written in this run
  std::vector<fs::path> content_dirs;
};

Outcome save(Run& run) {
  // Without the lock another run could save between our read and our save, and one of the two changes would
  // be lost.
  if (!run.lock) return fail(run.lock_error);
  if (run.backup_pending) {
    auto kept = config::keep_backup(run.config_path);
    if (!kept) return fail(kept.error());
    print_error_line(fmt::format("{}: could not be read ({}); kept as {}", path_text(run.config_path),
                                 run.unreadable_reason, kept->string()));
    run.backup_pending = false;
  }
  if (auto saved = config::save(run.config, run.config_path); !saved) return fail(saved.error());
  run.saved = true;
  return {};
}

// The changed-configuration tail: save, then the status report.
Outcome changed(Run& run) {
  if (auto saved = save(run); !saved) return saved;
  status(run.config, run.config_path);
  return {};
}

const char* const NO_INSTALL = "no install yet: corvalisk-content install <dir>";

// The words that end up written into content.cfg: folders of install, add, mods-dir add and pack add, and a
// pack's name. What the file cannot keep as it is (see config::unkeepable) is refused before anything is read
// or saved; the folders are checked again once they are made absolute.
Outcome check_written_words(const Words& w) {
  std::vector<std::string_view> written;
  if (w.size() == 2 && (w[0] == "install" || w[0] == "add")) written.push_back(w[1]);
  if (w.size() == 3 && w[0] == "mods-dir" && w[1] == "add") written.push_back(w[2]);
  if (w.size() >= 3 && w[0] == "pack" && w[1] == "add") {
    written.push_back(w[2]);
    if (w.size() >= 4) written.push_back(w[3]);
  }
  for (std::string_view word : written) {
    if (auto reason = config::unkeepable(word)) return fail(config::refused_word(word, *reason));
  }
  // An empty name would be written as a pack line that the reader drops.
  if (w.size() >= 4 && w[0] == "pack" && w[1] == "add" && w[3].empty()) return fail("a pack name may not be empty");
  return {};
}

// resolve_folder, and the absolute folder must be one content.cfg can keep (the working folder is part of it).
tl::expected<fs::path, std::string> keepable_folder(std::string_view arg) {
  auto dir = resolve_folder(arg);
  if (!dir) return dir;
  const std::string text = base::utf8_from_path(*dir);
  if (auto reason = config::unkeepable(text)) return fail(config::refused_word(text, *reason));
  return dir;
}

Outcome cmd_list(Run& run) {
  status(run.config, run.config_path);
  if (run.install_found_now) {
    print_line("");
    // The start-up scan may have saved it already, with what it found.
    if (run.saved) {
      print_line(fmt::format("(the install was found and saved in {})", path_text(run.config_path)));
    } else {
      print_line("(the install was found, not saved: corvalisk saves it when it starts, or corvalisk-content "
                 "install <dir>)");
    }
  }
  return {};
}

Outcome cmd_missing(Run& run) {
  if (!run.config.install) return fail(NO_INSTALL);
  const std::string indent(26, ' ');
  for (const catalog::Entry* e : missing_entries(run.config, *run.config.install)) {
    print_line(fmt::format("{:<14} {:<10} {}", e->id, e->kind, e->name));
    for (const std::string& link : e->links) print_line(indent + link);
    if (!e->note.empty()) print_line(indent + e->note);
    print_line(fmt::format("{}({})", indent, e->license));
  }
  return {};
}

Outcome cmd_install(Run& run, std::string_view arg) {
  auto dir = keepable_folder(arg);
  if (!dir) return fail(dir.error());
  if (!con::resolve_path_nocase(*dir, "Mods/bf1942/init.con")) {
    return fail(fmt::format("{}: no Mods/bf1942/init.con", path_text(*dir)));
  }
  run.config.install = *dir;
  return changed(run);
}

Outcome cmd_add(Run& run, std::string_view arg) {
  auto dir = keepable_folder(arg);
  if (!dir) return fail(dir.error());
  auto message = add_folder(run.config, *dir);
  if (!message) return fail(message.error());
  print_line(*message);
  return changed(run);
}

Outcome cmd_graphics(Run& run, std::string_view word) {
  auto edition = graphics::parse_edition(word);
  if (!edition) return fail(fmt::format("{}: original or enhanced", word));
  run.config.edition = *edition;
  return changed(run);
}

Outcome cmd_set(Run& run, std::string_view key, std::string_view value) {
  if (auto set = graphics::parse(run.config.graphics, key, value); !set) return fail(set.error());
  return changed(run);
}

Outcome cmd_mods_dir_add(Run& run, std::string_view arg) {
  auto dir = keepable_folder(arg);
  if (!dir) return fail(dir.error());
  auto& dirs = run.config.mods_dirs;
  bool listed = std::any_of(dirs.begin(), dirs.end(), [&](const fs::path& d) { return same_path(d, *dir); });
  if (!listed) dirs.push_back(*dir);
  return changed(run);
}

Outcome cmd_mods_dir_rm(Run& run, std::string_view arg) {
  auto& dirs = run.config.mods_dirs;
  fs::path typed = base::path_from_utf8(arg);
  auto resolved = resolve_folder(arg);
  size_t before = dirs.size();
  std::erase_if(dirs, [&](const fs::path& d) { return same_path(d, typed) || (resolved && same_path(d, *resolved)); });
  if (dirs.size() == before) return fail(fmt::format("{}: not a mods_dir", arg));
  return changed(run);
}

Outcome cmd_pack_add(Run& run, std::string_view arg, const std::string* given_name) {
  auto dir = keepable_folder(arg);
  if (!dir) return fail(dir.error());
  if (!con::resolve_path_nocase(*dir, "Mods")) return fail(fmt::format("{}: not a pack (no Mods/ inside)", path_text(*dir)));
  // A folder registered under another name stays one pack: two would lie over each other.
  for (const config::PackRef& p : run.config.packs) {
    if (same_path(p.folder, *dir)) return fail(fmt::format("pack {}: {}", p.name, path_text(*dir)));
  }
  std::string name = given_name ? *given_name : default_pack_name(*dir);
  for (const config::PackRef& p : run.config.packs) {
    if (base::ascii_iequals(p.name, name)) return fail(fmt::format("a pack named {} is there already", name));
  }
  print_line(fmt::format("{}: {}", name, path_text(*dir)));
  run.config.packs.push_back(config::PackRef{.name = name, .folder = *dir, .on = true});
  return changed(run);
}

Outcome cmd_pack(Run& run, std::string_view verb, std::string_view name) {
  auto& packs = run.config.packs;
  auto it = std::find_if(packs.begin(), packs.end(),
                         [&](const config::PackRef& p) { return base::ascii_iequals(p.name, name); });
  if (it == packs.end()) return fail(fmt::format("no pack {}", name));
  size_t i = static_cast<size_t>(it - packs.begin());
  if (verb == "on") {
    it->on = true;
  } else if (verb == "off") {
    it->on = false;
  } else if (verb == "rm") {
    if (in_content_folder(it->folder, run.content_dirs)) {
      return fail(fmt::format(
          "{} is in a content folder: it comes back at the next start; turn it off (pack off {}) or delete its folder",
          name, name));
    }
    packs.erase(it);
  } else if (verb == "up") {
    if (i > 0) std::swap(packs[i - 1], packs[i]);
  } else if (i + 1 < packs.size()) {  // down
    std::swap(packs[i], packs[i + 1]);
  }
  return changed(run);
}

bool is_pack_verb(std::string_view w) { return w == "on" || w == "off" || w == "rm" || w == "up" || w == "down"; }

Outcome dispatch(Run& run, const Words& w) {
  size_t n = w.size();
  if (n == 0) return cmd_list(run);
  const std::string& c = w[0];
  if (n == 1 && c == "list") return cmd_list(run);
  if (n == 1 && c == "missing") return cmd_missing(run);
  if (n == 1 && c == "verify") {
    if (!run.config.install) return fail(NO_INSTALL);
    verify(*run.config.install);
    return {};
  }
  if (n == 2 && c == "install") return cmd_install(run, w[1]);
  if (n == 2 && c == "add") return cmd_add(run, w[1]);
  if (n == 2 && c == "graphics") return cmd_graphics(run, w[1]);
  if (n == 3 && c == "set") return cmd_set(run, w[1], w[2]);
  if (n == 3 && c == "mods-dir" && w[1] == "add") return cmd_mods_dir_add(run, w[2]);
  if (n == 3 && c == "mods-dir" && w[1] == "rm") return cmd_mods_dir_rm(run, w[2]);
  if (n >= 3 && c == "pack" && w[1] == "add") return cmd_pack_add(run, w[2], n >= 4 ? &w[3] : nullptr);
  if (n == 3 && c == "pack" && is_pack_verb(w[1])) return cmd_pack(run, w[1], w[2]);
  return fail(usage());
}

// The lock beside content.cfg, taken before it is read. Its folder is made first (a save would make it anyway);
// when that or the lock fails, reading goes on and every save is refused with the reason.
void take_lock(Run& run) {
  const fs::path parent = run.config_path.parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) {
      run.lock_error = fmt::format("{}: {}", path_text(parent), base::os_error(ec.value()).text());
      return;
    }
  }
  fs::path lock_path = run.config_path;
  lock_path += ".lock";
  auto lock = base::FileLock::acquire(lock_path);
  if (!lock) {
    run.lock_error = fmt::format("{}: {}", path_text(lock_path), lock.error().text());
    return;
  }
  run.lock = std::move(*lock);
}

Outcome run_command(const Words& words) {
  std::optional<fs::path> config_path = config::path();
  if (!config_path) return fail("no config folder (HOME or APPDATA unset)");
  if (auto ok = check_written_words(words); !ok) return ok;

  Run run{.config_path = *config_path};
  take_lock(run);
  config::Loaded loaded = config::load_file(run.config_path);
  run.config = std::move(loaded.config);
  run.backup_pending = loaded.state == config::FileState::Unreadable;
  run.unreadable_reason = std::move(loaded.reason);
  if (run.backup_pending) {
    // Said on every run, since what is shown is not what the file holds.
    print_error_line(fmt::format("corvalisk-content: {}: cannot be read ({}); shown as empty until a save keeps it "
                                 "aside",
                                 path_text(run.config_path), run.unreadable_reason));
  }

  if (!run.config.install) {
    if (auto found = discover_install(run.config)) {
      // Saved as found, it would be read back as something else (or refuse the whole file).
      if (auto reason = config::unkeepable(base::utf8_from_path(*found))) {
        print_error_line(fmt::format("{}: install skipped: content.cfg cannot hold a folder with {}",
                                     path_text(*found), *reason));
      } else {
        run.config.install = *found;
        run.install_found_now = true;
      }
    }
  }
  run.content_dirs = content_dirs();
  StartScan scan = scan_content(run.config, run.content_dirs);
  for (const std::string& name : scan.packs_found) print_line(fmt::format("found pack {} (on)", name));
  for (const fs::path& dir : scan.mods_found) print_line(fmt::format("found mods in {}", path_text(dir)));
  for (const std::string& name : scan.packs_gone) print_line(fmt::format("pack {}: its folder has gone", name));
  if (!scan.packs_found.empty() || !scan.mods_found.empty() || !scan.packs_gone.empty()) {
    if (auto saved = save(run); !saved) return saved;
  }
  return dispatch(run, words);
}

constexpr const char* CONSOLE_NOTE[] = {
    "",
    "This is a command-line tool: to change what is listed, open a terminal in this folder and run, for example,",
    "  .\\corvalisk-content add <folder>      a mod or a graphics pack from any folder",
    "  .\\corvalisk-content pack off <name>   turn a pack off (on, up, down, rm)",
    "  .\\corvalisk-content verify            check the game's files",
    "Mods go in the game's Mods folder and graphics packs in a `content` folder next to corvalisk.exe;",
    "both are found on their own. To play, open corvalisk.exe.",
    "",
    "Press Enter to close.",
};

}  // namespace

const std::string& usage() {
  static const std::string text = fmt::format(
      "usage: list | missing | verify | install <dir> | add <dir> | mods-dir add|rm <dir> | pack add <dir> [name] | "
      "pack on|off|rm|up|down <name> | graphics original|enhanced | set <key> <v|-> (keys: {})",
      graphics::key_list());
  return text;
}

tl::expected<fs::path, std::string> resolve_folder(std::string_view text) {
  fs::path p = base::path_from_utf8(text);
  if (p.is_relative()) {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec) return fail(base::os_error(ec.value()).text());
    p = cwd / p;
  }
  std::error_code ec;
  if (!fs::is_directory(fs::status(p, ec))) return fail(fmt::format("{}: not a folder", path_text(p)));
  return p;
}

int main(const Words& args) { return main(args, platform::owns_console()); }

int main(const Words& args, bool owns_console) {
  Outcome outcome = run_command(args);
  if (!outcome) print_error_line(fmt::format("corvalisk-content: {}", outcome.error()));
  if (owns_console) {
    for (const char* line : CONSOLE_NOTE) print_line(line);
    std::fflush(stdout);
    std::string ignored;
    std::getline(std::cin, ignored);
  }
  // Output that did not arrive (a full disk, a closed pipe) is a failure like any other.
  if (auto written = finish_output(); !written) {
    print_error_line(fmt::format("corvalisk-content: standard output: {}", written.error()));
    return 1;
  }
  return outcome ? 0 : 1;
}

}  // namespace content
