// Server settings scripts for synthetic game folders. Line ends are carriage return and line feed, as in the
// game's own files.
#include "gamemaker/server_settings.h"

#include <system_error>

#include "base/platform.h"
#include "base/files.h"

namespace gamemaker {

// Supplies a ready-made settings script and a writer that puts a given text into a mod's settings
// folder. The writer neither checks the text nor falls back to this constant, so callers pass the
// script they want.
const std::string_view DEMO_SERVER_SETTINGS =
    "rem Server settings of the demo game\r\n"
    "game.serverName \"Corvalisk Demo\"\r\n"
    "game.serverPort 14567\r\n"
    "game.serverMaxPlayers 32\r\n"
    "game.serverGameTime 0\r\n"
    "game.serverMaxRounds 3\r\n"
    "game.serverGameStartDelay 10\r\n"
    "game.serverSoldierFriendlyFire 100\r\n"
    "game.serverVehicleFriendlyFire 100\r\n"
    "game.serverSoldierFriendlyFireOnSplash 100\r\n"
    "game.serverVehicleFriendlyFireOnSplash 100\r\n"
    "game.serverKickback 0\r\n"
    "game.serverKickbackOnSplash 0\r\n"
    "game.serverAllowNoseCam 1\r\n";

base::IoResult<void> write_server_settings(const std::filesystem::path& root, std::string_view mod,
                                           std::string_view text) {
  std::filesystem::path file = root / "Mods" / base::path_from_utf8(mod) / "Settings" / "ServerSettings.con";
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  // The error code decides, not the returned bool: create_directories also returns false when the
  // folders already exist, which is no failure here.
  if (ec) return tl::unexpected(base::os_error(ec.value()));
  // Line ends are not converted on this copy, so `text` must already carry its own "\r\n".
  return base::write_file_atomic(file, base::Bytes(text.begin(), text.end()));
}

}  // namespace gamemaker
