// Writer of standard mesh files and builders of the collision meshes the synthetic game's objects use: a mesh
// from triangles gets its BSP faces (normals from the winding, front faces counter-clockwise seen from outside)
// and a BSP tree split on axis-aligned planes, each triangle listed in every leaf it reaches.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "formats/sm.h"

namespace gamemaker {

// The bytes of `mesh`: collision sections with the marker, materials as triangle lists (vertex size 40 when a
// material has second uvs, else 32), the shadow flag and shadow levels when there are any, and the portal block
// when there are portals. `unmarked_sections` extra sections without the marker go before the collision meshes.
std::vector<uint8_t> sm_bytes(const sm::StandardMesh& mesh, uint32_t unmarked_sections = 0);

struct Triangle {
  std::array<uint32_t, 3> v;  // vertex indices, counter-clockwise seen from the front
  uint32_t material = 0;
};

// A collision mesh of the triangles with its BSP tree; faces and the two per-vertex lists are filled plainly.
sm::SmCollision collision_mesh(const std::vector<base::Vec3f>& vertices, const std::vector<Triangle>& triangles);

// A closed box from `min` to `max`, its faces looking outward, every face of material `material`.
sm::SmCollision box_mesh(base::Vec3f min, base::Vec3f max, uint32_t material = 0);

struct Box {
  base::Vec3f min;
  base::Vec3f max;
  uint32_t material = 0;
};

// One collision mesh of several closed boxes.
sm::SmCollision boxes_mesh(const std::vector<Box>& boxes);

// One render level of one material with the box's corners and its twelve triangles.
sm::SmLod box_lod(base::Vec3f min, base::Vec3f max, const char* material_name);

}  // namespace gamemaker
