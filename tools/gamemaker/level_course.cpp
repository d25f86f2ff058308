// The walking course's mesh and scripts and the level's path-finding settings, written as a mod writes them:
// mixed-case commands, back slashes, CRLF line ends, rem lines, a search map for a level of detail the server
// does not read and a spawn-point list with a piece of the wrong shape.
#include "gamemaker/level_course.h"

#include <algorithm>

#include <fmt/format.h>

#include "gamemaker/rfa_writer.h"

namespace gamemaker {

namespace {

constexpr std::string_view OBJECTS =
    "rem *** the walking course: ladder tower, jump gap, doorway wall, walled pit ***\r\n"
    "ObjectTemplate.create Bundle Demo_NavCourse\r\n"
    "ObjectTemplate.hasCollisionPhysics 1\r\n"
    "ObjectTemplate.geometry Demo_NavCourse_M\r\n"
    "\r\n"
    "GeometryTemplate.create StandardMesh Demo_NavCourse_M\r\n"
    "GeometryTemplate.file Demo\\NavCourse\r\n";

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
  std::vector<Box> boxes{COURSE_TOWER, COURSE_LADDER, COURSE_GAP_NEAR, COURSE_GAP_FAR, COURSE_DOOR_FLOOR};
  // The doorway wall: 10 m long, 2.5 m high, with the door's lintel above the opening.
  const Box& door = COURSE_DOOR;
  const float x0 = COURSE_WALL_X_M, x1 = COURSE_WALL_X_M + 0.2f;
  boxes.push_back(Box{{x0, 0, -3}, {x1, 2.5f, door.min.z}});
  boxes.push_back(Box{{x0, 0, door.max.z}, {x1, 2.5f, 7}});
  boxes.push_back(Box{{x0, door.max.y, door.min.z}, {x1, 2.5f, door.max.z}});
  // The pit's walls: thin (no floor on top), tall, and reaching down into the ground, which falls away from the
  // course's origin, so that nothing passes under them. The gap in the east wall lets a walker out, but the mesh,
  // which keeps the walker's radius off every wall, closes it.
  const Box& pit = COURSE_PIT;
  const float t = 0.3f, top = COURSE_PIT_WALL_TOP_M, foot = -1.5f;
  boxes.push_back(Box{{pit.min.x - t, foot, pit.min.z - t}, {pit.max.x + t, top, pit.min.z}});
  boxes.push_back(Box{{pit.min.x - t, foot, pit.max.z}, {pit.max.x + t, top, pit.max.z + t}});
  boxes.push_back(Box{{pit.min.x - t, foot, pit.min.z}, {pit.min.x, top, pit.max.z}});
  const float mid = (pit.min.z + pit.max.z) / 2, half = COURSE_PIT_GAP_M / 2;
  boxes.push_back(Box{{pit.max.x, foot, pit.min.z}, {pit.max.x + t, top, mid - half}});
  boxes.push_back(Box{{pit.max.x, foot, mid + half}, {pit.max.x + t, top, pit.max.z}});
  return boxes;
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
  archive_in(base, "objects.rfa", fast)
      .files.push_back(RfaFile{.name = "objects/demo_navcourse/objects.con",
                               .data = std::vector<uint8_t>(OBJECTS.begin(), OBJECTS.end())});

  const DemoMeshPlacement& p = DEMO_COURSE;
  const std::string placement =
      fmt::format("rem *** the walking course ***\r\nObject.create {}\r\nObject.absolutePosition "
                  "{}/{:.2f}/{}\r\n",
                  p.template_name, p.x_m, placed_height_m(terrain, p), p.z_m);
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
