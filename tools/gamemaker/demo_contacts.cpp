// The crate's template and mesh. Its script sits beside the other props' and runs with the objects archive.
#include "gamemaker/demo_contacts.h"

#include <string>

#include <fmt/format.h>

#include "gamemaker/demo_armour.h"
#include "gamemaker/level_house.h"

namespace gamemaker {
namespace {

// The crate is a PlayerControlObject but gets no seat and no entry point, so there is no place in
// it for a player. It has mobile physics and a mass of 40, which lets it be pushed. Its hit points
// are left to the damage pass in demo_armour.cpp, which reopens Crate_Wood by name; a new name
// here has to be carried over there.
constexpr std::string_view CRATE_OBJECTS =
    "rem *** a wooden crate that can be pushed about ***\r\n"
    "ObjectTemplate.create PlayerControlObject Crate_Wood\r\n"
    "ObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.hasCollisionPhysics 1\r\n"
    "ObjectTemplate.geometry Crate_Wood_m\r\n"
    "ObjectTemplate.setMass 40\r\n"
    "ObjectTemplate.drag 0.5\r\n"
    "\r\n"
    "GeometryTemplate.create StandardMesh Crate_Wood_m\r\n"
    "GeometryTemplate.file Props/Crate_Wood\r\n";

// The harm is the Obstacle's own Damage value of 12.5, not a material: the mesh for it is built
// with face material 0. The doubled backslash is C++ escaping, so the script reads
// "Props\Barbwire", while the crate's path uses a forward slash.
constexpr std::string_view FENCE_OBJECTS =
    "rem *** barbed wire: hurts whoever walks into it ***\r\n"
    "ObjectTemplate.create Obstacle Barbwire_Fence\r\n"
    "ObjectTemplate.hasCollisionPhysics 1\r\n"
    "ObjectTemplate.Damage 12.5\r\n"
    "ObjectTemplate.geometry Barbwire_Fence_M\r\n"
    "GeometryTemplate.create StandardMesh Barbwire_Fence_M\r\n"
    "GeometryTemplate.file Props\\Barbwire\r\n";

// A lorry whose axles hang from an engine each; the wheels grip by their engine.
constexpr std::string_view TRUCK_OBJECTS =
    "rem *** Opel Blitz: one engine per axle ***\r\n"
    "ObjectTemplate.create PlayerControlObject Opel_Blitz\r\n"
    "ObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.hasCollisionPhysics 1\r\n"
    "ObjectTemplate.geometry Opel_Blitz_Hull_M\r\n"
    "ObjectTemplate.setMass 1800\r\n"
    "ObjectTemplate.addTemplate Opel_Blitz_DriverSeat\r\n"
    "ObjectTemplate.setPosition -0.5/1.6/2\r\n"
    "ObjectTemplate.addTemplate Opel_Blitz_DriverEntry\r\n"
    "ObjectTemplate.setPosition -1.6/1/2\r\n"
    "ObjectTemplate.addTemplate Opel_Blitz_FrontEngine\r\n"
    "ObjectTemplate.setPosition 0/0.5/2\r\n"
    "ObjectTemplate.addTemplate Opel_Blitz_RearEngine\r\n"
    "ObjectTemplate.setPosition 0/0.5/-2\r\n"
    "ObjectTemplate.create SeatObject Opel_Blitz_DriverSeat\r\n"
    "ObjectTemplate.create EntryPoint Opel_Blitz_DriverEntry\r\n"
    "ObjectTemplate.setEntryRadius 3\r\n"
    "\r\n"
    "ObjectTemplate.create Engine Opel_Blitz_FrontEngine\r\n"
    "ObjectTemplate.setEngineType c_ETCar\r\n"
    "ObjectTemplate.setMinRotation 0/0/-1\r\n"
    "ObjectTemplate.setMaxRotation 2000/0/1\r\n"
    "ObjectTemplate.setMaxSpeed 0/0/1\r\n"
    "ObjectTemplate.setAcceleration 0/0/2\r\n"
    "ObjectTemplate.setInputToRoll c_PIThrottle\r\n"
    "ObjectTemplate.setAutomaticReset 1\r\n"
    "ObjectTemplate.torque 30\r\n"
    "ObjectTemplate.setDifferential 5\r\n"
    "ObjectTemplate.addTemplate Opel_Blitz_FrontAxle\r\n"
    "ObjectTemplate.setPosition 0/-0.5/0\r\n"
    "ObjectTemplate.create Engine Opel_Blitz_RearEngine\r\n"
    "ObjectTemplate.setEngineType 2\r\n"
    "ObjectTemplate.minRotation 0/0/-1\r\n"
    "ObjectTemplate.maxRotation 2000/0/1\r\n"
    "ObjectTemplate.maxSpeed 0/0/1\r\n"
    "ObjectTemplate.acceleration 0/0/2\r\n"
    "ObjectTemplate.inputToRoll 3\r\n"
    "ObjectTemplate.automaticReset 1\r\n"
    "ObjectTemplate.setTorque 30\r\n"
    "ObjectTemplate.differential 5\r\n"
    "ObjectTemplate.addTemplate Opel_Blitz_RearAxle\r\n"
    "ObjectTemplate.setPosition 0/-0.5/0\r\n"
    "\r\n"
    "rem the axles hang on springs\r\n"
    "ObjectTemplate.create Spring Opel_Blitz_FrontAxle\r\n"
    "ObjectTemplate.hasCollisionPhysics 1\r\n"
    "ObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.geometry Opel_Blitz_Axle_M\r\n"
    "ObjectTemplate.grip c_PGFEngineGrip\r\n"
    "ObjectTemplate.setStrength 30\r\n"
    "ObjectTemplate.setDamping 4\r\n"
    "ObjectTemplate.create Spring Opel_Blitz_RearAxle\r\n"
    "ObjectTemplate.hasCollisionPhysics 1\r\n"
    "ObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.geometry Opel_Blitz_Axle_M\r\n"
    "ObjectTemplate.grip C_PGFENGINEGRIP\r\n"
    "ObjectTemplate.Strength 30\r\n"
    "ObjectTemplate.Damping 4\r\n"
    "\r\n"
    "GeometryTemplate.create StandardMesh Opel_Blitz_Hull_M\r\n"
    "GeometryTemplate.file Vehicles/Opel_Blitz_Hull\r\n"
    "GeometryTemplate.create StandardMesh Opel_Blitz_Axle_M\r\n"
    "GeometryTemplate.file Vehicles/Opel_Blitz_Axle\r\n";

// A mesh of one box whose collision faces are of `face_material` and whose look is `texture`.
std::vector<uint8_t> box_file(const Box& box, const char* texture, uint32_t face_material = 0) {
  // Only the corners of the box are used. A material stored in the Box itself has no effect here,
  // so a caller that wants one must pass it as face_material, as the lorry's parts do; otherwise
  // the faces get 0.
  sm::StandardMesh mesh{.version = 10, .bounds_min = box.min, .bounds_max = box.max};
  mesh.collision.push_back(box_mesh(box.min, box.max, face_material));
  mesh.lods.push_back(box_lod(box.min, box.max, texture));
  return sm_bytes(mesh);
}

}  // namespace

// Adds the meshes, then the scripts that name them, and last the wire's placement in the level.
// The crate and the lorry get templates only and are not placed here. This has to run before
// add_demo_armour, whose tweak scripts reopen Crate_Wood and Opel_Blitz.
void add_demo_contacts(ModLayout& mod, std::string_view level, const DemoTerrain& terrain) {
  auto& meshes = archive_in(mod, "standardmesh.rfa", RfaOptions{.compression = RfaCompression::Lzo1x1}).files;
  meshes.push_back(RfaFile{.name = "standardmesh/Props/Crate_Wood.sm", .data = box_file(DEMO_CRATE_BOX, "Props\\Wood")});
  // The lorry's hull and axles are of the material its armour names.
  meshes.push_back(RfaFile{.name = "standardmesh/Vehicles/Opel_Blitz_Hull.sm",
                           .data = box_file(DEMO_TRUCK_HULL_BOX, "Vehicles\\Opel", JEEP_MATERIAL)});
  // Both axle templates name the same geometry, so one mesh serves front and rear. Their places
  // come from the script: the front engine at 0/0.5/2 and its axle at 0/-0.5/0 below it add up to
  // 0/0/2 from the hull, the rear pair to 0/0/-2.
  meshes.push_back(RfaFile{.name = "standardmesh/Vehicles/Opel_Blitz_Axle.sm",
                           .data = box_file(DEMO_TRUCK_AXLE_BOX, "Vehicles\\Opel", JEEP_MATERIAL)});
  auto& objects = archive_in(mod, "objects.rfa", RfaOptions{.compression = RfaCompression::Lzo1x1}).files;
  // The name Objects.con sorts before the Tweaks.con that the damage pass puts into the same
  // folder, so the crate exists by the time it is reopened. The lorry's script below relies on the
  // same order.
  objects.push_back(RfaFile{.name = "objects/Props/Crate_Wood/Objects.con",
                            .data = base::Bytes(CRATE_OBJECTS.begin(), CRATE_OBJECTS.end())});
  objects.push_back(RfaFile{.name = "objects/Vehicles/Land/Opel_Blitz/Objects.con",
                            .data = base::Bytes(TRUCK_OBJECTS.begin(), TRUCK_OBJECTS.end())});

  meshes.push_back(RfaFile{.name = "standardmesh/Props/Barbwire.sm", .data = box_file(DEMO_FENCE_BOX, "Props\\Wire")});
  objects.push_back(RfaFile{.name = "objects/Props/Barbwire/Objects.con",
                            .data = base::Bytes(FENCE_OBJECTS.begin(), FENCE_OBJECTS.end())});

  const DemoMeshPlacement& p = DEMO_FENCE_AT;
  // The height is taken from the terrain at the fence's own place and written with two decimals,
  // so changing DEMO_FENCE_AT is enough to move the wire. The yaw goes into the first of the three
  // rotation numbers.
  const std::string placement = fmt::format(
      "rem *** wire across the plain ***\r\nObject.create {}\r\nObject.absolutePosition {}/{:.2f}/{}\r\n"
      "Object.rotation {}/0/0\r\n",
      p.template_name, p.x_m, placed_height_m(terrain, p), p.z_m, p.yaw_deg);
  const std::string dir = fmt::format("bf1942/levels/{}", level);
  auto& level_files = archive_in(mod, fmt::format("bf1942/levels/{}.rfa", level),
                                 RfaOptions{.compression = RfaCompression::Lzo1x1}).files;
  level_files.push_back(RfaFile{.name = dir + "/StaticObjects/Wire.con",
                                .data = base::Bytes(placement.begin(), placement.end())});
  // The second argument is the level folder and the third the script below it, without ".con".
  // Together they must spell the entry added above, or the wire's script would not be found.
  run_before_level_objects(level_files, dir, "StaticObjects/Wire");
}

}  // namespace gamemaker
