// The base spawners of the squads' rides, written as the level's other spawners are: CRLF, "rem" lines, a
// template per spawner and a placement with its object spawner id and side. The cars are the range's armoured car,
// whose three seats are its own (the jeep's passenger rides a child object, so a squad cannot share one jeep).
#include "gamemaker/level_squad_rides.h"

#include <string>

#include <fmt/format.h>

#include "gamemaker/level_transports.h"

namespace gamemaker {

namespace {

constexpr std::string_view RIDE_SPAWNERS =
    "rem *** the squads' rides at the bases ***\r\n"
    "ObjectTemplate.create ObjectSpawner Demo_Cars_Base1\r\n"
    "ObjectTemplate.setObjectTemplate 1 Puma\r\n"
    "ObjectTemplate.setObjectTemplate 2 Puma\r\n"
    "ObjectTemplate.spawnDelay 20\r\n"
    "ObjectTemplate.team 1\r\n"
    "ObjectTemplate.create ObjectSpawner Demo_Cars_Base2\r\n"
    "ObjectTemplate.setObjectTemplate 1 Puma\r\n"
    "ObjectTemplate.setObjectTemplate 2 Puma\r\n"
    "ObjectTemplate.spawnDelay 20\r\n"
    "ObjectTemplate.team 2\r\n"
    "\r\n";

std::string ride_spawners(const DemoTerrain& terrain) {
  const auto placed = [&](std::string_view name, double x, double z, double yaw, int team, std::string_view tag) {
    return fmt::format(
        "Object.create {0}\r\nObject.absolutePosition {1}/{2:.2f}/{3}\r\nObject.rotation {4}/0/0\r\n"
        "Object.setOSId {5}\r\nObject.setName {6}\r\nobject.team {5}\r\n",
        name, x, demo_height_m(terrain, x, z), z, yaw, team, tag);
  };
  std::string s(RIDE_SPAWNERS);
  s += placed("Demo_Cars_Base1", DEMO_BASE1_CAR_X_M, DEMO_BASE1_CAR_Z_M, 45, 1, "Base1_Cars");
  s += placed("Demo_Cars_Base2", DEMO_BASE2_CAR_X_M, DEMO_BASE2_CAR_Z_M, -135, 2, "Base2_Cars");
  return s;
}

}  // namespace

void add_level_squad_rides(ModLayout& base, std::string_view level, const DemoTerrain& terrain) {
  const RfaOptions fast{.compression = RfaCompression::Lzo1x1};
  const std::string dir = fmt::format("bf1942/levels/{}", level);
  auto& files = archive_in(base, fmt::format("bf1942/levels/{}.rfa", level), fast).files;
  files.push_back(text_file(dir + "/Conquest/SquadRides.con", ride_spawners(terrain)));
  append_lines(file_in(files, dir + "/Conquest.con"), "run Conquest/SquadRides\r\n");
}

}  // namespace gamemaker
