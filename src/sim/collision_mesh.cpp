// Building collision meshes from decoded standard meshes.
#include "sim/collision_mesh.h"

namespace sim {

namespace {

// Keeps `child` only when it points past `node` and inside the list.
std::optional<uint32_t> forward_link(std::optional<uint32_t> child, uint32_t node, size_t count) {
  if (!child || *child <= node || *child >= count) return std::nullopt;
  return child;
}

}  // namespace

CollisionMesh collision_mesh(const sm::SmCollision& collision) {
  CollisionMesh mesh;
  mesh.vertices = collision.vertices;
  for (const Vec3& v : mesh.vertices) {
    // Written as comparisons that are false for not-a-number, so such a coordinate never replaces a bound.
    if (v.x < mesh.min.x) mesh.min.x = v.x;
    if (v.y < mesh.min.y) mesh.min.y = v.y;
    if (v.z < mesh.min.z) mesh.min.z = v.z;
    if (v.x > mesh.max.x) mesh.max.x = v.x;
    if (v.y > mesh.max.y) mesh.max.y = v.y;
    if (v.z > mesh.max.z) mesh.max.z = v.z;
  }
  mesh.triangles.reserve(collision.bsp_faces.size());
  for (const sm::SmBspFace& f : collision.bsp_faces) {
    mesh.triangles.push_back(CollisionTriangle{
        .normal = f.normal, .vertex = {f.vertex_1, f.vertex_2, f.vertex_3}, .material = f.material});
  }
  mesh.nodes.reserve(collision.bsp_nodes.size());
  const size_t count = collision.bsp_nodes.size();
  for (size_t i = 0; i < count; ++i) {
    const sm::SmBspNode& n = collision.bsp_nodes[i];
    uint32_t index = static_cast<uint32_t>(i);
    mesh.nodes.push_back(BspNode{.triangles = n.faces,
                                 .front = forward_link(n.first_child, index, count),
                                 .back = forward_link(n.second_child, index, count),
                                 .plane_point = n.point_a,
                                 .plane_normal = n.point_b});
  }
  return mesh;
}

}  // namespace sim
