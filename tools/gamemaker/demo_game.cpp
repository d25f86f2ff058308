// The demo game: each subsystem's writer adds its part of the game folder here, in the order a real install
// would have them.
#include "gamemaker/demo_game.h"

#include <system_error>

#include "gamemaker/scripts_writer.h"
#include "gamemaker/server_settings.h"

namespace gamemaker {

base::IoResult<void> make_demo_game(const std::filesystem::path& root) {
  std::error_code ec;
  std::filesystem::create_directories(root, ec);
  if (ec) return tl::unexpected(base::os_error(ec.value()));
  if (auto settings = write_server_settings(root, "bf1942", DEMO_SERVER_SETTINGS); !settings) return settings;
  if (auto scripts = write_demo_scripts(root, ObjectScriptCounts{}); !scripts) return scripts;
  return {};
}

}  // namespace gamemaker
