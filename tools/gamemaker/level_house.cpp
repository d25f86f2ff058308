// The cottage's mesh and scripts, written as a mod writes them: a bundle with its own geometry, mixed case, back
// slashes in the file name, CRLF line ends and a rem line.
#include "gamemaker/level_house.h"

#include <algorithm>

#include <fmt/format.h>

#include "gamemaker/rfa_writer.h"

namespace gamemaker {

namespace {

constexpr std::string_view OBJECTS =
    "rem *** a cottage on piers: floor, walls with a glazed window and a door, flat roof ***\r\n"
    "ObjectTemplate.create Bundle Demo_Cottage\r\n"
    "ObjectTemplate.hasCollisionPhysics 1\r\n"
    "ObjectTemplate.geometry Demo_Cottage_M\r\n"
    "\r\n"
    "GeometryTemplate.create StandardMesh Demo_Cottage_M\r\n"
    "GeometryTemplate.file Demo\\Cottage\r\n";

}  // namespace

std::vector<Box> cottage_boxes() {
  const float w = COTTAGE_WALL_M, floor = COTTAGE_FLOOR_TOP_M, top = COTTAGE_WALL_TOP_M;
  const Box& win = COTTAGE_WINDOW;
  const Box& door = COTTAGE_DOOR;
  std::vector<Box> boxes;
  for (float x : {-4.7f, 4.7f}) {
    for (float z : {-3.7f, 3.7f}) {
      boxes.push_back(Box{{x - 0.15f, 0, z - 0.15f}, {x + 0.15f, COTTAGE_FLOOR_BOTTOM_M, z + 0.15f}});
    }
  }
  boxes.push_back(Box{{-5, COTTAGE_FLOOR_BOTTOM_M, -4}, {5, floor, 4}});
  // South wall round the window.
  boxes.push_back(Box{{-5, floor, -4}, {win.min.x, top, -4 + w}});
  boxes.push_back(Box{{win.max.x, floor, -4}, {5, top, -4 + w}});
  boxes.push_back(Box{{win.min.x, floor, -4}, {win.max.x, win.min.y, -4 + w}});
  boxes.push_back(Box{{win.min.x, win.max.y, -4}, {win.max.x, top, -4 + w}});
  boxes.push_back(COTTAGE_PANE);
  // North wall round the door.
  boxes.push_back(Box{{-5, floor, 4 - w}, {door.min.x, top, 4}});
  boxes.push_back(Box{{door.max.x, floor, 4 - w}, {5, top, 4}});
  boxes.push_back(Box{{door.min.x, door.max.y, 4 - w}, {door.max.x, top, 4}});
  // East and west walls between them.
  boxes.push_back(Box{{5 - w, floor, -4 + w}, {5, top, 4 - w}});
  boxes.push_back(Box{{-5, floor, -4 + w}, {-5 + w, top, 4 - w}});
  boxes.push_back(Box{{-5, top, -4}, {5, COTTAGE_ROOF_TOP_M, 4}});
  return boxes;
}

void add_level_house(ModLayout& base, std::string_view level, const DemoTerrain& terrain) {
  const RfaOptions fast{.compression = RfaCompression::Lzo1x1};
  const std::vector<Box> boxes = cottage_boxes();
  sm::StandardMesh mesh{.version = 10,
                        .bounds_min = {-5, 0, -4},
                        .bounds_max = {5, COTTAGE_ROOF_TOP_M, 4},
                        .collision = {boxes_mesh(boxes)}};
  mesh.lods.push_back(box_lod(mesh.bounds_min, mesh.bounds_max, "Demo\\Cottage"));
  archive_in(base, "standardmesh.rfa", fast).files.push_back(RfaFile{.name = "standardmesh/demo/cottage.sm",
                                                                    .data = sm_bytes(mesh)});
  archive_in(base, "objects.rfa", fast)
      .files.push_back(RfaFile{.name = "objects/demo_cottage/objects.con",
                               .data = std::vector<uint8_t>(OBJECTS.begin(), OBJECTS.end())});

  const DemoMeshPlacement& p = DEMO_COTTAGE;
  const std::string placement =
      fmt::format("rem *** the cottage by the solid things ***\r\nObject.create {}\r\nObject.absolutePosition "
                  "{}/{:.2f}/{}\r\nObject.rotation {}/0/0\r\n",
                  p.template_name, p.x_m, placed_height_m(terrain, p), p.z_m, p.yaw_deg);
  const std::string dir = fmt::format("bf1942/levels/{}", level);
  auto& level_files = archive_in(base, fmt::format("bf1942/levels/{}.rfa", level), fast).files;
  level_files.push_back(RfaFile{.name = dir + "/StaticObjects/Cottage.con",
                                .data = std::vector<uint8_t>(placement.begin(), placement.end())});
  run_before_level_objects(level_files, dir, "StaticObjects/Cottage");
}

void run_before_level_objects(std::vector<RfaFile>& level_files, std::string_view dir, std::string_view script) {
  // After the runs of the other writers' scripts at the head of the level's StaticObjects.con, before the level's
  // own objects, which stay the last placed.
  insert_after_head_runs(file_in(level_files, std::string(dir) + "/StaticObjects.con"), fmt::format("run {}\r\n", script));
}

}  // namespace gamemaker
