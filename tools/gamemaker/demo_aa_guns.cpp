// The AA guns' spawner and placements, in their own conquest script run at the end of Conquest.con; each placed
// spawner holds its side's gun ("object.team").
#include "gamemaker/demo_aa_guns.h"

#include <string>

#include <fmt/format.h>

#include "gamemaker/rfa_writer.h"

namespace gamemaker {
namespace {

std::string aa_spawns(const DemoTerrain& terrain) {
  // The middle coordinate is looked up in the terrain at the same x and z, so a gun that is moved
  // stays on the ground.
  const auto placed = [&](double x, double z, double yaw, std::string_view name, int team) {
    return fmt::format(
        "Object.create Demo_AA_Guns\r\nObject.absolutePosition {0}/{1:.2f}/{2}\r\nObject.rotation {3}/0/0\r\n"
        "Object.setOSId 1\r\nObject.setName {4}\r\nobject.team {5}\r\n",
        x, demo_height_m(terrain, x, z), z, yaw, name, team);
  };
  // The template text has to come first, since the placements appended below create objects from
  // it. Both sides get the same gun.
  std::string s = fmt::format(
      "rem *** a fixed anti-aircraft gun by each base flag ***\r\n"
      "ObjectTemplate.create ObjectSpawner Demo_AA_Guns\r\n"
      "ObjectTemplate.setObjectTemplate 1 {0}\r\n"
      "ObjectTemplate.setObjectTemplate 2 {0}\r\n"
      "ObjectTemplate.minSpawnDelay 30\r\n"
      "ObjectTemplate.maxSpawnDelay 40\r\n"
      "ObjectTemplate.spawnDelayAtStart 0\r\n"
      "\r\n",
      DEMO_AA_GUN);
  s += placed(DEMO_AA_GUN_1_X_M, DEMO_AA_GUN_1_Z_M, 45, "Base1_AA_Gun", 1);
  // The second gun mirrors the first through (1000, 1000): 222 + 1778 and 176 + 1824 are both
  // 2000, and -135 is 45 turned by 180.
  s += placed(DEMO_AA_GUN_2_X_M, DEMO_AA_GUN_2_Z_M, -135, "Base2_AA_Gun", 2);
  return s;
}

}  // namespace

void add_demo_aa_guns(ModLayout& base, std::string_view level, const DemoTerrain& terrain) {
  const RfaOptions fast{.compression = RfaCompression::Lzo1x1};
  const std::string dir = fmt::format("bf1942/levels/{}", level);
  auto& files = archive_in(base, fmt::format("bf1942/levels/{}.rfa", level), fast).files;
  files.push_back(text_file(dir + "/Conquest/AAGunSpawns.con", aa_spawns(terrain)));
  // The run line names the script relative to the level folder and without ".con", so it must
  // change together with the file name above.
  append_lines(file_in(files, dir + "/Conquest.con"), "run Conquest/AAGunSpawns\r\n");
}

}  // namespace gamemaker
