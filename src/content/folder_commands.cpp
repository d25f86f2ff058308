// Registering folders and arranging packs. Nothing here saves: a command changes the configuration in memory
// and the dispatcher saves it once, so a command that fails leaves content.cfg as the start left it.
#include "content/folder_commands.h"

#include <fmt/format.h>

#include <system_error>

#include "base/unicode.h"
#include "base/white_space.h"
#include "content/discovery.h"
#include "content/mods.h"
#include "content/packs.h"
#include "content/path_compare.h"
#include "content/report_text.h"
#include "content/status.h"

namespace content {

namespace {

// Carries out the folder and pack commands on the config::Config passed in. A typed folder goes
// through resolve_folder() first, then through the checks of the command, and the configuration is
// touched only after the last check that can fail, so an error leaves it unchanged. "add" works
// out what a folder is with packs::classify() and registers it as a pack or as a mods folder; the
// other commands are told which they deal with. Folders are compared with same_path(), pack names
// without regard to ASCII case.
constexpr std::string_view NO_INSTALL = "no install yet: corvalisk-content install <dir>";

// Returns the bare unexpected type, which converts both to CommandResult and to the result of
// resolve_folder().
tl::unexpected<std::string> fail(std::string message) { return tl::unexpected(std::move(message)); }

// content.cfg is read line by line and a pack line splits at "|": such texts would come back as something else.
std::optional<std::string> unkeepable(const std::filesystem::path& folder, bool pack) {
  // The text tested is the path_text() form of the folder. The message passes it through
  // printable() because it may hold the very line break that is being refused.
  const std::string text = path_text(folder);
  if (!(pack ? packs::breaks_pack_line(text) : packs::breaks_line(text))) return std::nullopt;
  return fmt::format("{}: content.cfg cannot hold a folder with a line break{}", printable(text),
                     pack ? " or \"|\" in a pack" : "");
}

bool listed_mods_dir(const config::Config& config, const std::filesystem::path& folder) {
  for (const auto& dir : config.mods_dirs) {
    if (same_path(dir, folder)) return true;
  }
  return false;
}

// The first pack whose name equals `name` without regard to ASCII case.
std::optional<size_t> find_pack(const config::Config& config, std::string_view name) {
  for (size_t i = 0; i < config.packs.size(); ++i) {
    if (base::ascii_iequals(config.packs[i].name, name)) return i;
  }
  return std::nullopt;
}

// Finds a pack by its folder whatever its name, so that add_folder() and pack_add() do not
// register one folder twice. The first match wins.
std::optional<size_t> pack_with_folder(const config::Config& config, const std::filesystem::path& folder) {
  for (size_t i = 0; i < config.packs.size(); ++i) {
    if (same_path(config.packs[i].folder, folder)) return i;
  }
  return std::nullopt;
}

std::string pack_message(const config::PackRef& pack) {
  return fmt::format("pack {}: {}", pack.name, path_text(pack.folder));
}

// Adding a folder that is listed already is a success with the same message and no second entry,
// so repeating "add" does no harm.
CommandResult add_mods_dir(config::Config& config, const std::filesystem::path& folder) {
  if (auto refused = unkeepable(folder, false)) return fail(*refused);
  if (!listed_mods_dir(config, folder)) config.mods_dirs.push_back(folder);
  return fmt::format("mods_dir: {}", path_text(folder));
}

}  // namespace

tl::expected<std::filesystem::path, std::string> resolve_folder(std::string_view text) {
  std::filesystem::path folder(text);
  if (!folder.is_absolute()) {
    std::error_code ec;
    // The error_code form reports a working folder that cannot be read, such as one deleted
    // meanwhile, as a message instead of an exception.
    std::filesystem::path here = std::filesystem::current_path(ec);
    if (ec) return fail(ec.message());
    // The parts are only joined, not normalised: "../x" typed in /a/b becomes /a/b/../x, and that
    // is the text the configuration receives.
    folder = here / folder;
  }
  if (!is_folder(folder)) return fail(fmt::format("{}: not a folder", path_text(folder)));
  return folder;
}

// Uses the folder that classify() returns, not the argument, once a kind is known. When classify()
// gives none, the direct subfolders are tried, and the first one that is a mod settles it.
CommandResult add_folder(config::Config& config, const std::filesystem::path& folder) {
  std::optional<packs::FolderKind> kind = packs::classify(folder, config.install);
  if (!kind) {
    // A folder of no kind of its own is a mods folder when one of its subfolders is a mod.
    for (const auto& sub : packs::subfolders(folder)) {
      std::optional<packs::FolderKind> sub_kind = packs::classify(sub, config.install);
      if (sub_kind && sub_kind->kind == packs::Kind::Mod) return add_mods_dir(config, folder);
    }
    return fail(fmt::format("{}: neither a pack (Mods/ inside) nor a mod (init.con) nor a folder of mods",
                            path_text(folder)));
  }
  switch (kind->kind) {
    case packs::Kind::Pack: {
      // A known pack is answered as a success and keeps its name and on/off state. pack_add()
      // treats the same case as an error, because there the user asked for a new entry.
      if (std::optional<size_t> known = pack_with_folder(config, kind->folder)) {
        return pack_message(config.packs[*known]);
      }
      if (auto refused = unkeepable(kind->folder, true)) return fail(*refused);
      // The name is derived from the folder, not typed, so it goes through unique_name() instead
      // of being refused when taken. Two packs of one name would leave the second out of reach,
      // since find_pack() stops at the first match.
      config.packs.push_back(config::PackRef{.name = packs::unique_name(config, packs::default_name(kind->folder)),
                                             .folder = kind->folder,
                                             .on = true});
      return pack_message(config.packs.back());
    }
    case packs::Kind::FolderOfMods:
      return add_mods_dir(config, kind->folder);
    case packs::Kind::Mod:
      // The parent is what gets registered, so there has to be one. A bare relative name has no
      // parent path, and the root is its own parent: the parent of "/" is "/".
      if (!kind->folder.has_parent_path() || kind->folder.parent_path() == kind->folder) {
        return fail("a mod with no folder above");
      }
      return add_mods_dir(config, kind->folder.parent_path());
  }
  // Reached only if the kind holds a value outside the enumerators handled above.
  return fail("unknown kind of folder");
}

CommandResult install_command(config::Config& config, std::string_view dir) {
  auto folder = resolve_folder(dir);
  if (!folder) return fail(folder.error());
  if (!discovery::is_install(*folder)) return fail(fmt::format("{}: no Mods/bf1942/init.con", path_text(*folder)));
  if (auto refused = unkeepable(*folder, false)) return fail(*refused);
  // The last step, after every check, so a refused folder leaves the earlier install in place. It
  // replaces that install; there is only one.
  config.install = *folder;
  return std::string();
}

CommandResult add_command(config::Config& config, std::string_view dir) {
  auto folder = resolve_folder(dir);
  if (!folder) return fail(folder.error());
  return add_folder(config, *folder);
}

CommandResult mods_dir_add(config::Config& config, std::string_view dir) {
  auto folder = resolve_folder(dir);
  if (!folder) return fail(folder.error());
  if (auto refused = unkeepable(*folder, false)) return fail(*refused);
  if (!listed_mods_dir(config, *folder)) config.mods_dirs.push_back(*folder);
  return std::string();
}

CommandResult mods_dir_rm(config::Config& config, std::string_view dir) {
  const std::filesystem::path typed(dir);
  auto resolved = resolve_folder(dir);
  const size_t before = config.mods_dirs.size();
  std::erase_if(config.mods_dirs, [&](const std::filesystem::path& entry) {
    // The text is compared both as typed and as resolved. resolve_folder() fails for a folder that
    // no longer exists, and the typed form still lets such an entry be removed.
    return same_path(entry, typed) || (resolved && same_path(entry, *resolved));
  });
  // erase_if() drops every matching entry; an unchanged size means that none matched.
  if (config.mods_dirs.size() == before) return fail(fmt::format("{}: not a mods_dir", dir));
  return std::string();
}

CommandResult pack_add(config::Config& config, std::string_view dir, std::optional<std::string_view> name) {
  auto folder = resolve_folder(dir);
  if (!folder) return fail(folder.error());
  if (!con::resolve_path_nocase(*folder, "Mods")) {
    return fail(fmt::format("{}: not a pack (no Mods/ inside)", path_text(*folder)));
  }
  // A folder registered under another name is one pack, not two that would lie over each other.
  if (std::optional<size_t> known = pack_with_folder(config, *folder)) return fail(pack_message(config.packs[*known]));
  std::string pack_name = name ? std::string(*name) : packs::default_name(*folder);
  // A taken name is refused here even when it came from default_name(), and case does not make it
  // different: "Maps" clashes with "maps".
  if (find_pack(config, pack_name)) return fail(fmt::format("a pack named {} is there already", pack_name));
  if (auto refused = unkeepable(*folder, true)) return fail(*refused);
  // The name is refused, not trimmed, so what is stored is exactly what was typed. A default name
  // passes the same test.
  if (packs::breaks_pack_line(pack_name) || pack_name != base::trim_white_space(pack_name) || pack_name.empty()) {
    return fail(fmt::format("{}: a pack name cannot be empty, hold a line break or \"|\", or begin or end with "
                            "white space",
                            printable(pack_name)));
  }
  config.packs.push_back(config::PackRef{.name = pack_name, .folder = *folder, .on = true});
  return fmt::format("{}: {}", pack_name, path_text(*folder));
}

CommandResult pack_change(config::Config& config, std::string_view verb, std::string_view name,
                          const std::vector<std::filesystem::path>& content_dirs) {
  std::optional<size_t> index = find_pack(config, name);
  if (!index) return fail(fmt::format("no pack {}", name));
  if (verb == "on" || verb == "off") {
    config.packs[*index].on = verb == "on";
  } else if (verb == "rm") {
    // Only removal is refused for such a pack; turning it on or off and moving it work as for the
    // others.
    if (packs::in_content_folder(config.packs[*index].folder, content_dirs)) {
      return fail(fmt::format("{} is in a content folder: it comes back at the next start; turn it off (pack off {}) "
                              "or delete its folder",
                              name, name));
    }
    config.packs.erase(config.packs.begin() + static_cast<std::ptrdiff_t>(*index));
  } else if (verb == "up") {
    packs::move_up(config.packs, *index);
  } else if (verb == "down") {
    packs::move_down(config.packs, *index);
  }
  return std::string();
}

CommandResult missing_command(const config::Config& config) {
  // Must come before the call below, which dereferences the optional install.
  if (!config.install) return fail(std::string(NO_INSTALL));
  return missing_text(mods::missing(mods::list(config, *config.install)));
}

}  // namespace content
