// The ladder's template, mesh and placement.
#include "gamemaker/demo_ladder.h"

#include <string>
#include <vector>

#include <fmt/format.h>

#include "gamemaker/level_house.h"

namespace gamemaker {
namespace {

// Adds the cottage's ladder: a template, a mesh and a placement in the level. The mesh is touched
// as four boxes but drawn as one, and its origin is at the top, which the placement has to make up
// for. The template and mesh go to the mod's shared archives, the placement to the level's own.
constexpr std::string_view LADDER_OBJECTS =
    "rem *** wooden ladder: rails and rungs in the ladder materials ***\r\n"
    "ObjectTemplate.create SimpleObject Ladder_Wood\r\n"
    "ObjectTemplate.HasCollisionPhysics 1\r\n"
    "ObjectTemplate.geometry Ladder_Wood_M\r\n"
    "ObjectTemplate.setHasMobilePhysics 0\r\n"
    "\r\n"
    "GeometryTemplate.create StandardMesh Ladder_Wood_M\r\n"
    "GeometryTemplate.file Props\\Ladder_Wood\r\n";

}  // namespace

void add_demo_ladder(ModLayout& mod, std::string_view level, const DemoTerrain& terrain) {
  const RfaOptions fast{.compression = RfaCompression::Lzo1x1};
  const std::vector<Box> boxes{DEMO_LADDER_LEFT_RAIL, DEMO_LADDER_RIGHT_RAIL, DEMO_LADDER_LOWER_RUNGS,
                               DEMO_LADDER_UPPER_RUNGS};
  // These bounds are written by hand and must enclose the four boxes: x from -0.5 to 0.5, y from
  // -4.6 to 0, z from 0 to 0.1.
  sm::StandardMesh mesh{.version = 10, .bounds_min = {-0.5f, -DEMO_LADDER_TOP_M, 0},
                        .bounds_max = {0.5f, 0, 0.1f},
                        .collision = {boxes_mesh(boxes)}};
  mesh.lods.push_back(box_lod(mesh.bounds_min, mesh.bounds_max, "Props\\Ladder"));
  archive_in(mod, "standardmesh.rfa", fast)
      .files.push_back(RfaFile{.name = "standardmesh/Props/Ladder_Wood.sm", .data = sm_bytes(mesh)});
  archive_in(mod, "objects.rfa", fast)
      .files.push_back(RfaFile{.name = "objects/Props/Ladder_Wood/Objects.con",
                               .data = base::Bytes(LADDER_OBJECTS.begin(), LADDER_OBJECTS.end())});

  const DemoMeshPlacement& p = DEMO_LADDER_AT;
  // The ladder hangs down from its origin, so its length is added to the ground's height: on
  // ground at 10 m it is placed at 14.60 and its foot rests at 10.
  const std::string placement = fmt::format(
      "rem *** a ladder up to the cottage roof ***\r\nObject.create {}\r\nObject.absolutePosition {}/{:.2f}/{}\r\n"
      "Object.rotation {}/0/0\r\n",
      p.template_name, p.x_m, placed_height_m(terrain, p) + DEMO_LADDER_TOP_M, p.z_m, p.yaw_deg);
  const std::string dir = fmt::format("bf1942/levels/{}", level);
  auto& level_files = archive_in(mod, fmt::format("bf1942/levels/{}.rfa", level), fast).files;
  level_files.push_back(RfaFile{.name = dir + "/StaticObjects/Ladder.con",
                                .data = base::Bytes(placement.begin(), placement.end())});
  run_before_level_objects(level_files, dir, "StaticObjects/Ladder");
}

}  // namespace gamemaker
