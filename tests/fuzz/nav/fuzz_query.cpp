// Arbitrary bytes as a navigation-mesh cache file followed by query points: a mesh that decodes gets its query
// world built and is asked to locate, and to list the polygons near, each point of the last 32 bytes. Nothing may
// crash, and every answer must name a polygon of the mesh.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "nav/query/query.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto decoded = navmesh::decode(std::span(data, size));
  if (!decoded) return 0;
  const auto polys = decoded->polys.size();
  const query::NavQuery q = query::build(std::make_shared<const navmesh::NavMesh>(std::move(*decoded)));
  if (q.first.size() != polys + 1 || q.island.size() != polys || q.in_crossings.size() != q.crossings.size()) {
    __builtin_trap();
  }
  const size_t tail = size < 32 ? size : 32;
  for (size_t at = size - tail; at + 12 <= size; at += 12) {
    float v[3];
    std::memcpy(v, data + at, sizeof v);
    if (auto p = query::locate(q, v[0], v[1]); p && *p >= polys) __builtin_trap();
    for (const auto& near : query::polys_near(q, v[0], v[1], v[2], 8)) {
      if (near.poly >= polys) __builtin_trap();
    }
  }
  return 0;
}
