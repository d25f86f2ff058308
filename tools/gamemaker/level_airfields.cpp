// The airfields' scripts, written as mods write them: CRLF, "rem" lines, templates reopened by "active", the
// spawn points created only on the host, the spawners placed with their object spawner id and side as the level's
// other spawners are, heights from the demo ground's height function.
#include "gamemaker/level_airfields.h"

#include <cmath>
#include <numbers>
#include <string>

#include <fmt/format.h>

#include "gamemaker/level_house.h"
#include "gamemaker/rfa_writer.h"

namespace gamemaker {

namespace {

// Builds the scripts and meshes of two airfields and adds them to a ModLayout in memory.
// add_demo_airfield_objects fills the shared archives with meshes, object templates and wheel
// scripts, while add_level_airfields puts the placements into the level's own archive and adds the
// run lines that reach them. Both sides meet only by name: a placement must spell a template
// exactly as the script that creates it. New entries are appended without looking for an earlier
// one, so a second call on the same layout would add them twice.
constexpr double RUNWAY_BEHIND_M = 20;  // the strip starts this far behind the plane

// The file names Demo\Runway and Demo\Helipad stand for the meshes that add_demo_airfield_objects
// stores under standardmesh/demo, so rename both together.
constexpr std::string_view AIRFIELD_OBJECTS =
    "rem *** airfield pieces: a runway strip and a helipad, painted on the ground ***\r\n"
    "ObjectTemplate.create SimpleObject Demo_Runway\r\n"
    "ObjectTemplate.geometry Demo_Runway_M\r\n"
    "ObjectTemplate.create SimpleObject Demo_Helipad\r\n"
    "ObjectTemplate.geometry Demo_Helipad_M\r\n"
    "\r\n"
    "GeometryTemplate.create StandardMesh Demo_Runway_M\r\n"
    "GeometryTemplate.file Demo\\Runway\r\n"
    "GeometryTemplate.create StandardMesh Demo_Helipad_M\r\n"
    "GeometryTemplate.file Demo\\Helipad\r\n";

// The Spitfire's sprung wheels under the wings and the tail, for a plane built on the Spitfire's body.
std::string plane_gear(std::string_view plane) {
  // Each setPosition belongs to the addTemplate line just before it, so keep the pairs together
  // when adding or moving a wheel.
  return fmt::format(
      "rem *** {0}: gear ***\r\n"
      "ObjectTemplate.active {0}\r\n"
      "ObjectTemplate.addTemplate Spitfire_WheelL\r\n"
      "ObjectTemplate.setPosition -1.5/-0.7/1\r\n"
      "ObjectTemplate.addTemplate Spitfire_WheelR\r\n"
      "ObjectTemplate.setPosition 1.5/-0.7/1\r\n"
      "ObjectTemplate.addTemplate Spitfire_WheelT\r\n"
      "ObjectTemplate.setPosition 0/-0.3/-4\r\n",
      plane);
}

// A point on the ground plan in metres; the height is looked up only when the script line is
// written.
struct Flat {
  double x = 0, z = 0;
};

// Yaw counts from +z toward +x, hence the sine goes to x and the cosine to z. For airfield 2 with
// yaw -90, 200 m along leads from x 1748 to 1548, while z stays at 1968 to within rounding.
Flat along(const DemoAirfield& a, double metres) {
  const double k = a.yaw_deg * std::numbers::pi / 180.0;
  return {a.plane_x_m + std::sin(k) * metres, a.plane_z_m + std::cos(k) * metres};
}

// The ground is sampled once, at the object's origin. A long piece such as the runway therefore
// lies at the height of its middle and fits only where the ground is level.
std::string placed_static(std::string_view name, Flat at, double yaw, const DemoTerrain& terrain) {
  return fmt::format("Object.create {}\r\nObject.absolutePosition {}/{:.2f}/{}\r\nObject.rotation {}/0/0\r\n", name,
                     at.x, demo_height_m(terrain, at.x, at.z), at.z, yaw);
}

std::string statics(const DemoTerrain& terrain) {
  std::string s = "rem *** the airfields' runways and helipads ***\r\n";
  for (const DemoAirfield& a : {DEMO_AIRFIELD_1, DEMO_AIRFIELD_2}) {
    // The strip's mesh is centred on its origin, so the object goes 440 / 2 - 20 = 200 m ahead of
    // the plane. For airfield 1, with the plane at x 300, the centre is at x 500 and the strip
    // covers x 280 to 720.
    s += placed_static("Demo_Runway", along(a, DEMO_RUNWAY_LENGTH_M / 2 - RUNWAY_BEHIND_M), a.yaw_deg, terrain);
    s += placed_static("Demo_Helipad", {a.helipad_x_m, a.helipad_z_m}, 0, terrain);
  }
  return s;
}

// `team` is written twice, as the object spawner id and as the side. `name` must be one of the
// ObjectSpawner templates that conquest() creates, while `tag` only names the placed object.
std::string spawner(std::string_view name, Flat at, double yaw, uint32_t team, std::string_view tag,
                    const DemoTerrain& terrain) {
  return fmt::format(
      "Object.create {0}\r\nObject.absolutePosition {1}/{2:.2f}/{3}\r\nObject.rotation {4}/0/0\r\n"
      "Object.setOSId {5}\r\nObject.setName {6}\r\nobject.team {5}\r\n",
      name, at.x, demo_height_m(terrain, at.x, at.z) + DEMO_AIRFIELD_SPAWN_LIFT_M, at.z, yaw, team, tag);
}

std::string conquest(std::string_view level, const DemoTerrain& terrain) {
  // The text runs in order: templates first, then the host's block, then the placed spawners.
  // Groups 5 and 6 are written out here and must agree with DEMO_AIRFIELD_SPAWN_GROUP_1 and
  // DEMO_AIRFIELD_SPAWN_GROUP_2. The block opened by "if v_arg1 == host" is still open at the end
  // of this literal.
  std::string s = fmt::format(
      "rem *** the airfields: a plane at each runway's end, a helicopter on each pad, a pilots' spawn point at each plane ***\r\n"
      "rem the pilots' spawn points stand at the cockpits, each in a group of its own: a bot that chooses it climbs\r\n"
      "rem straight in, and while the plane is away nobody spawns there\r\n"
      "ObjectTemplate.create SpawnPoint {0}_Sp_Airfield1\r\n"
      "ObjectTemplate.setGroup 5\r\n"
      "ObjectTemplate.setAIEnterOnSpawn 1\r\n"
      "ObjectTemplate.create SpawnPoint {0}_Sp_Airfield2\r\n"
      "ObjectTemplate.setGroup 6\r\n"
      "ObjectTemplate.setAIEnterOnSpawn 1\r\n"
      "\r\n"
      "ObjectTemplate.create ObjectSpawner Demo_Planes_Airfield1\r\n"
      "ObjectTemplate.setObjectTemplate 1 Stuka\r\n"
      "ObjectTemplate.setObjectTemplate 2 Spitfire\r\n"
      "ObjectTemplate.spawnDelay 30\r\n"
      "ObjectTemplate.team 1\r\n"
      "ObjectTemplate.create ObjectSpawner Demo_Planes_Airfield2\r\n"
      "ObjectTemplate.setObjectTemplate 1 Stuka\r\n"
      "ObjectTemplate.setObjectTemplate 2 Spitfire\r\n"
      "ObjectTemplate.spawnDelay 30\r\n"
      "ObjectTemplate.team 2\r\n"
      "ObjectTemplate.create ObjectSpawner Demo_Helicopters_Airfield2\r\n"
      "ObjectTemplate.setObjectTemplate 1 Sikorsky_H5\r\n"
      "ObjectTemplate.setObjectTemplate 2 Sikorsky_H5\r\n"
      "ObjectTemplate.spawnDelay 60\r\n"
      "ObjectTemplate.team 2\r\n"
      "\r\n"
      "if v_arg1 == host\r\n"
      "  SpawnPointManager.group 5\r\n"
      "  SpawnPointManager.groupTeam 1\r\n"
      "  SpawnPointManager.groupEnableToChangeTeam 0\r\n"
      "  SpawnPointManager.group 6\r\n"
      "  SpawnPointManager.groupTeam 2\r\n"
      "  SpawnPointManager.groupEnableToChangeTeam 0\r\n",
      level);
  // Spawn points stand at ground height, without the lift that spawner() adds. The lines are
  // indented because they fall inside the host's block.
  const auto spawn_point = [&](std::string_view name, const DemoAirfield& a) {
    return fmt::format("  Object.create {}\r\n  Object.absolutePosition {}/{:.2f}/{}\r\n  Object.rotation {}/0/0\r\n",
                       name, a.spawn_x_m, demo_height_m(terrain, a.spawn_x_m, a.spawn_z_m), a.spawn_z_m, a.yaw_deg);
  };
  s += spawn_point(fmt::format("{}_Sp_Airfield1", level), DEMO_AIRFIELD_1);
  s += spawn_point(fmt::format("{}_Sp_Airfield2", level), DEMO_AIRFIELD_2);
  // Closes the host's block, so both spawn points have to be appended before this line and the
  // spawners, which are not limited to the host, after it.
  s += "endif\r\n\r\n";
  const DemoAirfield& a1 = DEMO_AIRFIELD_1;
  const DemoAirfield& a2 = DEMO_AIRFIELD_2;
  s += spawner("Demo_Planes_Airfield1", {a1.plane_x_m, a1.plane_z_m}, a1.yaw_deg, 1, "Airfield1_Planes", terrain);
  s += spawner("Demo_Planes_Airfield2", {a2.plane_x_m, a2.plane_z_m}, a2.yaw_deg, 2, "Airfield2_Planes", terrain);
  s += spawner("Demo_Helicopters_Airfield2", {a2.helipad_x_m, a2.helipad_z_m}, 0, 2, "Airfield2_Helicopters",
               terrain);
  return s;
}

// No collision mesh is set, which is what leaves the piece without a solid part. The box serves
// both as the bounds and as the single level of detail.
std::vector<uint8_t> painted_mesh(const Box& box) {
  sm::StandardMesh mesh{.version = 10, .bounds_min = box.min, .bounds_max = box.max};
  mesh.lods.push_back(box_lod(box.min, box.max, "Demo\\Tarmac"));
  return sm_bytes(mesh);
}

}  // namespace

void add_demo_airfield_objects(ModLayout& base) {
  const RfaOptions fast{.compression = RfaCompression::Lzo1x1};
  auto& meshes = archive_in(base, "standardmesh.rfa", fast).files;
  meshes.push_back(RfaFile{.name = "standardmesh/demo/runway.sm", .data = painted_mesh(DEMO_RUNWAY_BOX)});
  meshes.push_back(RfaFile{.name = "standardmesh/demo/helipad.sm", .data = painted_mesh(DEMO_HELIPAD_BOX)});
  // Asking for this archive may add it and move the others, so `meshes` must not be used from here
  // on.
  auto& objects = archive_in(base, "objects.rfa", fast).files;
  objects.push_back(text_file("objects/buildings/Airfield/objects.con", AIRFIELD_OBJECTS));
  objects.push_back(text_file("objects/vehicles/Air/Stuka/Physics.con", plane_gear("Stuka")));
  objects.push_back(text_file("objects/vehicles/Air/Stuka_Bomber/Physics.con", plane_gear("Stuka_Bomber")));
}

void add_level_airfields(ModLayout& base, std::string_view level, const DemoTerrain& terrain) {
  const RfaOptions fast{.compression = RfaCompression::Lzo1x1};
  const std::string dir = fmt::format("bf1942/levels/{}", level);
  auto& files = archive_in(base, fmt::format("bf1942/levels/{}.rfa", level), fast).files;
  files.push_back(text_file(dir + "/StaticObjects/Airfields.con", statics(terrain)));
  // Given without ".con", as run lines name scripts; it must match the path of the entry added
  // just above.
  run_before_level_objects(files, dir, "StaticObjects/Airfields");
  files.push_back(text_file(dir + "/Conquest/Airfields.con", conquest(level, terrain)));
  // The word "host" arrives in Airfields.con as v_arg1, which its if block tests; without it the
  // spawn points would not be created. file_in starts an empty Conquest.con when the level has
  // none yet.
  append_lines(file_in(files, dir + "/Conquest.con"), "run Conquest/Airfields host\r\n");
}

}  // namespace gamemaker
