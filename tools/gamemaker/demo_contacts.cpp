// The crate's template and mesh. Its script sits beside the other props' and runs with the objects archive.
#include "gamemaker/demo_contacts.h"

#include <string>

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

}  // namespace

void add_demo_contacts(ModLayout& mod) {
  auto& meshes = archive_in(mod, "standardmesh.rfa", RfaOptions{.compression = RfaCompression::Lzo1x1}).files;
  sm::StandardMesh mesh{.version = 10, .bounds_min = DEMO_CRATE_BOX.min, .bounds_max = DEMO_CRATE_BOX.max};
  mesh.collision.push_back(box_mesh(DEMO_CRATE_BOX.min, DEMO_CRATE_BOX.max));
  mesh.lods.push_back(box_lod(DEMO_CRATE_BOX.min, DEMO_CRATE_BOX.max, "Props\\Wood"));
  meshes.push_back(RfaFile{.name = "standardmesh/Props/Crate_Wood.sm", .data = sm_bytes(mesh)});
  auto& objects = archive_in(mod, "objects.rfa", RfaOptions{.compression = RfaCompression::Lzo1x1}).files;
  objects.push_back(RfaFile{.name = "objects/Props/Crate_Wood/Objects.con",
                            .data = base::Bytes(CRATE_OBJECTS.begin(), CRATE_OBJECTS.end())});
}

}  // namespace gamemaker
