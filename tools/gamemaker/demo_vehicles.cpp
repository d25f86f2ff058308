// The demo vehicles' object scripts. They are written in the untidy way real mods are: CRLF line ends, "rem"
// blocks, the same command in several spellings (setPosition, SetPosition, position), both forms of
// setSoldierExitLocation (one triple, or a triple and a spare one), tabs and trailing blanks, and templates of
// one vehicle spread over two files.
#include "gamemaker/demo_vehicles.h"

#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/unicode.h"

#include "gamemaker/demo_armour.h"
#include "gamemaker/demo_physics.h"
#include "gamemaker/family_drive.h"
#include "gamemaker/game_folder.h"
#include "gamemaker/mesh_writer.h"

namespace gamemaker {

namespace {

// Driver (seat 0) and passenger (seat 1), one door each, both exits on their own side.
constexpr std::string_view JEEP_OBJECTS =
    "rem ******************************************\r\n"
    "rem *** Willys: driver and one passenger   ***\r\n"
    "rem ******************************************\r\n"
    "ObjectTemplate.create PlayerControlObject Willys\r\n"
    "ObjectTemplate.saveInSeparateFile 1\r\n"
    "ObjectTemplate.setNetworkableInfo VehicleInfo\r\n"
    "ObjectTemplate.cullRadiusScale 3\r\n"
    "ObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.setVehicleCategory VCLand\r\n"
    "ObjectTemplate.setToolTipType TTJeep\r\n"
    "ObjectTemplate.addTemplate Willys_Lod\r\n"
    "ObjectTemplate.addTemplate Willys_DriverSeat\r\n"
    "ObjectTemplate.setPosition -0.35/0.9/0.1\r\n"
    "ObjectTemplate.addTemplate Willys_DriverEntry\r\n"
    "ObjectTemplate.setPosition -1.2/0.8/0.2\r\n"
    "ObjectTemplate.addTemplate Willys_Passenger\r\n"
    "ObjectTemplate.SetPosition 0.35/0.9/0.1   \r\n"
    "ObjectTemplate.addTemplate Willys_Engine\r\n"
    "ObjectTemplate.setPosition 0/0.5/1.3\r\n"
    "rem the driver steps out on the left\r\n"
    "ObjectTemplate.setSoldierExitLocation -1.5/0.5/0.2 0/0/0\r\n"
    "ObjectTemplate.exitSpeedMod 0.8\r\n"
    "\r\n"
    "rem -------------------------------------- armour\r\n"
    "ObjectTemplate.hasArmor 1\r\n"
    "ObjectTemplate.hitpoints 100\r\n"
    "ObjectTemplate.maxHitpoints 100\r\n"
    "ObjectTemplate.material 47\r\n"
    "ObjectTemplate.criticalDamage 20\r\n"
    "ObjectTemplate.hpLostWhileCriticalDamage 2\r\n"
    "ObjectTemplate.explosionRadius 6\r\n"
    "ObjectTemplate.explosionDamage 40\r\n"
    "ObjectTemplate.explosionForce 30000\r\n"
    "ObjectTemplate.timeToLiveAfterDeath 20\r\n"
    "ObjectTemplate.damageFromWater 1\r\n"
    "ObjectTemplate.waterDamageDelay 3\r\n"
    "ObjectTemplate.hpLostWhileDamageFromWater 10\r\n"
    "\r\n"
    "ObjectTemplate.create SeatObject Willys_DriverSeat\r\n"
    "ObjectTemplate.seatFlags c_seatshowfullbodysoldier\r\n"
    "ObjectTemplate.seatAnimationLowerBody Lb_DriveJeep\r\n"
    "ObjectTemplate.create EntryPoint Willys_DriverEntry\r\n"
    "ObjectTemplate.setEntryRadius 2.5\r\n"
    "\r\n"
    "rem *** the passenger is a seat of its own ***\r\n"
    "ObjectTemplate.create PlayerControlObject Willys_Passenger\r\n"
    "ObjectTemplate.addTemplate Willys_PassengerSeat\r\n"
    "ObjectTemplate.addTemplate Willys_PassengerEntry\r\n"
    "ObjectTemplate.position 0.85/-0.1/0.1\r\n"
    "ObjectTemplate.setSoldierExitLocation 1.2/-0.4/0\r\n"
    "ObjectTemplate.create SeatObject Willys_PassengerSeat\r\n"
    "ObjectTemplate.seatFlags c_seatshowfullbodysoldier\r\n"
    "ObjectTemplate.create EntryPoint Willys_PassengerEntry\r\n"
    "\r\n"
    "ObjectTemplate.create Engine Willys_Engine\r\n"
    "ObjectTemplate.setMaxRpm 4000\r\n"
    "ObjectTemplate.setNumberOfGears 4\r\n";

constexpr std::string_view JEEP_LODS =
    "rem *** Willys: levels of detail ***\r\n"
    "ObjectTemplate.create LodObject Willys_Lod\r\n"
    "ObjectTemplate.lodSelector Willys_LodSelector\r\n"
    "ObjectTemplate.addTemplate Willys_Complex\r\n"
    "ObjectTemplate.addTemplate Willys_Simple\r\n"
    "ObjectTemplate.create SimpleObject Willys_Complex\r\n"
    "ObjectTemplate.geometry Willys_Complex_m\r\n"
    "ObjectTemplate.create SimpleObject Willys_Simple\r\n"
    "ObjectTemplate.geometry Willys_Simple_m\r\n"
    "LodSelectorTemplate.create DistCompareSelector Willys_LodSelector\r\n"
    "LodSelectorTemplate.addDistance 80\r\n"
    "GeometryTemplate.create StandardMesh Willys_Complex_m\r\n"
    "GeometryTemplate.file vehicles/willys_complex\r\n"
    "GeometryTemplate.create StandardMesh Willys_Simple_m\r\n"
    "GeometryTemplate.file vehicles/willys_simple\r\n";

// Driver hidden in the hull; the turret is the gunner's seat, its commander standing in the hatch, climbing up
// on the right of the hull and leaving over that side unless something is in the way.
constexpr std::string_view TANK_OBJECTS =
    "rem *** PanzerIV ***\r\n"
    "ObjectTemplate.create PlayerControlObject PanzerIV\r\n"
    "ObjectTemplate.setNetworkableInfo VehicleInfo\r\n"
    "ObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.addTemplate PanzerIV_Lod\r\n"
    "ObjectTemplate.addTemplate PanzerIV_DriverSeat\r\n"
    "ObjectTemplate.setPosition 0.5/1/1.5\r\n"
    "ObjectTemplate.addTemplate PanzerIV_Hatch\r\n"
    "ObjectTemplate.setPosition 0/2.5/0\r\n"
    "ObjectTemplate.addTemplate PanzerIV_Turret\r\n"
    "ObjectTemplate.setPosition 0/2.2/0\r\n"
    "ObjectTemplate.setSoldierExitLocation 0/3/-1\r\n"
    "\tObjectTemplate.hasArmor 1\r\n"
    "\tObjectTemplate.hitPoints 800\r\n"
    "\tObjectTemplate.maxHitPoints 800\r\n"
    "\tObjectTemplate.material 51\r\n"
    "\tObjectTemplate.speedMod 0.5\r\n"
    "\tObjectTemplate.angleMod 0.2\r\n"
    "\tObjectTemplate.criticalDamage 150\r\n"
    "\tObjectTemplate.hpLostWhileUpsideDown 20\r\n"
    "\tObjectTemplate.explosionRadius 12\r\n"
    "\tObjectTemplate.explosionDamage 100\r\n"
    "\tObjectTemplate.explosionMaterial 205\r\n"
    "\tObjectTemplate.explosionForce 200000\r\n"
    "\tObjectTemplate.explosionForceMax 400000\r\n"
    "\tObjectTemplate.timeToLiveAfterDeath 30\r\n"
    "ObjectTemplate.create SeatObject PanzerIV_DriverSeat\r\n"
    "ObjectTemplate.create EntryPoint PanzerIV_Hatch\r\n"
    "ObjectTemplate.setEntryRadius 3.5\r\n"
    "\r\n"
    "ObjectTemplate.create PlayerControlObject PanzerIV_Turret\r\n"
    "ObjectTemplate.addTemplate PanzerIV_CommanderSeat\r\n"
    "ObjectTemplate.setPosition 0.4/0.8/-0.5\r\n"
    "ObjectTemplate.addTemplate PanzerIV_Cannon\r\n"
    "ObjectTemplate.setPosition 0/0.3/1.2\r\n"
    "ObjectTemplate.addTemplate PanzerIV_Coax\r\n"
    "ObjectTemplate.setPosition 0.3/0.3/1\r\n"
    "ObjectTemplate.addTemplate PanzerIV_TurretEntry\r\n"
    "ObjectTemplate.setPosition 1.8/-1.2/-0.5\r\n"
    "ObjectTemplate.hasRestrictedExit 1\r\n"
    "ObjectTemplate.setSoldierExitLocation 1.6/0/-0.5 0/0/0\r\n"
    "ObjectTemplate.create SeatObject PanzerIV_CommanderSeat\r\n"
    "ObjectTemplate.seatFlags c_seatshowhalfbodysoldier\r\n"
    "ObjectTemplate.seatFlags c_seatshowstandingsoldier\r\n"
    "ObjectTemplate.create EntryPoint PanzerIV_TurretEntry\r\n"
    "ObjectTemplate.setEntryRadius 3\r\n"
    "rem the main gun on the fire key: a shell leaves at 300 m/s, one every four seconds\r\n"
    "ObjectTemplate.create FireArms PanzerIV_Cannon\r\n"
    "ObjectTemplate.addFireArmsPosition 0/0/2.5\r\n"
    "ObjectTemplate.visibleBarrelTemplate PanzerIV_Barrel\r\n"
    "ObjectTemplate.setProjectileTemplate PanzerIV_Shell\r\n"
    "ObjectTemplate.velocity 300\r\n"
    "ObjectTemplate.roundOfFire 0.25\r\n"
    "rem the coaxial machine gun on the second fire key: twin barrels firing in turn, a tracer every third round\r\n"
    "rem of each\r\n"
    "ObjectTemplate.create FireArms PanzerIV_Coax\r\n"
    "ObjectTemplate.setInputFire c_PIAltFire\r\n"
    "ObjectTemplate.setProjectileTemplate PanzerIV_CoaxBullet\r\n"
    "ObjectTemplate.setTracerTemplate PanzerIV_CoaxTracer CRD_UNIFORM/3/3/0\r\n"
    "ObjectTemplate.addFireArmsPosition -0.1/0/0.8\r\n"
    "ObjectTemplate.addFireArmsPosition 0.1/0/0.8   0/0/0\r\n"
    "ObjectTemplate.setAsynchronyFire 1\r\n"
    "ObjectTemplate.MagSize 20\r\n"
    "ObjectTemplate.numOfMag 4\r\n"
    "ObjectTemplate.roundOfFire 10\r\n"
    "ObjectTemplate.reloadTime 1.5\r\n"
    "ObjectTemplate.autoReload 1\r\n"
    "ObjectTemplate.setFireDev 2.0 0.25 0.05\r\n"
    "ObjectTemplate.setMinDev 0.2\r\n"
    "ObjectTemplate.velocity 600\r\n"
    "ObjectTemplate.fireingForce 20\r\n"
    "ObjectTemplate.create Projectile PanzerIV_CoaxBullet\r\n"
    "ObjectTemplate.setMinDamage 12\r\n"
    "ObjectTemplate.create Projectile PanzerIV_CoaxTracer\r\n"
    "ObjectTemplate.setMinDamage 12\r\n"
    "ObjectTemplate.create SimpleObject PanzerIV_Barrel\r\n"
    "ObjectTemplate.geometry PanzerIV_Barrel_m\r\n"
    "ObjectTemplate.create Projectile PanzerIV_Shell\r\n"
    "ObjectTemplate.setMinDamage 80\r\n"
    "\r\n"
    "ObjectTemplate.create LodObject PanzerIV_Lod\r\n"
    "ObjectTemplate.lodSelector PanzerIV_LodSelector\r\n"
    "ObjectTemplate.addTemplate PanzerIV_Hull\r\n"
    "ObjectTemplate.create SimpleObject PanzerIV_Hull\r\n"
    "ObjectTemplate.geometry PanzerIV_Hull_m\r\n"
    "LodSelectorTemplate.create DistCompareSelector PanzerIV_LodSelector\r\n"
    "GeometryTemplate.create StandardMesh PanzerIV_Hull_m\r\n"
    "GeometryTemplate.file Vehicles\\PanzerIV_Hull\r\n"
    "GeometryTemplate.create StandardMesh PanzerIV_Barrel_m\r\n"
    "GeometryTemplate.file vehicles/panzeriv_barrel\r\n";

// Skipper and a bow gunner; a radar on the mast; it sinks when destroyed, and only the wreck timings written
// after the sinking line count.
constexpr std::string_view BOAT_OBJECTS =
    "rem *** PT boat ***\r\n"
    "ObjectTemplate.create PlayerControlObject PTBoat\r\n"
    "ObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.setVehicleCategory VCSea\r\n"
    "ObjectTemplate.addTemplate PTBoat_Hull\r\n"
    "ObjectTemplate.addTemplate PTBoat_Helm\r\n"
    "ObjectTemplate.setPosition 0/2/-3\r\n"
    "ObjectTemplate.addTemplate PTBoat_Bow\r\n"
    "ObjectTemplate.setPosition 0/1.5/5\r\n"
    "ObjectTemplate.addTemplate PTBoat_Mast\r\n"
    "ObjectTemplate.setPosition 0/3/-1\r\n"
    "ObjectTemplate.addTemplate PTBoat_Float\r\n"
    "ObjectTemplate.setSoldierExitLocation 2/1/-3\r\n"
    "ObjectTemplate.exitSpeedMod 0\r\n"
    "ObjectTemplate.hasArmor 1\r\n"
    "ObjectTemplate.hitpoints 600\r\n"
    "ObjectTemplate.maxhitpoints 600\r\n"
    "ObjectTemplate.timeToStartFadeAfterDeath 5\r\n"
    "ObjectTemplate.speedSinkIntoLandAfterDeath 0.5\r\n"
    "ObjectTemplate.timeToLiveAfterDeath 45\r\n"
    "ObjectTemplate.damageFromWater 0\r\n"
    "ObjectTemplate.create Bundle PTBoat_Helm\r\n"
    "ObjectTemplate.addTemplate PTBoat_HelmSeat\r\n"
    "ObjectTemplate.addTemplate PTBoat_HelmEntry\r\n"
    "ObjectTemplate.setPosition 1.5/-1/0\r\n"
    "ObjectTemplate.create SeatObject PTBoat_HelmSeat\r\n"
    "ObjectTemplate.seatFlags c_seatshowstandingsoldier\r\n"
    "ObjectTemplate.create EntryPoint PTBoat_HelmEntry\r\n"
    "ObjectTemplate.setEntryRadius 4\r\n"
    "ObjectTemplate.create PlayerControlObject PTBoat_Bow\r\n"
    "ObjectTemplate.addTemplate PTBoat_BowSeat\r\n"
    "ObjectTemplate.setPosition 0/0/-0.5\r\n"
    "ObjectTemplate.addTemplate PTBoat_BowEntry\r\n"
    "ObjectTemplate.setPosition 1.5/-0.5/0\r\n"
    "ObjectTemplate.setSoldierExitLocation 1.5/0/0\r\n"
    "ObjectTemplate.create SeatObject PTBoat_BowSeat\r\n"
    "ObjectTemplate.seatFlags c_seatisoutside\r\n"
    "ObjectTemplate.seatAnimationUpperBody Ub_MountedGun\r\n"
    "ObjectTemplate.create EntryPoint PTBoat_BowEntry\r\n"
    "ObjectTemplate.create Bundle PTBoat_Mast\r\n"
    "ObjectTemplate.addTemplate PTBoat_Radar\r\n"
    "ObjectTemplate.setPosition 0/2/0\r\n"
    "ObjectTemplate.create SonarObject PTBoat_Radar\r\n"
    "ObjectTemplate.detectionRadius 300\r\n"
    "ObjectTemplate.enableRadarMode c_true\r\n"
    "ObjectTemplate.scanForEnemySonars 1\r\n"
    "ObjectTemplate.create FloatingBundle PTBoat_Float\r\n"
    "ObjectTemplate.create SimpleObject PTBoat_Hull\r\n"
    "ObjectTemplate.geometry PTBoat_Hull_m\r\n"
    "GeometryTemplate.create StandardMesh PTBoat_Hull_m\r\n"
    "GeometryTemplate.file vehicles/ptboat_hull\r\n";

// One pilot in a closed cockpit, the wings rolled up a little, entered from the ground beside the cockpit behind
// the wing; the body's box gives the plane its weight about each axis, so the control surfaces turn it at a
// flyable rate, and its drag holds it near 85 m/s on full throttle; its fuselage, wings and tail are solid.
constexpr std::string_view PLANE_OBJECTS =
    "rem *** Spitfire ***\r\n"
    "ObjectTemplate.create PlayerControlObject Spitfire\r\n"
    "ObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.hasCollisionPhysics 1\r\n"
    "ObjectTemplate.setVehicleCategory VCAir\r\n"
    "ObjectTemplate.geometry Spitfire_Body_m\r\n"
    "ObjectTemplate.setMass 2500\r\n"
    "ObjectTemplate.drag 0.3\r\n"
    "ObjectTemplate.addTemplate Spitfire_Body\r\n"
    "ObjectTemplate.addTemplate Spitfire_Cockpit\r\n"
    "ObjectTemplate.setPosition 0/1.2/-0.4\r\n"
    "ObjectTemplate.addTemplate Spitfire_Entry\r\n"
    "ObjectTemplate.setPosition -1.2/0.5/-1\r\n"
    "ObjectTemplate.addTemplate Spitfire_LeftWing\r\n"
    "ObjectTemplate.setPosition -2.5/0.5/0\r\n"
    "ObjectTemplate.setRotation 0/0/-2\r\n"
    "ObjectTemplate.addTemplate Spitfire_RightWing\r\n"
    "ObjectTemplate.setPosition 2.5/0.5/0\r\n"
    "ObjectTemplate.setRotation 0/0/2\r\n"
    "ObjectTemplate.addTemplate Spitfire_Engine\r\n"
    "ObjectTemplate.setPosition 0/1/2.5\r\n"
    "ObjectTemplate.setSoldierExitLocation 0/3.5/-0.4\r\n"
    "ObjectTemplate.exitSpeedMod 1\r\n"
    "ObjectTemplate.hasArmor 1\r\n"
    "ObjectTemplate.hitpoints 150\r\n"
    "ObjectTemplate.maxhitpoints 150\r\n"
    "ObjectTemplate.criticalDamage 25\r\n"
    "ObjectTemplate.hpLostWhileCriticalDamage 4\r\n"
    "ObjectTemplate.explosionDamage 50\r\n"
    "ObjectTemplate.explosionRadius 8\r\n"
    "ObjectTemplate.create SeatObject Spitfire_Cockpit\r\n"
    "ObjectTemplate.seatFlags c_seatshowheadofsoldier\r\n"
    "ObjectTemplate.create EntryPoint Spitfire_Entry\r\n"
    "ObjectTemplate.setEntryRadius 4\r\n"
    "ObjectTemplate.create Wing Spitfire_LeftWing\r\n"
    "ObjectTemplate.create Wing Spitfire_RightWing\r\n"
    "ObjectTemplate.create Engine Spitfire_Engine\r\n"
    "ObjectTemplate.create SimpleObject Spitfire_Body\r\n"
    "ObjectTemplate.geometry Spitfire_Body_m\r\n"
    "GeometryTemplate.create StandardMesh Spitfire_Body_m\r\n"
    "GeometryTemplate.file vehicles/spitfire_body\r\n";

// The base game's family of land vehicles whose scripts the scripts writer makes.
struct FamilyHull {
  std::string_view name;
  Box hull;
  int mass_kg;
};
constexpr FamilyHull FAMILY_HULLS[] = {
    {"Sherman", SHERMAN_HULL_BOX, 3000}, {"T34", T34_HULL_BOX, 3000},
    {"Tiger", TIGER_HULL_BOX, 3500},     {"M10", M10_HULL_BOX, 2800},
    {"Kubelwagen", KUBELWAGEN_HULL_BOX, 700},
};

// The plane body: its bounds are the body's box, which gives the plane its drag and its weight about each axis;
// its collision mesh is the fuselage, wings and tail.
std::vector<uint8_t> plane_body_file() {
  sm::StandardMesh mesh{.version = 10, .bounds_min = SPITFIRE_BODY_BOX.min, .bounds_max = SPITFIRE_BODY_BOX.max};
  mesh.collision.push_back(boxes_mesh({SPITFIRE_BODY_PARTS.begin(), SPITFIRE_BODY_PARTS.end()}));
  mesh.lods.push_back(box_lod(SPITFIRE_BODY_BOX.min, SPITFIRE_BODY_BOX.max, "Vehicles\\Camo"));
  return sm_bytes(mesh);
}

// A mesh of one box whose collision faces are of `material`, as a hull's faces carry the material a shot on them
// is measured against.
std::vector<uint8_t> box_mesh_file(const Box& box, uint32_t material = 0) {
  sm::StandardMesh mesh{.version = 10, .bounds_min = box.min, .bounds_max = box.max};
  mesh.collision.push_back(box_mesh(box.min, box.max, material));
  mesh.lods.push_back(box_lod(box.min, box.max, "Vehicles\\Camo"));
  return sm_bytes(mesh);
}

}  // namespace

void add_demo_vehicles(ModLayout& mod) {
  auto& meshes = archive_in(mod, "standardmesh.rfa", RfaOptions{.compression = RfaCompression::Lzo1x1}).files;
  struct BoxFile {
    const char* path;
    Box box;
    uint32_t material = 0;
  };
  // The jeep's body and wheels, and the tank's hull, gun and tracks, are of the material each one's armour names,
  // all over their faces; the boat's and the plane's armour name none, and the family's vehicles have no armour,
  // so theirs are of none.
  const BoxFile boxes[] = {
      {"standardmesh/vehicles/Willys_Complex.sm", WILLYS_COMPLEX_BOX, JEEP_MATERIAL},
      {"standardmesh/vehicles/Willys_Simple.sm", WILLYS_SIMPLE_BOX, JEEP_MATERIAL},
      {"standardmesh/vehicles/Willys_Wheel.sm", WILLYS_WHEEL_BOX, JEEP_MATERIAL},
      {"standardmesh/vehicles/PanzerIV_Hull.sm", PANZER_HULL_BOX, TANK_MATERIAL},
      {"standardmesh/vehicles/PanzerIV_Barrel.sm", PANZER_BARREL_BOX, TANK_MATERIAL},
      {"standardmesh/vehicles/PanzerIV_Track.sm", PANZER_TRACK_BOX, TANK_MATERIAL},
      {"standardmesh/vehicles/PTBoat_Hull.sm", PTBOAT_HULL_BOX},
      // The base game's jeep, whose geometry the game's init names, has the Willys' shape.
      {"standardmesh/jeep_lod0.sm", WILLYS_COMPLEX_BOX},
  };
  for (const BoxFile& f : boxes) meshes.push_back(RfaFile{.name = f.path, .data = box_mesh_file(f.box, f.material)});
  meshes.push_back(RfaFile{.name = "standardmesh/vehicles/Spitfire_Body.sm", .data = plane_body_file()});
  // The family's tanks and car: their hulls, wrecks that keep the hull's shape, and their wheels or track runs.
  for (const FamilyHull& f : FAMILY_HULLS) {
    const std::string file = base::ascii_lower(f.name);
    meshes.push_back(RfaFile{.name = "standardmesh/" + file + ".sm", .data = box_mesh_file(f.hull)});
    meshes.push_back(RfaFile{.name = "standardmesh/" + file + "_wreck.sm", .data = box_mesh_file(f.hull)});
    meshes.push_back(RfaFile{.name = "standardmesh/" + file + "_wheel.sm",
                             .data = box_mesh_file(family_wheel_box(family_drive(f.name)))});
  }
  // The jeep's hull is the Willys' shape the game's init names; its wheels are the Kubelwagen's.
  meshes.push_back(
      RfaFile{.name = "standardmesh/jeep_wheel.sm", .data = box_mesh_file(family_wheel_box(family_drive("Jeep")))});

  auto& objects = archive_in(mod, "objects.rfa", RfaOptions{.compression = RfaCompression::Lzo1x1}).files;
  objects.push_back(text_file("objects/vehicles/land/Willys/Objects.con", JEEP_OBJECTS));
  objects.push_back(text_file("objects/vehicles/land/Willys/Lods.con", JEEP_LODS));
  objects.push_back(text_file("objects/vehicles/land/PanzerIV/objects.con", TANK_OBJECTS));
  objects.push_back(text_file("objects/Vehicles/Sea/PTBoat/Objects.con", BOAT_OBJECTS));
  objects.push_back(text_file("objects/vehicles/Air/Spitfire/objects.con", PLANE_OBJECTS));
  add_demo_vehicle_physics(objects);
  // The family's weights, reopened after their objects scripts (the file name sorts after "objects.con").
  for (const FamilyHull& f : FAMILY_HULLS) {
    objects.push_back(text_file(fmt::format("objects/vehicles/land/{}/Physics.con", f.name),
                                fmt::format("rem *** {0}: its weight ***\r\n"
                                            "ObjectTemplate.active {0}\r\n"
                                            "ObjectTemplate.setMass {1}\r\n",
                                            f.name, f.mass_kg)));
  }

  add_demo_helicopter(mod);
  add_demo_fixed_gun(mod);
}

}  // namespace gamemaker
