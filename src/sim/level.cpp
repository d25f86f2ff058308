// Loading the level: mod chain, start-up scripts, world, aliases, in that order; the first failure ends it and
// whatever was built so far is dropped. Derived data waits for its first user.
#include "sim/level.h"

#include <filesystem>

#include <fmt/format.h>

#include "base/platform.h"

#include "con-game/game_loader.h"
#include "con-game/game_mode.h"
#include "con-game/mod_init.h"
#include "vfs/paths.h"
#include "world/load.h"

namespace sim {

std::string level_folder(std::string_view terrain_file) {
  size_t slash = terrain_file.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(terrain_file.substr(0, slash));
}

std::string_view name(LevelErrorKind kind) {
  switch (kind) {
    case LevelErrorKind::Mod: return "Mod";
    case LevelErrorKind::World: return "World";
  }
  return "?";
}

tl::expected<std::unique_ptr<Level>, LevelError> load_level(std::string_view game_dir, std::string_view mod,
                                                            std::string_view level, std::string_view mode) {
  return load_level(game_dir, mod, level, mode, base::process_env());
}

tl::expected<std::unique_ptr<Level>, LevelError> load_level(std::string_view game_dir, std::string_view mod,
                                                            std::string_view level, std::string_view mode,
                                                            const base::EnvLookup& env) {
  auto opened = con::open_mod(base::path_from_utf8(game_dir), mod, env);
  if (!opened) return tl::unexpected(LevelError{.kind = LevelErrorKind::Mod, .message = opened.error().text()});

  auto out = std::make_unique<Level>();
  out->vfs = std::move(opened->vfs);
  // The scripts' diagnostics go no further than this step.
  out->registry = std::move(con::load_game(out->vfs, level, mode).registry);

  auto built = world::load(out->vfs, out->registry, level);
  if (!built) {
    // Without its init.con the level is simply not there, which says more than the terrain it then lacks.
    const std::string init = fmt::format("bf1942/levels/{}/init.con", level);
    if (built.error().kind == world::LoadErrorKind::NoTerrain &&
        out->vfs.files().find(vfs::normalize_path(init)) == out->vfs.files().end()) {
      return tl::unexpected(LevelError{.kind = LevelErrorKind::World,
                                       .message = fmt::format("no level {} in mod {} ({} not found)", level, mod, init)});
    }
    return tl::unexpected(LevelError{.kind = LevelErrorKind::World, .message = built.error().text()});
  }
  out->world = std::move(*built);

  vfs::alias_level_folders(out->vfs, level_folder(out->world.terrain_file));
  out->mode = std::string(con::name(con::parse_game_mode(mode)));
  out->game_dir = std::string(game_dir);
  return out;
}

}  // namespace sim
