// The supply tent's and the kit's scripts, in the untidy way of real mods: CRLF, mixed case, a depot whose health
// line lacks nothing, a spawner of a plain bundle and a kit naming its parts.
#include "gamemaker/demo_supplies.h"

#include <string>
#include <utility>

#include <fmt/format.h>

namespace gamemaker {
namespace {

// The tent heals 2 hit points a second to everybody within 6 m, from a pool of 100 that regrows half a point a
// second.
std::string tent_objects() {
  return fmt::format(
      "rem *** {0}: a bundle with its depot ***\r\n"
      "ObjectTemplate.create Bundle {0}\r\n"
      "ObjectTemplate.addTemplate {0}_Canvas\r\n"
      "ObjectTemplate.addTemplate {0}_Depot\r\n"
      "ObjectTemplate.setPosition 0/0/{1}\r\n"
      "ObjectTemplate.create SimpleObject {0}_Canvas\r\n"
      "ObjectTemplate.create SupplyDepot {0}_Depot\r\n"
      "ObjectTemplate.radius 6\r\n"
      "ObjectTemplate.setHealth 100 2 0.5\r\n"
      "ObjectTemplate.workOnSoldiers 1\r\n"
      "ObjectTemplate.workOnVehicles 0\r\n"
      "\r\n"
      "ObjectTemplate.create ObjectSpawner {0}_Spawner\r\n"
      "ObjectTemplate.setObjectTemplate 1 {0}\r\n"
      "ObjectTemplate.setObjectTemplate 2 {0}\r\n"
      "ObjectTemplate.team 1\r\n",
      DEMO_SUPPLY_TENT, DEMO_SUPPLY_DEPOT_Z_M);
}

// The assault kit of side 1 (the conquest script deals it as the side's first kit): a sub-machine gun and a pack
// whose harness takes some of the sting out of a fall and whose burst, fired crouching, throws its wearer up.
std::string kit_objects() {
  return fmt::format(
      "rem *** kits ***\r\n"
      "ObjectTemplate.create Kit {0}\r\n"
      "ObjectTemplate.addTemplate MP40\r\n"
      "ObjectTemplate.addTemplate {1}\r\n"
      "ObjectTemplate.create ActiveKitPart {1}\r\n"
      "ObjectTemplate.setTrigger c_PIAltFire\r\n"
      "ObjectTemplate.setActivater c_PIAction\r\n"
      "ObjectTemplate.addToPossitiveMask c_asmIsCrouching\r\n"
      "ObjectTemplate.setActiveAcceleration 0/150/3\r\n"
      "ObjectTemplate.setPassiveAcceleration 0/10/0\r\n"
      "ObjectTemplate.burstFrequency 5\r\n"
      "ObjectTemplate.activeHeatIncrement 3\r\n"
      "ObjectTemplate.coolingFactor 6\r\n"
      "ObjectTemplate.damping {2}\r\n",
      DEMO_KIT, DEMO_KIT_PART, DEMO_KIT_DAMPING);
}

}  // namespace

void add_demo_supplies(ModLayout& base, std::string_view level, const DemoTerrain& terrain) {
  const RfaOptions fast{.compression = RfaCompression::Lzo1x1};
  auto& objects = archive_in(base, "objects.rfa", fast).files;
  objects.push_back(text_file("objects/buildings/Supply_Tent/Objects.con", tent_objects()));
  objects.push_back(text_file("objects/Kits/Kits.con", kit_objects()));

  const std::string dir = fmt::format("bf1942/levels/{}", level);
  auto& files = archive_in(base, fmt::format("bf1942/levels/{}.rfa", level), fast).files;
  files.push_back(text_file(dir + "/Conquest/Supplies.con",
                         fmt::format("rem the village's supply tent\r\n"
                                     "Object.create {0}_Spawner\r\n"
                                     "Object.absolutePosition {1}/{2:.2f}/{3}\r\n"
                                     "Object.setName Village_Supplies\r\n",
                                     DEMO_SUPPLY_TENT, DEMO_SUPPLY_X_M,
                                     demo_height_m(terrain, DEMO_SUPPLY_X_M, DEMO_SUPPLY_Z_M), DEMO_SUPPLY_Z_M)));
  append_lines(file_in(files, dir + "/Conquest.con"), "run Conquest/Supplies\r\n");
}

}  // namespace gamemaker
