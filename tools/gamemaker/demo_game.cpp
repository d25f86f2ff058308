// The demo game: each subsystem's writer adds its part of the game folder here, in the order a real install
// would have them.
#include "gamemaker/demo_game.h"

#include <system_error>

#include "gamemaker/game_folder.h"
#include "gamemaker/level_world.h"
#include "gamemaker/scripts_writer.h"
#include "gamemaker/server_settings.h"
#include "gamemaker/vfs_demo.h"

namespace gamemaker {

base::IoResult<void> make_demo_game(const std::filesystem::path& root) {
  std::error_code ec;
  std::filesystem::create_directories(root, ec);
  if (ec) return tl::unexpected(base::os_error(ec.value()));
  if (auto settings = write_server_settings(root, "bf1942", DEMO_SERVER_SETTINGS); !settings) return settings;

  ModLayout base_mod;
  add_vfs_demo(base_mod);
  add_level_ground(base_mod, DEMO_LEVEL, DEMO_LEVEL_TERRAIN);
  if (auto written = write_mod(mod_folder(root, BASE_MOD), base_mod); !written) return written;

  std::vector<ScriptFile> base_scripts = base_mod_scripts(ObjectScriptCounts{});
  add_level_world(base_scripts, DEMO_LEVEL, DEMO_LEVEL_TERRAIN);
  return write_demo_scripts(root, base_scripts);
}

}  // namespace gamemaker
