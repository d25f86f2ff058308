// The demo game: each subsystem's writer adds its part of the game folder here, in the order a real install
// would have them.
#include "gamemaker/demo_game.h"

#include <system_error>

#include "gamemaker/level_ground.h"
#include "gamemaker/level_world.h"
#include "gamemaker/scripts_writer.h"
#include "gamemaker/server_settings.h"

namespace gamemaker {

base::IoResult<void> make_demo_game(const std::filesystem::path& root) {
  std::error_code ec;
  std::filesystem::create_directories(root, ec);
  if (ec) return tl::unexpected(base::os_error(ec.value()));
  if (auto settings = write_server_settings(root, "bf1942", DEMO_SERVER_SETTINGS); !settings) return settings;
  std::vector<ScriptFile> base_scripts = base_mod_scripts(ObjectScriptCounts{});
  add_level_world(base_scripts, DEMO_LEVEL, DEMO_LEVEL_TERRAIN);
  if (auto scripts = write_demo_scripts(root, base_scripts); !scripts) return scripts;
  std::filesystem::path level = root / "Mods" / std::string(BASE_MOD) / "Archives" / "bf1942" / "levels" /
                                std::string(DEMO_LEVEL);
  if (auto ground = write_level_ground(level, DEMO_LEVEL_TERRAIN); !ground) return ground;
  return {};
}

}  // namespace gamemaker
