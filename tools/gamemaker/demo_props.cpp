// The loose props' templates and the tripod's mesh. Its render level is the box of its bounds; its collision mesh
// carries the shape, its corners in the order the tripod's contact points take them.
#include "gamemaker/demo_props.h"

#include <vector>

namespace gamemaker {
namespace {

constexpr std::string_view TRIPOD_OBJECTS =
    "rem *** MG34 tripod: three feet and the cradle on top ***\r\n"
    "ObjectTemplate.create PlayerControlObject MG34_Tripod\r\n"
    "ObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.HasCollisionPhysics 1\r\n"
    "ObjectTemplate.geometry MG34_Tripod_M\r\n"
    "ObjectTemplate.setMass 20\r\n"
    "\r\n"
    "GeometryTemplate.create StandardMesh MG34_Tripod_M\r\n"
    "GeometryTemplate.file Props/MG34_Tripod\r\n";

// Both reuse the plain crate's mesh; only the turning differs.
constexpr std::string_view STIFF_CRATE_OBJECTS =
    "rem *** crates braced against turning one way ***\r\n"
    "ObjectTemplate.create PlayerControlObject Crate_Wood_StiffX\r\n"
    "ObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.hasCollisionPhysics 1\r\n"
    "ObjectTemplate.geometry Crate_Wood_m\r\n"
    "ObjectTemplate.setMass 40\r\n"
    "ObjectTemplate.inertiaModifier 8/1/1\r\n"
    "\r\n"
    "ObjectTemplate.create PlayerControlObject Crate_Wood_StiffZ\r\n"
    "ObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.hasCollisionPhysics 1\r\n"
    "ObjectTemplate.geometry Crate_Wood_m\r\n"
    "ObjectTemplate.mass 40\r\n"
    "ObjectTemplate.InertiaModifier 1/1/8\r\n";

// The apex first, then the feet round it at 120 degrees; faces counter-clockwise seen from outside.
std::vector<uint8_t> tripod_mesh() {
  const float top = DEMO_TRIPOD_APEX_M, feet = -DEMO_TRIPOD_FEET_M, r = DEMO_TRIPOD_SPREAD_M;
  const float x = 0.8660254f * r, z = 0.5f * r;
  const std::vector<base::Vec3f> corners = {{0, top, 0}, {0, feet, r}, {x, feet, -z}, {-x, feet, -z}};
  const std::vector<Triangle> faces = {{{0, 1, 2}}, {{0, 2, 3}}, {{0, 3, 1}}, {{1, 3, 2}}};
  sm::StandardMesh mesh{.version = 10, .bounds_min = {-x, feet, -z}, .bounds_max = {x, top, r}};
  mesh.collision.push_back(collision_mesh(corners, faces));
  mesh.lods.push_back(box_lod(mesh.bounds_min, mesh.bounds_max, "Props\\Steel"));
  return sm_bytes(mesh);
}

}  // namespace

void add_demo_props(ModLayout& mod) {
  const RfaOptions fast{.compression = RfaCompression::Lzo1x1};
  auto& meshes = archive_in(mod, "standardmesh.rfa", fast).files;
  meshes.push_back(RfaFile{.name = "standardmesh/Props/MG34_Tripod.sm", .data = tripod_mesh()});
  auto& objects = archive_in(mod, "objects.rfa", fast).files;
  objects.push_back(text_file("objects/Props/MG34_Tripod/Objects.con", TRIPOD_OBJECTS));
  objects.push_back(text_file("objects/Props/Crate_Wood/Stiff.con", STIFF_CRATE_OBJECTS));
}

}  // namespace gamemaker
