// The crate's template and mesh. Its script sits beside the other props' and runs with the objects archive.
#include "gamemaker/demo_contacts.h"

#include <string>

#include <fmt/format.h>

#include "gamemaker/level_house.h"

namespace gamemaker {
namespace {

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

constexpr std::string_view FENCE_OBJECTS =
    "rem *** barbed wire: hurts whoever walks into it ***\r\n"
    "ObjectTemplate.create Obstacle Barbwire_Fence\r\n"
    "ObjectTemplate.hasCollisionPhysics 1\r\n"
    "ObjectTemplate.Damage 12.5\r\n"
    "ObjectTemplate.geometry Barbwire_Fence_M\r\n"
    "GeometryTemplate.create StandardMesh Barbwire_Fence_M\r\n"
    "GeometryTemplate.file Props\\Barbwire\r\n";

}  // namespace

void add_demo_contacts(ModLayout& mod, std::string_view level, const DemoTerrain& terrain) {
  auto& meshes = archive_in(mod, "standardmesh.rfa", RfaOptions{.compression = RfaCompression::Lzo1x1}).files;
  sm::StandardMesh mesh{.version = 10, .bounds_min = DEMO_CRATE_BOX.min, .bounds_max = DEMO_CRATE_BOX.max};
  mesh.collision.push_back(box_mesh(DEMO_CRATE_BOX.min, DEMO_CRATE_BOX.max));
  mesh.lods.push_back(box_lod(DEMO_CRATE_BOX.min, DEMO_CRATE_BOX.max, "Props\\Wood"));
  meshes.push_back(RfaFile{.name = "standardmesh/Props/Crate_Wood.sm", .data = sm_bytes(mesh)});
  auto& objects = archive_in(mod, "objects.rfa", RfaOptions{.compression = RfaCompression::Lzo1x1}).files;
  objects.push_back(RfaFile{.name = "objects/Props/Crate_Wood/Objects.con",
                            .data = base::Bytes(CRATE_OBJECTS.begin(), CRATE_OBJECTS.end())});

  sm::StandardMesh fence{.version = 10, .bounds_min = DEMO_FENCE_BOX.min, .bounds_max = DEMO_FENCE_BOX.max};
  fence.collision.push_back(box_mesh(DEMO_FENCE_BOX.min, DEMO_FENCE_BOX.max));
  fence.lods.push_back(box_lod(DEMO_FENCE_BOX.min, DEMO_FENCE_BOX.max, "Props\\Wire"));
  meshes.push_back(RfaFile{.name = "standardmesh/Props/Barbwire.sm", .data = sm_bytes(fence)});
  objects.push_back(RfaFile{.name = "objects/Props/Barbwire/Objects.con",
                            .data = base::Bytes(FENCE_OBJECTS.begin(), FENCE_OBJECTS.end())});

  const DemoMeshPlacement& p = DEMO_FENCE_AT;
  const std::string placement = fmt::format(
      "rem *** wire across the plain ***\r\nObject.create {}\r\nObject.absolutePosition {}/{:.2f}/{}\r\n"
      "Object.rotation {}/0/0\r\n",
      p.template_name, p.x_m, placed_height_m(terrain, p), p.z_m, p.yaw_deg);
  const std::string dir = fmt::format("bf1942/levels/{}", level);
  auto& level_files = archive_in(mod, fmt::format("bf1942/levels/{}.rfa", level),
                                 RfaOptions{.compression = RfaCompression::Lzo1x1}).files;
  level_files.push_back(RfaFile{.name = dir + "/StaticObjects/Wire.con",
                                .data = base::Bytes(placement.begin(), placement.end())});
  run_before_level_objects(level_files, dir, "StaticObjects/Wire");
}

}  // namespace gamemaker
