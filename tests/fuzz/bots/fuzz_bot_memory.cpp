// Feeds arbitrary bytes to the bot memory's reader as a memory file's text, and what it accepts to the tolls over a
// small mesh of a few polygons (built once, in LLVMFuzzerInitialize). No crash, hang or unbounded memory; every
// toll names a polygon of the mesh and is above 0.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bots/api/memory.h"
#include "nav/navmesh/navmesh.h"

namespace {

navmesh::NavMesh* mesh = nullptr;

// Three squares of 4 m, 16 m and 0.5 m on a side, in cells of their own and across cell edges.
navmesh::NavMesh make_mesh() {
  navmesh::NavMesh m;
  const float squares[][3] = {{98, 98, 4}, {0, 0, 16}, {-7.75f, 7.75f, 0.5f}};
  for (const auto& s : squares) {
    const auto first = static_cast<uint32_t>(m.idx.size());
    const auto base = static_cast<uint32_t>(m.verts.size());
    m.verts.push_back({s[0], 0, s[1]});
    m.verts.push_back({s[0] + s[2], 0, s[1]});
    m.verts.push_back({s[0] + s[2], 0, s[1] + s[2]});
    m.verts.push_back({s[0], 0, s[1] + s[2]});
    for (uint32_t k = 0; k < 4; ++k) {
      m.idx.push_back(base + k);
      m.nei.push_back(navmesh::NO_NEIGHBOUR);
    }
    m.polys.push_back(navmesh::Poly{.first = first, .n = 4});
  }
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mesh = new navmesh::NavMesh(make_mesh());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto memory = memory::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!memory) return 0;
  for (uint32_t side : {0u, 1u, 2u}) {
    for (float death_m : {300.0f, 0.0f, 1500.0f}) {
      for (const memory::Toll& t : memory::apply(*memory, *mesh, side, death_m)) {
        if (t.poly >= mesh->polys.size() || t.toll_cm == 0) std::abort();
      }
    }
  }
  return 0;
}
