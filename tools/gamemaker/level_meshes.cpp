// The demo level's meshes and the scripts that place them, written as a mod writes them: mixed case, back
// slashes in file names, CRLF line ends, a stray rem line.
#include "gamemaker/level_meshes.h"

#include <cmath>

#include <fmt/format.h>

#include "gamemaker/rfa_writer.h"

namespace gamemaker {

namespace {

RfaFile file(std::string name, std::vector<uint8_t> data) { return RfaFile{.name = std::move(name), .data = std::move(data)}; }

std::vector<uint8_t> text(std::string_view t) { return std::vector<uint8_t>(t.begin(), t.end()); }

// The bounds are the union of the `render` boxes alone, and the single drawn level is one box
// filling them, so the stilt house looks like a solid block though its collision has open space
// between the pillars. `render` must not be empty, as the bounds start from its first box.
// `collision` may differ from what is drawn, and an empty list gives a mesh without collision.
sm::StandardMesh mesh_of(const std::vector<Box>& render, std::vector<sm::SmCollision> collision) {
  base::Vec3f lo = render.front().min, hi = render.front().max;
  for (const Box& b : render) {
    lo = {std::min(lo.x, b.min.x), std::min(lo.y, b.min.y), std::min(lo.z, b.min.z)};
    hi = {std::max(hi.x, b.max.x), std::max(hi.y, b.max.y), std::max(hi.z, b.max.z)};
  }
  sm::StandardMesh m{.version = 10, .bounds_min = lo, .bounds_max = hi, .collision = std::move(collision)};
  m.lods.push_back(box_lod(lo, hi, "Demo\\Texture"));
  return m;
}

std::vector<Box> house_boxes() {
  std::vector<Box> boxes{HOUSE_FLOOR, HOUSE_ROOF};
  const float c = 5.6f, h = HOUSE_PILLAR_HALF_M;
  // Each pillar is a square of side 2h round its corner point: x = 5.6 gives 5.4 to 5.8, inside
  // the slabs' edge at 6. It runs from the ground through the floor slab (3 to 3.3 m) up to the
  // roof's underside at 6 m.
  for (float x : {-c, c}) {
    for (float z : {-c, c}) boxes.push_back(Box{{x - h, 0, z - h}, {x + h, 6, z + h}});
  }
  return boxes;
}

// Settings apply to the template created last, so a line's place decides what it changes. Each
// GeometryTemplate.file value has to match an entry add_level_meshes writes, apart from case,
// slashes and extension: "Demo\\Wall" is standardmesh/demo/wall.sm. Demo_Hull has no geometry of
// its own; the chain to it goes through Demo_Hull_Lod to Demo_Hull_High and Demo_Hull_M.
constexpr std::string_view OBJECTS =
    "rem *** solid things of the demo level ***\r\n"
    "ObjectTemplate.create SimpleObject Demo_Wall\r\n"
    "ObjectTemplate.geometry Demo_Wall_M\r\n"
    "ObjectTemplate.hasCollisionPhysics 1\r\n"
    "ObjectTemplate.setDamage 12\r\n"
    "\r\n"
    "ObjectTemplate.create SimpleObject Demo_Window\r\n"
    "ObjectTemplate.geometry Demo_Window_M\r\n"
    "ObjectTemplate.setHasCollisionPhysics \" 1 \"\r\n"
    "\r\n"
    "ObjectTemplate.create Obstacle Demo_Net\r\n"
    "ObjectTemplate.geometry Demo_Net_M\r\n"
    "ObjectTemplate.hasCollisionPhysics 1\r\n"
    "ObjectTemplate.addToCollisionGroup C_CGProjectiles\r\n"
    "\r\n"
    "ObjectTemplate.create Bundle Demo_Stilt_House\r\n"
    "ObjectTemplate.hasCollisionPhysics 1\r\n"
    "ObjectTemplate.geometry Demo_Stilt_House_M\r\n"
    "\r\n"
    "rem the hull: its collision comes from the most detailed level of its LOD child\r\n"
    "ObjectTemplate.create SimpleObject Demo_Hull\r\n"
    "ObjectTemplate.hasCollisionPhysics 1\r\n"
    "ObjectTemplate.addTemplate Demo_Hull_Lod\r\n"
    "ObjectTemplate.create LodObject Demo_Hull_Lod\r\n"
    "ObjectTemplate.lodSelector Demo_Hull_Selector\r\n"
    "ObjectTemplate.addTemplate Demo_Hull_High\r\n"
    "ObjectTemplate.addTemplate Demo_Hull_Low\r\n"
    "ObjectTemplate.create SimpleObject Demo_Hull_High\r\n"
    "ObjectTemplate.geometry Demo_Hull_M\r\n"
    "ObjectTemplate.create SimpleObject Demo_Hull_Low\r\n"
    "ObjectTemplate.geometry Demo_Hull_Low_M\r\n"
    "LodSelectorTemplate.create DistCompareSelector Demo_Hull_Selector\r\n"
    "\r\n"
    "GeometryTemplate.create StandardMesh Demo_Wall_M\r\n"
    "GeometryTemplate.file Demo\\Wall\r\n"
    "GeometryTemplate.create StandardMesh Demo_Window_M\r\n"
    "GeometryTemplate.file Demo\\Window\r\n"
    "GeometryTemplate.create StandardMesh Demo_Net_M\r\n"
    "GeometryTemplate.file demo\\net\r\n"
    "GeometryTemplate.create StandardMesh Demo_Stilt_House_M\r\n"
    "GeometryTemplate.file Demo\\Stilt_House\r\n"
    "GeometryTemplate.create StandardMesh Demo_Hull_M\r\n"
    "GeometryTemplate.file Demo\\Hull\r\n"
    "GeometryTemplate.create StandardMesh Demo_Hull_Low_M\r\n"
    "GeometryTemplate.file Demo\\Hull_Low\r\n";

}  // namespace

// Rounds to the value that "{:.2f}" prints in the placement scripts, so callers compare against
// the number in the script: 23.4567 becomes 2345.67, then 2346, then 23.46.
double placed_height_m(const DemoTerrain& terrain, const DemoMeshPlacement& p) {
  return std::round(demo_height_m(terrain, p.x_m, p.z_m) * 100.0) / 100.0;
}

void add_level_meshes(ModLayout& base, std::string_view level, const DemoTerrain& terrain) {
  const RfaOptions fast{.compression = RfaCompression::Lzo1x1};
  auto& meshes = archive_in(base, "standardmesh.rfa", fast).files;
  meshes.push_back(file("standardmesh/demo/wall.sm", sm_bytes(mesh_of({WALL_BOX}, {boxes_mesh({WALL_BOX})}))));
  meshes.push_back(
      file("standardmesh/demo/window.sm", sm_bytes(mesh_of({WINDOW_BOX}, {boxes_mesh({WINDOW_BOX})}))));
  meshes.push_back(file("standardmesh/demo/net.sm", sm_bytes(mesh_of({NET_BOX}, {boxes_mesh({NET_BOX})}))));
  meshes.push_back(
      file("standardmesh/demo/stilt_house.sm", sm_bytes(mesh_of(house_boxes(), {boxes_mesh(house_boxes())}), 1)));
  // The coarse box comes first and the fine one second. They differ enough to tell apart: at a
  // height of 2 m a point can lie in the coarse box (top 2.5 m) but not in the fine one (top 1.8
  // m).
  meshes.push_back(file("standardmesh/demo/hull.sm",
                        sm_bytes(mesh_of({HULL_COARSE}, {boxes_mesh({HULL_COARSE}), boxes_mesh({HULL_FINE})}))));
  // No collision here, so the hull's can come only from the high level's mesh.
  meshes.push_back(file("standardmesh/demo/hull_low.sm", sm_bytes(mesh_of({HULL_COARSE}, {}))));

  auto& objects = archive_in(base, "objects.rfa", fast).files;
  objects.push_back(file("objects/demo_solids/objects.con", text(OBJECTS)));

  std::string placements = "rem *** solid things ***\r\n";
  for (const DemoMeshPlacement& p : DEMO_MESH_PLACEMENTS) {
    // Object.create has to come first, as the lines after it act on the object just created. The
    // yaw is the first of the three rotation numbers.
    placements += fmt::format("Object.create {}\r\nObject.absolutePosition {}/{:.2f}/{}\r\nObject.rotation {}/0/0\r\n",
                              p.template_name, p.x_m, placed_height_m(terrain, p), p.z_m, p.yaw_deg);
    if (!p.scale.empty()) placements += fmt::format("Object.geometry.scale {}\r\n", p.scale);
  }
  const std::string dir = fmt::format("bf1942/levels/{}", level);
  auto& level_files = archive_in(base, fmt::format("bf1942/levels/{}.rfa", level), fast).files;
  level_files.push_back(file(dir + "/StaticObjects/Meshes.con", text(placements)));
  // Taken only after the push_back above, which may move the vector's elements and leave an
  // earlier reference dangling.
  RfaFile& statics = file_in(level_files, dir + "/StaticObjects.con");
  const std::string_view run = "run StaticObjects/Meshes\r\n";
  // Put at the very front, so these objects are placed before those of the scripts and lines
  // already there. The line's own CRLF keeps it apart from the old first line.
  statics.data.insert(statics.data.begin(), run.begin(), run.end());
}

}  // namespace gamemaker
