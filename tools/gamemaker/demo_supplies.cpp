// The supply tent's and the kit's scripts, in the untidy way of real mods: CRLF, mixed case, a depot whose health
// line lacks nothing, a spawner of a plain bundle and a kit naming its parts.
#include "gamemaker/demo_supplies.h"

#include <string>
#include <utility>

#include <fmt/format.h>

#include "gamemaker/demo_vehicles.h"
#include "gamemaker/level_house.h"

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

// Boxes as mods write them: a bundle around its depot. The ammunition box hands out rounds of three types (the
// demo's guns are all of type 0) from pools that regrow slowly; the medic box heals from a pool.
std::string box_objects() {
  return fmt::format(
      "rem *** {0} ***\r\n"
      "ObjectTemplate.create Bundle {0}\r\n"
      "ObjectTemplate.addTemplate {0}_Depot\r\n"
      "ObjectTemplate.setPosition 0/0.5/0\r\n"
      "ObjectTemplate.create SupplyDepot {0}_Depot\r\n"
      "ObjectTemplate.Radius 3\r\n"
      "ObjectTemplate.addAmmoType 0 400 10 1\r\n"
      "ObjectTemplate.addAmmoType 2 100 5 0.5\r\n"
      "ObjectTemplate.addAmmoType\t3 20 1 0.1 \r\n"
      "ObjectTemplate.setHealth 0 0 0\r\n"
      "\r\n"
      "rem *** {1} ***\r\n"
      "ObjectTemplate.create Bundle {1}\r\n"
      "ObjectTemplate.addTemplate {1}_Depot\r\n"
      "ObjectTemplate.create SupplyDepot {1}_Depot\r\n"
      "ObjectTemplate.radius 3\r\n"
      "ObjectTemplate.sethealth 300 8 2\r\n"
      "ObjectTemplate.workOnSoldiers 1\r\n",
      DEMO_AMMO_BOX, DEMO_MEDIC_BOX);
}

// A lorry that re-arms, heals and repairs around it (the depot rides behind the cab), and its spawner: it waits at
// the round start and gives the truck its own side.
std::string truck_objects() {
  std::string s = fmt::format(
      "rem *** {0}: the jeep's body with a depot on the back ***\r\n"
      "ObjectTemplate.create PlayerControlObject {0}\r\n"
      "ObjectTemplate.setNetworkableInfo VehicleInfo\r\n"
      "ObjectTemplate.geometry Jeep_m\r\n"
      "ObjectTemplate.setHasMobilePhysics 1\r\n"
      "ObjectTemplate.addTemplate {0}Seat\r\n"
      "ObjectTemplate.setPosition 0/1.2/-0.5\r\n"
      "ObjectTemplate.addTemplate {0}Entry\r\n"
      "ObjectTemplate.addTemplate {0}_Depot\r\n"
      "ObjectTemplate.setPosition 0/0.8/-2.5\r\n"
      "ObjectTemplate.hasArmor 1\r\n"
      "ObjectTemplate.hitpoints 300\r\n"
      "ObjectTemplate.maxHitpoints 300\r\n"
      "ObjectTemplate.timeToLiveAfterDeath 20\r\n"
      "ObjectTemplate.create Bundle {0}Seat\r\n"
      "ObjectTemplate.setSeatInformation \"Driver seat\" 0/1.2/-0.5\r\n"
      "ObjectTemplate.create EntryPoint {0}Entry\r\n"
      "ObjectTemplate.setEntryRadius 2.5\r\n"
      "ObjectTemplate.create SupplyDepot {0}_Depot\r\n"
      "ObjectTemplate.radius 8\r\n"
      "ObjectTemplate.addAmmoType 0 -1 10 0\r\n"
      "ObjectTemplate.addAmmoType 1 -1 5 0\r\n"
      "ObjectTemplate.setHealth 200 4 1\r\n"
      "ObjectTemplate.workOnVehicles 1\r\n"
      "ObjectTemplate.addVehicleType Willys 400 20 5\r\n"
      "ObjectTemplate.addVehicleType panzeriv 600 30 5\r\n"
      "ObjectTemplate.addVehicleType PTBoat 600 30 5\r\n"
      "ObjectTemplate.addVehicleType Spitfire 300 25 5\r\n",
      DEMO_SUPPLY_TRUCK);
  // One spawner per side: a team line on a placed spawner would make it spawn at once, so the side is the
  // template's.
  for (uint32_t team = 1; team <= 2; ++team) {
    s += fmt::format(
        "\r\n"
        "ObjectTemplate.create ObjectSpawner {0}_Spawner{1}\r\n"
        "ObjectTemplate.setObjectTemplate 1 {0}\r\n"
        "ObjectTemplate.setObjectTemplate 2 {0}\r\n"
        "ObjectTemplate.spawnDelay {2}\r\n"
        "ObjectTemplate.spawnDelayAtStart 1\r\n"
        "ObjectTemplate.teamOnVehicle 1\r\n"
        "ObjectTemplate.timeToLive 120\r\n"
        "ObjectTemplate.team {1}\r\n",
        DEMO_SUPPLY_TRUCK, team, DEMO_TRUCK_DELAY_S);
  }
  return s;
}

// A carrier with two catapults, each an object spawner that holds its plane on the deck until it is flown; the
// carrier itself comes from a spawner of its own at the round start.
std::string carrier_objects() {
  return fmt::format(
      "rem *** {0} ***\r\n"
      "ObjectTemplate.create PlayerControlObject {0}\r\n"
      "ObjectTemplate.setHasMobilePhysics 1\r\n"
      "ObjectTemplate.setVehicleCategory VCSea\r\n"
      "ObjectTemplate.addTemplate PTBoat_Hull\r\n"
      "ObjectTemplate.addTemplate {0}_Float\r\n"
      "ObjectTemplate.addTemplate {0}_Catapult1\r\n"
      "ObjectTemplate.setPosition -6/4/10\r\n"
      "ObjectTemplate.addTemplate {0}_Catapult2\r\n"
      "ObjectTemplate.setPosition 6/4/10\r\n"
      "ObjectTemplate.setRotation 10/0/0\r\n"
      "ObjectTemplate.hasArmor 1\r\n"
      "ObjectTemplate.hitpoints 5000\r\n"
      "ObjectTemplate.maxhitpoints 5000\r\n"
      "ObjectTemplate.damageFromWater 0\r\n"
      "ObjectTemplate.create FloatingBundle {0}_Float\r\n"
      "\r\n"
      "rem the catapults: planes wait on deck\r\n"
      "ObjectTemplate.create ObjectSpawner {0}_Catapult1\r\n"
      "ObjectTemplate.setObjectTemplate 1 {1}\r\n"
      "ObjectTemplate.setObjectTemplate 2 {1}\r\n"
      "ObjectTemplate.team 1\r\n"
      "ObjectTemplate.holdObject 1\r\n"
      "ObjectTemplate.teamOnVehicle 1\r\n"
      "ObjectTemplate.spawnDelay {2}\r\n"
      "ObjectTemplate.SpawnDelayAtStart 1\r\n"
      "ObjectTemplate.create ObjectSpawner {0}_Catapult2\r\n"
      "ObjectTemplate.setObjectTemplate 1 {1}\r\n"
      "ObjectTemplate.team 1\r\n"
      "ObjectTemplate.holdObject 1\r\n"
      "ObjectTemplate.minSpawnDelay 20\r\n"
      "ObjectTemplate.maxSpawnDelay {2}\r\n"
      "ObjectTemplate.spawnDelayAtStart 1\r\n"
      "\r\n"
      "ObjectTemplate.create ObjectSpawner {0}_Spawner\r\n"
      "ObjectTemplate.setObjectTemplate 1 {0}\r\n"
      "ObjectTemplate.setObjectTemplate 2 {0}\r\n"
      "ObjectTemplate.spawnDelay 120\r\n"
      "ObjectTemplate.team 1\r\n",
      DEMO_CARRIER, DEMO_PLANE, DEMO_CARRIER_PLANE_DELAY_S);
}

std::string supply_placements(const DemoTerrain& terrain) {
  std::string s = "rem the bases' boxes and supply trucks\r\n";
  for (const DemoSupplySite& site : DEMO_SUPPLY_SITES) {
    const double box_x = site.x_m + 4;
    s += fmt::format("Object.create {0}\r\nObject.absolutePosition {1}/{2:.2f}/{3}\r\n", DEMO_AMMO_BOX, box_x,
                     demo_height_m(terrain, box_x, site.z_m), site.z_m);
    const double med_z = site.z_m + 4;
    s += fmt::format("Object.create {0}\r\nObject.absolutePosition {1}/{2:.2f}/{3}\r\n", DEMO_MEDIC_BOX, site.x_m,
                     demo_height_m(terrain, site.x_m, med_z), med_z);
    const double truck_x = site.x_m - 6;
    s += fmt::format("Object.create {0}_Spawner{4}\r\nObject.absolutePosition {1}/{2:.2f}/{3}\r\n",
                     DEMO_SUPPLY_TRUCK, truck_x, demo_height_m(terrain, truck_x, site.z_m) + 0.5, site.z_m,
                     site.team);
  }
  s += fmt::format("rem the carrier rides in the basin\r\nObject.create {0}_Spawner\r\n"
                   "Object.absolutePosition {1}/{2:.2f}/{3}\r\nObject.rotation 90/0/0\r\n",
                   DEMO_CARRIER, DEMO_CARRIER_X_M, terrain.water_level + 1, DEMO_CARRIER_Z_M);
  return s;
}

}  // namespace

void add_demo_supplies(ModLayout& base, std::string_view level, const DemoTerrain& terrain) {
  const RfaOptions fast{.compression = RfaCompression::Lzo1x1};
  auto& objects = archive_in(base, "objects.rfa", fast).files;
  objects.push_back(text_file("objects/buildings/Supply_Tent/Objects.con", tent_objects()));
  objects.push_back(text_file("objects/Kits/Kits.con", kit_objects()));
  objects.push_back(text_file("objects/Supplies/Boxes.con", box_objects()));
  objects.push_back(text_file("objects/Vehicles/Land/Supply_Truck/Objects.con", truck_objects()));
  objects.push_back(text_file("objects/Vehicles/Sea/Demo_Carrier/Objects.con", carrier_objects()));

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
  // The bases' supplies and the carrier stand in every mode.
  files.push_back(text_file(dir + "/StaticObjects/BaseSupplies.con", supply_placements(terrain)));
  run_before_level_objects(files, dir, "StaticObjects/BaseSupplies");
}

}  // namespace gamemaker
