// The range's scripts, written as mods write them: CRLF, rem blocks, a vehicle spread over an objects and a physics
// file (the second sorts after the first, so it runs later), the body and tracks of the tank borrowed, and the
// kit's carbine in the kit's own file.
#include "gamemaker/demo_range.h"

#include <string>

#include <fmt/format.h>

#include "gamemaker/car_wheels.h"
#include "gamemaker/level_house.h"

namespace gamemaker {
namespace {

// The driver sits low in the hull; the gunner's and the rear gunner's seats are vehicles of their own, as the
// game writes turrets, each with its weapons.
std::string car_objects() {
  // The car's name is the stem of its parts' names, so a new name carries through to all of them.
  // The ring {1} is added to the turret here but created in the physics script, so the two files
  // belong together. Offsets count from the parent: the turret at 0/2.2/0.5 plus the gunner's
  // entry at 2.2/-1.7/0 gives 2.2/0.5/0.5 on the car, and the rear entry comes to 0/0.5/-3.8. All
  // three entries are thus 0.5 up, and each exit location equals its entry's offset. The smoke
  // launcher and the flares share one projectile.
  return fmt::format(
      "rem ******************************************\r\n"
      "rem *** {0}: armoured car with a turret     ***\r\n"
      "rem ******************************************\r\n"
      "ObjectTemplate.create PlayerControlObject {0}\r\n"
      "ObjectTemplate.setNetworkableInfo VehicleInfo\r\n"
      "ObjectTemplate.setHasMobilePhysics 1\r\n"
      "ObjectTemplate.setVehicleCategory VCLand\r\n"
      "ObjectTemplate.addTemplate {0}_Lod\r\n"
      "ObjectTemplate.addTemplate {0}_DriverSeat\r\n"
      "ObjectTemplate.setPosition 0.5/1/1.5\r\n"
      "ObjectTemplate.addTemplate {0}_DriverEntry\r\n"
      "ObjectTemplate.setPosition -2.2/0.5/1.5\r\n"
      "ObjectTemplate.addTemplate {0}_Turret\r\n"
      "ObjectTemplate.setPosition 0/2.2/0.5\r\n"
      "ObjectTemplate.addTemplate {0}_Rear\r\n"
      "ObjectTemplate.setPosition 0/2/-2.2\r\n"
      "ObjectTemplate.setSoldierExitLocation -2.2/0.5/1.5\r\n"
      "ObjectTemplate.hasArmor 1\r\n"
      "ObjectTemplate.hitPoints 400\r\n"
      "ObjectTemplate.maxHitPoints 400\r\n"
      "ObjectTemplate.material 51\r\n"
      "ObjectTemplate.create SeatObject {0}_DriverSeat\r\n"
      "ObjectTemplate.create EntryPoint {0}_DriverEntry\r\n"
      "ObjectTemplate.setEntryRadius 2.5\r\n"
      "\r\n"
      "rem --- the turret: the gunner, his sight on the ring, a gun and two launchers ---\r\n"
      "ObjectTemplate.create PlayerControlObject {0}_Turret\r\n"
      "ObjectTemplate.addTemplate {0}_GunnerSeat\r\n"
      "ObjectTemplate.setPosition 0.4/0.6/-0.5\r\n"
      "ObjectTemplate.addTemplate {0}_GunnerEntry\r\n"
      "ObjectTemplate.setPosition 2.2/-1.7/0\r\n"
      "ObjectTemplate.addTemplate {1}\r\n"
      "ObjectTemplate.addTemplate {0}_Cannon\r\n"
      "ObjectTemplate.setPosition 0/0.3/1.2\r\n"
      "ObjectTemplate.addTemplate {0}_Smoke\r\n"
      "ObjectTemplate.setPosition -0.6/0.4/-0.3\r\n"
      "ObjectTemplate.addTemplate {0}_Launcher\r\n"
      "ObjectTemplate.setPosition 0.6/0.4/-0.3\r\n"
      "ObjectTemplate.setSoldierExitLocation 2.2/-1.7/0\r\n"
      "ObjectTemplate.create SeatObject {0}_GunnerSeat\r\n"
      "ObjectTemplate.seatFlags c_seatshowhalfbodysoldier\r\n"
      "ObjectTemplate.create EntryPoint {0}_GunnerEntry\r\n"
      "ObjectTemplate.setEntryRadius 2.5\r\n"
      "ObjectTemplate.create FireArms {0}_Cannon\r\n"
      "ObjectTemplate.addFireArmsPosition 0/0/2\r\n"
      "ObjectTemplate.setProjectileTemplate {0}_Shell\r\n"
      "ObjectTemplate.velocity 300\r\n"
      "ObjectTemplate.magSize 8\r\n"
      "ObjectTemplate.numOfMag 4\r\n"
      "ObjectTemplate.roundOfFire 0.5\r\n"
      "rem smoke pots roll off the back: they leave with no speed of their own\r\n"
      "ObjectTemplate.create FireArms {0}_Smoke\r\n"
      "ObjectTemplate.setInputFire c_PIAltFire\r\n"
      "ObjectTemplate.setProjectileTemplate {0}_SmokePot\r\n"
      "ObjectTemplate.velocity 0\r\n"
      "ObjectTemplate.magSize 2\r\n"
      "ObjectTemplate.numOfMag 2\r\n"
      "ObjectTemplate.create FireArms {0}_Launcher\r\n"
      "ObjectTemplate.setInputFire c_PIAltFire\r\n"
      "ObjectTemplate.setProjectileTemplate {0}_Grenade\r\n"
      "ObjectTemplate.velocity {3}\r\n"
      "ObjectTemplate.magSize 4\r\n"
      "ObjectTemplate.numOfMag 2\r\n"
      "\r\n"
      "rem --- the rear gunner has flares only ---\r\n"
      "ObjectTemplate.create PlayerControlObject {0}_Rear\r\n"
      "ObjectTemplate.addTemplate {0}_RearSeat\r\n"
      "ObjectTemplate.addTemplate {0}_RearEntry\r\n"
      "ObjectTemplate.setPosition 0/-1.5/-1.6\r\n"
      "ObjectTemplate.addTemplate {0}_Flares\r\n"
      "ObjectTemplate.setPosition 0/0.3/0\r\n"
      "ObjectTemplate.setSoldierExitLocation 0/-1.5/-1.6\r\n"
      "ObjectTemplate.create SeatObject {0}_RearSeat\r\n"
      "ObjectTemplate.seatFlags c_seatshowhalfbodysoldier\r\n"
      "ObjectTemplate.create EntryPoint {0}_RearEntry\r\n"
      "ObjectTemplate.setEntryRadius 2\r\n"
      "ObjectTemplate.create FireArms {0}_Flares\r\n"
      "ObjectTemplate.setInputFire c_PIAltFire\r\n"
      "ObjectTemplate.setProjectileTemplate {0}_SmokePot\r\n"
      "ObjectTemplate.velocity 0\r\n"
      "ObjectTemplate.magSize 3\r\n"
      "ObjectTemplate.numOfMag 1\r\n"
      "\r\n"
      "ObjectTemplate.create Projectile {0}_Shell\r\n"
      "ObjectTemplate.setMinDamage 60\r\n"
      "ObjectTemplate.create Projectile {0}_SmokePot\r\n"
      "ObjectTemplate.setMinDamage 0\r\n"
      "ObjectTemplate.create Projectile {0}_Grenade\r\n"
      "ObjectTemplate.setMinDamage 30\r\n"
      "\r\n"
      "ObjectTemplate.create LodObject {0}_Lod\r\n"
      "ObjectTemplate.lodSelector {0}_LodSelector\r\n"
      "ObjectTemplate.addTemplate {0}_Hull\r\n"
      "ObjectTemplate.create SimpleObject {0}_Hull\r\n"
      "rem the body is the tank's hull\r\n"
      "ObjectTemplate.geometry PanzerIV_Hull_m\r\n"
      "LodSelectorTemplate.create DistCompareSelector {0}_LodSelector\r\n"
      "\r\n"
      "rem its spawner, side 1's, makes it at the round start; the car itself takes no side\r\n"
      "ObjectTemplate.create ObjectSpawner {0}_Spawner\r\n"
      "ObjectTemplate.setObjectTemplate 1 {0}\r\n"
      "ObjectTemplate.setObjectTemplate 2 {0}\r\n"
      "ObjectTemplate.spawnDelay 60\r\n"
      "ObjectTemplate.team 1\r\n",
      DEMO_ARMOURED_CAR, DEMO_ARMOURED_CAR_RING, DEMO_ARMOURED_CAR_SIGHT, DEMO_LAUNCHER_SPEED);
}

// Four sprung runs of the tank's tracks under an engine; the front pair hangs in steering bundles that turn them
// by the driver's c_PIYaw, as a car's front wheels turn. The turret's ring turns by the gunner's mouse and carries
// his sight.
std::string car_physics() {
  // Reopens the car that the objects script created, gives it its mass and hangs the engine on it.
  // The engine's settings come last, so the engine is still the active template when the wheels'
  // text follows. Lines that open another template at the end of this block would change what that
  // text is added to.
  std::string s = fmt::format(
      "rem *** {0}: drive train, steering, turret ring and sight ***\r\n"
      "ObjectTemplate.active {0}\r\n"
      "ObjectTemplate.setMass 2500\r\n"
      "ObjectTemplate.addTemplate {0}_Engine\r\n"
      "ObjectTemplate.setPosition 0/1/-2\r\n"
      "ObjectTemplate.create Engine {0}_Engine\r\n"
      "ObjectTemplate.setEngineType c_ETCar\r\n"
      "ObjectTemplate.minRotation 0/0/-1\r\n"
      "ObjectTemplate.maxRotation 0/0/1\r\n"
      "ObjectTemplate.maxSpeed 0/0/1\r\n"
      "ObjectTemplate.setAcceleration 0/0/1.5\r\n"
      "ObjectTemplate.inputToRoll c_PIThrottle\r\n"
      "rem the throttle springs back when the driver lets go, as a car's pedal does\r\n"
      "ObjectTemplate.setAutomaticReset 1\r\n"
      "ObjectTemplate.setTorque 100\r\n"
      "ObjectTemplate.setDifferential 4\r\n",
      DEMO_ARMOURED_CAR);
  // The three lists go together by index: entry 0 is LeftFront, which steers and sits at
  // -1.2/-0.85/3.4. Added to the engine's own 0/1/-2, the front pair comes out at 1.4 along the
  // car and the rear pair at -1.4, both 0.15 up, so the runs lie evenly about the car's origin.
  // Moving the engine moves them all, and the offsets must then be corrected by the same amount.
  s += car_wheels({.car = DEMO_ARMOURED_CAR,
                    .names = {"LeftFront", "LeftRear", "RightFront", "RightRear"},
                    .steers = {true, false, true, false},
                    .at = {"-1.2/-0.85/3.4", "-1.2/-0.85/0.6", "1.2/-0.85/3.4", "1.2/-0.85/0.6"},
                    .lock_deg = 30,
                    .turn_speed = 60,
                    .geometry = "PanzerIV_Track_M",
                    .strength = 20});
  // Creates the ring that the turret already lists as a child. The placeholders count from the
  // start of the argument list, so {1} and {2} would point at the wrong names if the first
  // argument were dropped. The sight is given no input of its own and follows the ring; with the
  // ring straight it stands at 0/2.8/0.9 on the car, the turret's 0/2.2/0.5 plus its own
  // 0/0.6/0.4. No rotation limits are set for the ring.
  s += fmt::format(
      "\r\n"
      "ObjectTemplate.create RotationalBundle {1}\r\n"
      "ObjectTemplate.setMaxSpeed 40/0/0\r\n"
      "ObjectTemplate.setAcceleration 200/0/0\r\n"
      "ObjectTemplate.setInputToYaw c_PIMouseLookX\r\n"
      "ObjectTemplate.addTemplate {2}\r\n"
      "ObjectTemplate.setPosition 0/0.6/0.4\r\n"
      "ObjectTemplate.create Camera {2}\r\n",
      DEMO_ARMOURED_CAR, DEMO_ARMOURED_CAR_RING, DEMO_ARMOURED_CAR_SIGHT);
  return s;
}

// The carbine comes in the kit's file, before the kit that names it.
std::string trial_kit() {
  // The ammunition type {2} ties the carbine to the trial crate, which hands out rounds of the
  // same type; both take it from one constant, and the crate would not serve this weapon if they
  // differed. The bullet's name is built from the carbine's, so the two stay paired under a new
  // name. The kit holds the carbine and nothing else.
  return fmt::format(
      "rem *** {0}: a carbine of its own ammunition ***\r\n"
      "ObjectTemplate.create HandFireArms {1}\r\n"
      "ObjectTemplate.itemIndex -3\r\n"
      "ObjectTemplate.setProjectileTemplate {1}_Bullet\r\n"
      "ObjectTemplate.ammoType {2}\r\n"
      "ObjectTemplate.magSize {3}\r\n"
      "ObjectTemplate.numOfMag 3\r\n"
      "ObjectTemplate.roundOfFire 15\r\n"
      "ObjectTemplate.reloadTime 1\r\n"
      "ObjectTemplate.autoReload 1\r\n"
      "ObjectTemplate.velocity 500\r\n"
      "ObjectTemplate.create Projectile {1}_Bullet\r\n"
      "ObjectTemplate.setMinDamage 20\r\n"
      "\r\n"
      "ObjectTemplate.create Kit {0}\r\n"
      "ObjectTemplate.addTemplate {1}\r\n",
      DEMO_TRIAL_KIT, DEMO_TRIAL_CARBINE, DEMO_TRIAL_AMMO_TYPE, DEMO_TRIAL_MAG_ROUNDS);
}

// A crate around its depot, as the bases' boxes: its pool of the kit's rounds is given out and never regrows.
std::string crate_objects() {
  // The depot is a child of the bundle, half a metre above its origin, so placing the bundle
  // places the depot. The last number of the ammunition line is the regrowth, and its 0 is what
  // keeps the pool finite. The health line is all zeros, so the crate supplies rounds but does not
  // heal.
  return fmt::format(
      "rem *** {0} ***\r\n"
      "ObjectTemplate.create Bundle {0}\r\n"
      "ObjectTemplate.addTemplate {0}_Depot\r\n"
      "ObjectTemplate.setPosition 0/0.5/0\r\n"
      "ObjectTemplate.create SupplyDepot {0}_Depot\r\n"
      "ObjectTemplate.radius 3\r\n"
      "ObjectTemplate.addAmmoType {1} {2} 30 0\r\n"
      "ObjectTemplate.setHealth 0 0 0\r\n",
      DEMO_TRIAL_CRATE, DEMO_TRIAL_AMMO_TYPE, DEMO_TRIAL_CRATE_ROUNDS);
}

// Takes both heights from the terrain, so the range follows the ground when the demo's hills are
// changed. The car's spawner and the crate share one z, passed once as {3}, and differ in x.
std::string range_placements(const DemoTerrain& terrain) {
  // The level places the spawner rather than the car, and the spawner makes the car. It is set 1
  // above the ground while the crate's origin lies right on it. Heights are rounded to two
  // decimals: ground at 41.237 would give 42.24 for the spawner and 41.24 for a crate at the same
  // height.
  return fmt::format(
      "rem *** the range behind the northern hill ***\r\n"
      "Object.create {0}_Spawner\r\n"
      "Object.absolutePosition {1}/{2:.2f}/{3}\r\n"
      "Object.rotation 180/0/0\r\n"
      "Object.create {4}\r\n"
      "Object.absolutePosition {5}/{6:.2f}/{3}\r\n",
      DEMO_ARMOURED_CAR, DEMO_RANGE_X_M, demo_height_m(terrain, DEMO_RANGE_X_M, DEMO_RANGE_Z_M) + 1, DEMO_RANGE_Z_M,
      DEMO_TRIAL_CRATE, DEMO_RANGE_CRATE_X_M, demo_height_m(terrain, DEMO_RANGE_CRATE_X_M, DEMO_RANGE_Z_M));
}

}  // namespace

// Works in two halves: first the templates go into objects.rfa, then the scripts that use them go
// into the level's archive. The names in both halves come from the same constants, which is what
// lets the level's lines find the templates. The level's name picks the archive as well as the
// folder inside it. Calling this twice on one layout would append the entries and the run line
// again.
void add_demo_range(ModLayout& base, std::string_view level, const DemoTerrain& terrain) {
  const RfaOptions fast{.compression = RfaCompression::Lzo1x1};
  // This reference is not used after the level's archive is fetched below, so it need not outlive
  // that call.
  auto& objects = archive_in(base, "objects.rfa", fast).files;
  const std::string car = fmt::format("objects/Vehicles/Land/{}", DEMO_ARMOURED_CAR);
  objects.push_back(text_file(car + "/Objects.con", car_objects()));
  // Sits in the same folder as Objects.con so that the sort by name runs it second; it reopens the
  // car, which has to exist by then.
  objects.push_back(text_file(car + "/Physics.con", car_physics()));
  objects.push_back(text_file("objects/Kits/TrialKit.con", trial_kit()));
  objects.push_back(text_file("objects/Supplies/Trial_Crate.con", crate_objects()));

  // The folder inside the archive repeats the archive's own path without ".rfa", and the level's
  // new entries are built on it.
  const std::string dir = fmt::format("bf1942/levels/{}", level);
  auto& files = archive_in(base, fmt::format("bf1942/levels/{}.rfa", level), fast).files;
  // Gives side 1 the trial kit at the index from the constant. Side 2 gets no line, so its kits
  // are left alone.
  files.push_back(text_file(dir + "/Conquest/TrialKit.con",
                            fmt::format("rem side 1's fifth kit\r\ngame.setKit 1 {} {}\r\n", DEMO_TRIAL_KIT_INDEX,
                                        DEMO_TRIAL_KIT)));
  // Putting the kit's script in the archive does not run it; this line does, with the path
  // relative to the level and without ".con". It is added to the conquest script and to no other
  // mode's, so the kit is conquest's alone. The text ends in CRLF, so a later addition starts on a
  // fresh line.
  append_lines(file_in(files, dir + "/Conquest.con"), "run Conquest/TrialKit\r\n");
  // Kept outside the Conquest folder, since the car and the crate are part of the place and not of
  // one mode's rules.
  files.push_back(text_file(dir + "/StaticObjects/Range.con", range_placements(terrain)));
  // Hooks the placements into the level's scripts. The path is given without the level's folder
  // and without ".con", so it must be changed along with the file name above.
  run_before_level_objects(files, dir, "StaticObjects/Range");
}

}  // namespace gamemaker
