// The walking course's mesh and scripts and the level's path-finding settings, written as a mod writes them:
// mixed-case commands, back slashes, CRLF line ends, rem lines, a search map for a level of detail the server
// does not read and a spawn-point list with a piece of the wrong shape.
#include "gamemaker/level_course.h"

#include <algorithm>

#include <fmt/format.h>

#include "gamemaker/rfa_writer.h"

namespace gamemaker {

namespace {

constexpr float OVERLAP_M = 0.1f;  // how far the lintel reaches into the wall beside the doorway

constexpr std::string_view OBJECTS =
    "rem *** the walking course: ladder tower, jump gap, doorway wall, walled pit ***\r\n"
    "ObjectTemplate.create Bundle Demo_NavCourse\r\n"
    "ObjectTemplate.hasCollisionPhysics 1\r\n"
    "ObjectTemplate.geometry Demo_NavCourse_M\r\n"
    "\r\n"
    "GeometryTemplate.create StandardMesh Demo_NavCourse_M\r\n"
    "GeometryTemplate.file Demo\\NavCourse\r\n"
    "\r\n"
    "ObjectTemplate.create SimpleObject Demo_CourseLadder\r\n"
    "ObjectTemplate.hasCollisionPhysics 1\r\n"
    "ObjectTemplate.geometry Demo_CourseLadder_M\r\n"
    "\r\n"
    "GeometryTemplate.create StandardMesh Demo_CourseLadder_M\r\n"
    "GeometryTemplate.file Demo\\CourseLadder\r\n";

constexpr std::string_view PATHFINDING =
    "rem *** AI path finding ***\r\n"
    "rem ai.addSearchMap <kind> <size> <wading depth> <slope> <radius> <low> <high>\r\n"
    "AI.addSearchMap Tank0 2048 0 30 3.0 0.3 2.5\r\n"
    "ai.AddSearchMap Infantry1   2048 1.5 30 1.0 0.4 2.0\r\n"
    "ai.addSearchMap Tank0Level1 1024 0 30 3.0 0.3 2.5\r\n"
    "\r\n"
    "ai.setMapSpawnPoints 0 1030/1020,900/690\r\n"
    "AI.setMapSpawnPoints 1 1030/1020 912/690 1/2/3\r\n";

}  // namespace

std::vector<Box> course_boxes() {
  std::vector<Box> boxes{COURSE_TOWER, COURSE_GAP_NEAR, COURSE_GAP_FAR, COURSE_DOOR_FLOOR};
  // The doorway wall: 10 m long, 2.5 m high, with the door's lintel above the opening.
  const Box& door = COURSE_DOOR;
  const float x0 = COURSE_WALL_X_M, x1 = COURSE_WALL_X_M + 0.2f;
  // The lintel reaches into the wall on both sides: boxes that met edge to edge would share edges, and a mesh with
  // an edge twice in one direction is not consistently wound, so the mesh build could tell no inside of its boxes
  // (the tower's walled-in floor would stay walkable) and no face's up side.
  boxes.push_back(Box{{x0, 0, -3}, {x1, 2.5f, door.min.z}});
  boxes.push_back(Box{{x0, 0, door.max.z}, {x1, 2.5f, 7}});
  boxes.push_back(Box{{x0, door.max.y, door.min.z - OVERLAP_M}, {x1, 2.5f, door.max.z + OVERLAP_M}});
  // The pit's walls: thin (no floor on top), tall, and reaching down into the ground, which falls away from the
  // course's origin, so that nothing passes under them. The gap in the east wall lets a walker out, but the mesh,
  // which keeps the walker's radius off every wall, closes it.
  const Box& pit = COURSE_PIT;
  const float t = 0.3f, top = COURSE_PIT_WALL_TOP_M, foot = -1.5f;
  boxes.push_back(Box{{pit.min.x - t, foot, pit.min.z - t}, {pit.max.x + t, top, pit.min.z}});
  boxes.push_back(Box{{pit.min.x - t, foot, pit.max.z}, {pit.max.x + t, top, pit.max.z + t}});
  // The west and east walls reach into the south and north ones, for the same reason as the lintel.
  const float lo = pit.min.z - t / 2, hi = pit.max.z + t / 2;
  boxes.push_back(Box{{pit.min.x - t, foot, lo}, {pit.min.x, top, hi}});
  const float mid = (pit.min.z + pit.max.z) / 2, half = COURSE_PIT_GAP_M / 2;
  boxes.push_back(Box{{pit.max.x, foot, lo}, {pit.max.x + t, top, mid - half}});
  boxes.push_back(Box{{pit.max.x, foot, mid + half}, {pit.max.x + t, top, hi}});
  return boxes;
}

std::vector<Box> course_ladder_boxes() {
  const float low = -COURSE_LADDER_LENGTH_M, split = low / 2;
  return {Box{{-0.5f, low, 0}, {-0.4f, 0, 0.1f}, 192}, Box{{0.4f, low, 0}, {0.5f, 0, 0.1f}, 193},
          Box{{-0.4f, low, 0.02f}, {0.4f, split, 0.08f}, 194}, Box{{-0.4f, split, 0.02f}, {0.4f, 0, 0.08f}, 195}};
}

std::string_view course_pathfinding_script() { return PATHFINDING; }

void add_level_course(ModLayout& base, std::string_view level, const DemoTerrain& terrain) {
  const RfaOptions fast{.compression = RfaCompression::Lzo1x1};
  const std::vector<Box> boxes = course_boxes();
  sm::StandardMesh mesh{.version = 10, .bounds_min = {0, -1.5f, -5}, .bounds_max = {36, COURSE_TOWER_TOP_M, 9},
                        .collision = {boxes_mesh(boxes)}};
  mesh.lods.push_back(box_lod(mesh.bounds_min, mesh.bounds_max, "Demo\\NavCourse"));
  archive_in(base, "standardmesh.rfa", fast).files.push_back(RfaFile{.name = "standardmesh/demo/navcourse.sm",
                                                                    .data = sm_bytes(mesh)});
  sm::StandardMesh ladder{.version = 10, .bounds_min = {-0.5f, -COURSE_LADDER_LENGTH_M, 0},
                          .bounds_max = {0.5f, 0, 0.1f}, .collision = {boxes_mesh(course_ladder_boxes())}};
  ladder.lods.push_back(box_lod(ladder.bounds_min, ladder.bounds_max, "Demo\\CourseLadder"));
  archive_in(base, "standardmesh.rfa", fast).files.push_back(RfaFile{.name = "standardmesh/demo/courseladder.sm",
                                                                    .data = sm_bytes(ladder)});
  archive_in(base, "objects.rfa", fast)
      .files.push_back(RfaFile{.name = "objects/demo_navcourse/objects.con",
                               .data = std::vector<uint8_t>(OBJECTS.begin(), OBJECTS.end())});

  const DemoMeshPlacement& p = DEMO_COURSE;
  const double y = placed_height_m(terrain, p);
  const std::string placement =
      fmt::format("rem *** the walking course ***\r\nObject.create {}\r\nObject.absolutePosition "
                  "{}/{:.2f}/{}\r\nObject.create {}\r\nObject.absolutePosition {}/{:.2f}/{}\r\n"
                  "Object.rotation {}/0/0\r\n",
                  p.template_name, p.x_m, y, p.z_m, COURSE_LADDER, p.x_m + COURSE_LADDER_X_M,
                  y + COURSE_LADDER_TOP_M, p.z_m + COURSE_LADDER_Z_M, COURSE_LADDER_YAW_DEG);
  const std::string dir = fmt::format("bf1942/levels/{}", level);
  auto& level_files = archive_in(base, fmt::format("bf1942/levels/{}.rfa", level), fast).files;
  level_files.push_back(RfaFile{.name = dir + "/StaticObjects/NavCourse.con",
                                .data = std::vector<uint8_t>(placement.begin(), placement.end())});
  level_files.push_back(RfaFile{.name = dir + "/AIpathFinding.con",
                                .data = std::vector<uint8_t>(PATHFINDING.begin(), PATHFINDING.end())});
  // After the runs at the head of the level's StaticObjects.con, before the level's own objects.
  insert_after_head_runs(file_in(level_files, dir + "/StaticObjects.con"), "run StaticObjects/NavCourse\r\n");
}

}  // namespace gamemaker
