// The demo's fixed gun: a 20 mm flak gun on a base that never moves ("hasMobilePhysics" 0); its mount turns and
// lifts the barrel by the mouse, and the gunner's seat turns with it.
#include <string>

#include "gamemaker/demo_vehicles.h"

namespace gamemaker {
namespace {

// Adds one fixed gun to the demo mod: a script of its templates and a box-shaped mesh for its
// base. The base carries the mount and the entry point, and the mount carries both seat and
// barrel, so one mouse-driven turn moves gunner and gun together. A setPosition line places the
// child added just before it, so the pairs must stay together. With the mount at rest the barrel
// sits at 1 + 0.6 = 1.6 m, and shells leave 0.4 + 1.8 = 2.2 m ahead of the base's origin.
constexpr std::string_view FIXED_GUN_OBJECTS =
    "rem *** Flak 38: a fixed anti-aircraft gun ***\r\n"
    "ObjectTemplate.create PlayerControlObject Flak38\r\n"
    "ObjectTemplate.setNetworkableInfo VehicleInfo\r\n"
    "ObjectTemplate.setHasMobilePhysics 0\r\n"
    "ObjectTemplate.hasCollisionPhysics 1\r\n"
    "ObjectTemplate.geometry Flak38_Base_M\r\n"
    "ObjectTemplate.addTemplate Flak38_Mount\r\n"
    "ObjectTemplate.setPosition 0/1/0\r\n"
    "ObjectTemplate.addTemplate Flak38_Entry\r\n"
    "ObjectTemplate.setPosition 0/0.5/-1.6\r\n"
    "ObjectTemplate.setSoldierExitLocation 0/0/-2\r\n"
    "ObjectTemplate.hasArmor 1\r\n"
    "ObjectTemplate.hitPoints 200\r\n"
    "ObjectTemplate.maxHitPoints 200\r\n"
    "ObjectTemplate.create EntryPoint Flak38_Entry\r\n"
    "ObjectTemplate.setEntryRadius 2\r\n"
    "\r\n"
    "ObjectTemplate.create RotationalBundle Flak38_Mount\r\n"
    "ObjectTemplate.setMaxSpeed 60/30/0\r\n"
    "ObjectTemplate.setAcceleration 300/150/0\r\n"
    "ObjectTemplate.setMinRotation 0/-5/0\r\n"
    "ObjectTemplate.setMaxRotation 0/85/0\r\n"
    "ObjectTemplate.setInputToYaw c_PIMouseLookX\r\n"
    "ObjectTemplate.setInputToPitch c_PIMouseLookY\r\n"
    "ObjectTemplate.addTemplate Flak38_Seat\r\n"
    "ObjectTemplate.setPosition 0/0.2/-0.8\r\n"
    "ObjectTemplate.addTemplate Flak38_Gun\r\n"
    "ObjectTemplate.setPosition 0/0.6/0.4\r\n"
    "ObjectTemplate.create SeatObject Flak38_Seat\r\n"
    "ObjectTemplate.seatFlags c_seatisoutside\r\n"
    "ObjectTemplate.create FireArms Flak38_Gun\r\n"
    "ObjectTemplate.addFireArmsPosition 0/0/1.8\r\n"
    "ObjectTemplate.setProjectileTemplate Flak38_Shell\r\n"
    "ObjectTemplate.magSize 20\r\n"
    "ObjectTemplate.roundOfFire 7\r\n"
    "ObjectTemplate.velocity 900\r\n"
    "ObjectTemplate.create Projectile Flak38_Shell\r\n"
    "ObjectTemplate.setMinDamage 25\r\n"
    "\r\n"
    "GeometryTemplate.create StandardMesh Flak38_Base_M\r\n"
    "GeometryTemplate.file Vehicles/Flak38_Base\r\n";

}  // namespace

// Pushes the script and the mesh it names into two archives of the mod; nothing reaches the disk
// here.
void add_demo_fixed_gun(ModLayout& mod) {
  const RfaOptions fast{.compression = RfaCompression::Lzo1x1};
  archive_in(mod, "objects.rfa", fast).files.push_back(RfaFile{.name = "objects/vehicles/Land/Flak38/Objects.con",
                            .data = base::Bytes(FIXED_GUN_OBJECTS.begin(), FIXED_GUN_OBJECTS.end())});
  // Bounds, collision and visible shape all come from the same box, so a change to FLAK38_BASE_BOX
  // keeps what is seen and what is touched in step.
  sm::StandardMesh mesh{.version = 10, .bounds_min = FLAK38_BASE_BOX.min, .bounds_max = FLAK38_BASE_BOX.max};
  mesh.collision.push_back(box_mesh(FLAK38_BASE_BOX.min, FLAK38_BASE_BOX.max));
  mesh.lods.push_back(box_lod(FLAK38_BASE_BOX.min, FLAK38_BASE_BOX.max, "Vehicles\\Grey"));
  // This path answers the script's "GeometryTemplate.file Vehicles/Flak38_Base": the script leaves
  // out the "standardmesh/" folder and the ".sm" ending, and the folder's case differs.
  archive_in(mod, "standardmesh.rfa", fast).files.push_back(RfaFile{.name = "standardmesh/vehicles/Flak38_Base.sm", .data = sm_bytes(mesh)});
}

}  // namespace gamemaker
