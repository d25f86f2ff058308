// The match scripts. The airfield spawn point has its own spawn group of side 1, which never changes side; it is
// usable while the plane beside it has a free seat within a bot's 15 m. Capture the flag and team deathmatch run
// conquest's spawn points and kits (not its control points or tickets), so that both sides' bots have bases.
#include "gamemaker/demo_match.h"

#include <string>

#include <fmt/format.h>

namespace gamemaker {
namespace {

std::string airfield_spawn(std::string_view level, const DemoTerrain& terrain) {
  return fmt::format(
      "rem *** a spawn point beside base 1's plane that seats a bot in it ***\r\n"
      "ObjectTemplate.create SpawnPoint {0}_Sp_Airfield\r\n"
      "ObjectTemplate.setGroup {1}\r\n"
      "ObjectTemplate.setAIEnterOnSpawn 1\r\n"
      "SpawnPointManager.group {1}\r\n"
      "SpawnPointManager.groupTeam 1\r\n"
      "SpawnPointManager.groupEnableToChangeTeam 0\r\n"
      "Object.create {0}_Sp_Airfield\r\n"
      "Object.absolutePosition {2}/{3:.2f}/{4}\r\n"
      "game.setTicketLostPerMin 1 {5}\r\n"
      "game.setTicketLostPerMin 2 {5}\r\n",
      level, DEMO_GROUP_AIRFIELD, DEMO_AIRFIELD_SPAWN_X_M,
      demo_height_m(terrain, DEMO_AIRFIELD_SPAWN_X_M, DEMO_AIRFIELD_SPAWN_Z_M) + 0.5, DEMO_AIRFIELD_SPAWN_Z_M,
      DEMO_TICKET_LOSS_PER_MIN);
}

}  // namespace

void add_demo_match(ModLayout& base, std::string_view level, const DemoTerrain& terrain) {
  const RfaOptions fast{.compression = RfaCompression::Lzo1x1};
  const std::string dir = fmt::format("bf1942/levels/{}", level);
  auto& files = archive_in(base, fmt::format("bf1942/levels/{}.rfa", level), fast).files;
  files.push_back(text_file(dir + "/Conquest/Airfield.con", airfield_spawn(level, terrain)));
  append_lines(file_in(files, dir + "/Conquest.con"), "if v_arg1 == host\r\n  run Conquest/Airfield\r\nendif\r\n");
  const std::string_view base_spawns = "if v_arg1 == host\r\n  run Conquest/SpawnPoints\r\nendif\r\n";
  append_lines(file_in(files, dir + "/GameTypes/CTF.con"), base_spawns);
  files.push_back(text_file(dir + "/GameTypes/TDM.con",
                            "rem team deathmatch: the bases' spawn points and the kits, no control points\r\n" +
                                std::string(base_spawns)));
}

}  // namespace gamemaker
