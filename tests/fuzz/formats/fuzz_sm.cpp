// Any bytes through the standard mesh reader: an error, or a mesh whose lists keep their limits and whose BSP
// links point forward inside the node list; never a crash, a hang or memory beyond the limits.
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/sm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto mesh = sm::read(std::span(data, size));
  if (!mesh) {
    (void)mesh.error().text();
    return 0;
  }
  if (mesh->version != 9 && mesh->version != 10) __builtin_trap();
  if (mesh->collision.size() > sm::MAX_COLLISION_MESHES || mesh->lods.size() > sm::MAX_LODS) __builtin_trap();
  for (const sm::SmCollision& c : mesh->collision) {
    if (c.vertex_a.size() != c.vertices.size() || c.vertex_b.size() != c.vertices.size()) __builtin_trap();
    if (c.bsp_nodes.empty()) __builtin_trap();
    for (size_t i = 0; i < c.bsp_nodes.size(); ++i) {
      for (auto child : {c.bsp_nodes[i].first_child, c.bsp_nodes[i].second_child}) {
        if (child && (*child <= i || *child >= c.bsp_nodes.size())) __builtin_trap();
      }
    }
  }
  for (const auto& lod : mesh->lods) {
    for (const sm::SmMaterial& m : lod) {
      if (m.normals.size() != m.positions.size() || m.uvs.size() != m.positions.size()) __builtin_trap();
    }
  }
  return 0;
}
