// The worn lorry and the amphibious car are built from the Opel Blitz's hull, seat and entry on a car's drive
// train; the amphibious car's engine carries the water bit beside the wheels'. The side-2 engineer carries side
// 1's engineer items.
#include "gamemaker/demo_drive.h"

#include <fmt/format.h>

#include <string>

#include "gamemaker/car_wheels.h"
#include "gamemaker/rfa_writer.h"

namespace gamemaker {

namespace {

// Builds two vehicles, a kit and their spawners as script text and files it in the demo mod. The
// vehicles' script names an engine for each vehicle that it does not create; car_drive_train
// writes those engines, called once per vehicle with the name and engine type changed.
// add_demo_drive puts templates into objects.rfa and the placed spawners and kit choice into the
// level's archive, then hooks the latter into Conquest.con. The parts are joined by template names
// alone, so a rename has to be made in both texts.
constexpr std::string_view VEHICLES =
    "rem *** a lorry that comes out of its spawner at half its hit points ***\r\n"
    "ObjectTemplate.create PlayerControlObject Opel_Blitz_Worn\r\n"
    "ObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.hasCollisionPhysics 1\r\n"
    "ObjectTemplate.geometry Opel_Blitz_Hull_M\r\n"
    "ObjectTemplate.setMass 1800\r\n"
    "ObjectTemplate.addTemplate Opel_Blitz_DriverSeat\r\n"
    "ObjectTemplate.setPosition -0.5/1.6/2\r\n"
    "ObjectTemplate.addTemplate Opel_Blitz_DriverEntry\r\n"
    "ObjectTemplate.setPosition -1.6/1/2\r\n"
    "ObjectTemplate.addTemplate Opel_Blitz_Worn_Engine\r\n"
    "ObjectTemplate.setPosition 0/0.5/0\r\n"
    "ObjectTemplate.hasArmor 1\r\n"
    "ObjectTemplate.hitPoints 125\r\n"
    "ObjectTemplate.maxHitPoints 250\r\n"
    "ObjectTemplate.material 47\r\n"
    "\r\n"
    "rem *** a car that also swims: its engine turns the wheels and a screw ***\r\n"
    "ObjectTemplate.create PlayerControlObject Amphi_Car\r\n"
    "ObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.hasCollisionPhysics 1\r\n"
    "ObjectTemplate.geometry Opel_Blitz_Hull_M\r\n"
    "ObjectTemplate.setMass 1400\r\n"
    "ObjectTemplate.addTemplate Opel_Blitz_DriverSeat\r\n"
    "ObjectTemplate.setPosition -0.5/1.6/2\r\n"
    "ObjectTemplate.addTemplate Opel_Blitz_DriverEntry\r\n"
    "ObjectTemplate.setPosition -1.6/1/2\r\n"
    "ObjectTemplate.addTemplate Amphi_Car_Engine\r\n"
    "ObjectTemplate.setPosition 0/0.5/0\r\n"
    "ObjectTemplate.hasArmor 1\r\n"
    "ObjectTemplate.hitPoints 200\r\n"
    "ObjectTemplate.maxHitPoints 200\r\n"
    "ObjectTemplate.material 47\r\n";

// A car's drive train for either vehicle: one engine of `engine_type` on the throttle driving four sprung wheels,
// the front pair each in a steering bundle turned by the driver's c_PIYaw. The wheels stand wide under the
// lorry's hull and turn less than a jeep's, and the engine's low differential keeps the top speed near 13 m/s, at
// which a full turn on the flat keeps all four wheels down.
std::string car_drive_train(std::string_view car, std::string_view engine_type) {
  // {0} gives the engine its name: "Opel_Blitz_Worn" yields Opel_Blitz_Worn_Engine, the very name
  // the vehicle's addTemplate line asks for. The engine type is pasted in as text, so a symbol
  // such as c_ETCar and a plain number both fit. The engine is still the last template created
  // when the wheels' text follows.
  std::string s = fmt::format(
      "rem *** {0}: one engine, four wheels, the front pair steering ***\r\n"
      "ObjectTemplate.create Engine {0}_Engine\r\n"
      "ObjectTemplate.setEngineType {1}\r\n"
      "ObjectTemplate.setMinRotation 0/0/-1\r\n"
      "ObjectTemplate.setMaxRotation 2000/0/1\r\n"
      "ObjectTemplate.setMaxSpeed 0/0/1\r\n"
      "ObjectTemplate.setAcceleration 0/0/2\r\n"
      "ObjectTemplate.setInputToRoll c_PIThrottle\r\n"
      "ObjectTemplate.setAutomaticReset 1\r\n"
      "ObjectTemplate.setTorque 120\r\n"
      "ObjectTemplate.setDifferential 3\r\n",
      car, engine_type);
  // The three lists run in parallel: entry 0 is LeftFront, which steers and stands at x -1.1, z
  // 2.2. Front wheels have positive z and left ones negative x, so reordering one list means
  // reordering the others.
  s += car_wheels({.car = car,
                    .names = {"LeftFront", "RightFront", "LeftRear", "RightRear"},
                    .steers = {true, true, false, false},
                    .at = {"-1.1/-0.35/2.2", "1.1/-0.35/2.2", "-1.1/-0.35/-2.2", "1.1/-0.35/-2.2"},
                    .lock_deg = 25,
                    .turn_speed = 50,
                    .geometry = "Willys_Wheel_M",
                    .strength = 30});
  return s;
}

// Lists the items by name and creates none of them. The kit's own name is repeated in the
// game.setKit line that add_demo_drive writes.
constexpr std::string_view KIT =
    "rem *** side 2's engineer: side 1's engineer items ***\r\n"
    "ObjectTemplate.create Kit USEngineer\r\n"
    "ObjectTemplate.addTemplate Thompson\r\n"
    "ObjectTemplate.addTemplate RepairPack\r\n"
    "ObjectTemplate.addTemplate ExpPack\r\n"
    "ObjectTemplate.addTemplate Detonator\r\n"
    "ObjectTemplate.addTemplate LandMine\r\n";

// Writes the two spawner templates first and the placed objects after them, as Object.create names
// a template. Slots 1 and 2 of a spawner hold the same vehicle, so the choice of slot does not
// change what comes out.
std::string spawners(const DemoTerrain& terrain) {
  // The height is read from the terrain at the same x and z that are written out, so a spawner
  // moved in the header still stands on the ground. Yaw is the first of the three rotation
  // numbers.
  const auto placed = [&](std::string_view name, double x, double z, double yaw, std::string_view tag, int team) {
    return fmt::format(
        "Object.create {0}\r\nObject.absolutePosition {1}/{2:.2f}/{3}\r\nObject.rotation {4}/0/0\r\n"
        "Object.setOSId 1\r\nObject.setName {5}\r\nobject.team {6}\r\n",
        name, x, demo_height_m(terrain, x, z), z, yaw, tag, team);
  };
  std::string s =
      "rem *** worn lorries by the bases, an amphibious car by the basin ***\r\n"
      "ObjectTemplate.create ObjectSpawner Demo_Worn_Trucks\r\n"
      "ObjectTemplate.setObjectTemplate 1 Opel_Blitz_Worn\r\n"
      "ObjectTemplate.setObjectTemplate 2 Opel_Blitz_Worn\r\n"
      "ObjectTemplate.minSpawnDelay 20\r\n"
      "ObjectTemplate.maxSpawnDelay 30\r\n"
      "ObjectTemplate.create ObjectSpawner Demo_Amphibious_Shore\r\n"
      "ObjectTemplate.setObjectTemplate 1 Amphi_Car\r\n"
      "ObjectTemplate.setObjectTemplate 2 Amphi_Car\r\n"
      "ObjectTemplate.minSpawnDelay 20\r\n"
      "ObjectTemplate.maxSpawnDelay 30\r\n"
      "\r\n";
  s += placed("Demo_Worn_Trucks", DEMO_WORN_TRUCK_1_X_M, DEMO_WORN_TRUCK_1_Z_M, DEMO_WORN_TRUCK_1_YAW_DEG,
              "Base1_Worn_Truck", 1);
  // The second lorry mirrors the first through (1000, 1000): 2000 - 242 = 1758 and 2000 - 158 =
  // 1842, with the yaw half a turn on, 45 - 180 = -135.
  s += placed("Demo_Worn_Trucks", DEMO_WORN_TRUCK_2_X_M, DEMO_WORN_TRUCK_2_Z_M, DEMO_WORN_TRUCK_2_YAW_DEG,
              "Base2_Worn_Truck", 2);
  s += placed("Demo_Amphibious_Shore", DEMO_AMPHIBIOUS_X_M, DEMO_AMPHIBIOUS_Z_M, 90, "Shore_Amphibious", 1);
  return s;
}

}  // namespace

void add_demo_drive(ModLayout& base, std::string_view level, const DemoTerrain& terrain) {
  const RfaOptions fast{.compression = RfaCompression::Lzo1x1};
  auto& objects = archive_in(base, "objects.rfa", fast).files;
  objects.push_back(text_file("objects/Vehicles/Land/Opel_Blitz_Worn/Objects.con", VEHICLES));
  // Both drive trains share one Physics.con beside the Objects.con that holds both vehicles. The
  // names passed here must equal those in the vehicles' script, or its engine lines would point at
  // nothing.
  objects.push_back(text_file("objects/Vehicles/Land/Opel_Blitz_Worn/Physics.con",
                              car_drive_train(DEMO_WORN_TRUCK, "c_ETCar") +
                                  car_drive_train(DEMO_AMPHIBIOUS_CAR, "10")));
  objects.push_back(text_file("objects/Kits/EngineerKits.con", KIT));
  const std::string dir = fmt::format("bf1942/levels/{}", level);
  auto& files = archive_in(base, fmt::format("bf1942/levels/{}.rfa", level), fast).files;
  files.push_back(text_file(dir + "/Conquest/DriveSpawns.con", spawners(terrain)));
  files.push_back(text_file(dir + "/Conquest/EngineerKit.con", "game.setKit 2 3 USEngineer\r\n"));
  // Appended, so these runs come after whatever Conquest.con already holds. The paths are relative
  // to the level's folder and leave out ".con"; they must match the two files pushed above.
  append_lines(file_in(files, dir + "/Conquest.con"), "run Conquest/DriveSpawns\r\nrun Conquest/EngineerKit\r\n");
}

}  // namespace gamemaker
