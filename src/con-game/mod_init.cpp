// The mod init chain: the init.con handler, the one-file loader that serves it, and the opening of a mod into
// one Vfs. The interpreter over ModInitHandler is instantiated here and nowhere else.
#include "con-game/mod_init.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/platform.h"
#include "base/files.h"
#include "con-lang/interpreter.h"

template class con::Interpreter<con::ModInitHandler>;

namespace con {

namespace {

ModError mod_error(ModErrorKind kind, std::string message) {
  return ModError{.kind = kind, .message = std::move(message)};
}

}  // namespace

std::string_view name(ModErrorKind kind) {
  switch (kind) {
    case ModErrorKind::NoMod: return "NoMod";
    case ModErrorKind::NoInitCon: return "NoInitCon";
    case ModErrorKind::InitConUnreadable: return "InitConUnreadable";
    case ModErrorKind::ModPathNotFound: return "ModPathNotFound";
    case ModErrorKind::MountFailed: return "MountFailed";
  }
  return "?";
}

HandlerResult ModInitHandler::handle(Command command) {
  if (command.object != "game" || command.args.empty()) return Done{};
  std::string_view method = command.method;
  if (method.starts_with("set")) method.remove_prefix(3);
  std::string& value = command.args[0];
  if (method == "addmodpath") {
    // Deduplicated as the list grows, so a chain that runs itself names each path once.
    if (std::find(mod_paths.begin(), mod_paths.end(), value) != mod_paths.end()) return Done{};
    if (mod_paths.size() >= MAX_MOD_PATHS) {
      ++mod_paths_cut;
      return Done{};
    }
    mod_paths.push_back(std::move(value));
  } else if (method == "customgamename") {
    custom_game_name = std::move(value);
  } else if (method == "customgameversion") {
    custom_game_version = std::move(value);
  } else if (method == "customgameurl") {
    custom_game_url = std::move(value);
  } else if (method == "customgameinfo") {
    custom_game_info = std::move(value);
  }
  return Done{};
}

std::optional<std::vector<uint8_t>> InitConSource::load(std::string_view path) {
  if (path != "init.con") return std::nullopt;
  return bytes_;
}

ModResult<ModInit> run_mod_init(const std::filesystem::path& mod_folder) {
  std::optional<std::filesystem::path> init = find_child_nocase(mod_folder, "init.con");
  if (!init) return tl::unexpected(mod_error(ModErrorKind::NoInitCon, "mod has no init.con"));
  base::IoResult<base::Bytes> bytes = base::read_file(*init);
  if (!bytes) return tl::unexpected(mod_error(ModErrorKind::InitConUnreadable, bytes.error().text()));
  InitConSource source(std::move(*bytes));
  Interpreter<ModInitHandler> interpreter(ModInitHandler{}, source, Limits{.budget_bytes = MOD_INIT_BUDGET_BYTES});
  interpreter.run_file("init.con");
  // The chain's diagnostics go with the interpreter: nothing reads them.
  return std::move(interpreter.handler());
}

ModResult<OpenMod> open_mod(const std::filesystem::path& game_dir, std::string_view mod_name, const base::EnvLookup& env) {
  // The environment's folders are listed once for the whole chain.
  const std::vector<std::filesystem::path> mods_folders = mods_dirs(env);
  std::optional<std::filesystem::path> mod_dir =
      resolve_mod_dir(game_dir, mods_folders, fmt::format("Mods/{}", mod_name));
  if (!mod_dir) return tl::unexpected(mod_error(ModErrorKind::NoMod, fmt::format("no mod {}", mod_name)));
  ModResult<ModInit> init = run_mod_init(*mod_dir);
  if (!init) return tl::unexpected(std::move(init.error()));

  OpenMod opened{.mod_paths = std::move(init->mod_paths), .vfs = {}};
  const std::vector<std::filesystem::path> packs = hd_dir(env);
  // A chain may name one folder twice (an init.con that runs itself names its paths once per run); mounting it
  // again would let its patch archives override the folders named between the two, so it is mounted once.
  std::vector<std::filesystem::path> mounted;
  for (const std::string& mod_path : opened.mod_paths) {
    std::optional<std::filesystem::path> folder = resolve_mod_dir(game_dir, mods_folders, mod_path);
    if (!folder) {
      return tl::unexpected(mod_error(ModErrorKind::ModPathNotFound,
                                      fmt::format("mod path {} not found under {}", mod_path, base::utf8_from_path(game_dir))));
    }
    if (std::find(mounted.begin(), mounted.end(), *folder) != mounted.end()) continue;
    std::vector<std::filesystem::path> overlays;
    for (const auto& pack : packs) {
      if (auto overlay = resolve_path_nocase(pack, mod_path)) overlays.push_back(std::move(*overlay));
    }
    if (auto done = vfs::mount(opened.vfs, *folder, overlays); !done) {
      return tl::unexpected(mod_error(ModErrorKind::MountFailed, fmt::format("{}: {}", mod_path, done.error().text())));
    }
    mounted.push_back(std::move(*folder));
  }
  return opened;
}

}  // namespace con
