// Standard mesh writing and collision-mesh building for the synthetic game. Everything here is the inverse of
// the mesh reader: what sm_bytes writes, sm::read gives back field for field.
#include "gamemaker/mesh_writer.h"

#include <algorithm>
#include <cmath>

#include "base/byte_writer.h"
#include "base/unicode.h"

namespace gamemaker {

namespace {

// Turns a StandardMesh into the bytes of a mesh file and builds simple box shapes to put in one.
// Writing runs front to back through one ByteWriter: header, collision sections, levels of detail,
// then an optional tail; a size not yet known is written as 0 and filled in when its section ends.
// On the building side, boxes become vertices and triangles, and these become collision faces with
// a BSP tree over them. The order and width of each write are the file format, so a change here
// needs the same change in the reader.
constexpr uint32_t MAX_BSP_LEAF = 4;
// The root has depth 0, so nodes at depth 12 are leaves whatever they hold. Faces that cross a
// plane go into both children, and this limit keeps such copies from multiplying without end.
constexpr uint32_t MAX_BUILD_DEPTH = 12;

void point(base::ByteWriter& w, base::Vec3f p) {
  w.f32(p.x);
  w.f32(p.y);
  w.f32(p.z);
}

// Writes the subtree depth first: a node, then a flag byte before the place of each child. The
// file holds no node indices, only this order. A leaf with 4 faces takes 24 + 4 + 16 + 2 = 46
// bytes.
void bsp_node(base::ByteWriter& w, const sm::SmCollision& c, uint32_t index) {
  const sm::SmBspNode& n = c.bsp_nodes.at(index);
  point(w, n.point_a);
  point(w, n.point_b);
  w.u32(static_cast<uint32_t>(n.faces.size()));
  for (uint32_t f : n.faces) w.u32(f);
  w.u8(n.first_child ? 1 : 0);
  if (n.first_child) bsp_node(w, c, *n.first_child);
  w.u8(n.second_child ? 1 : 0);
  if (n.second_child) bsp_node(w, c, *n.second_child);
}

void collision_section(base::ByteWriter& w, const sm::SmCollision& c) {
  size_t size_at = w.size();
  w.u32(0);
  w.u32(sm::COLLISION_MARKER);
  w.u32(sm::COLLISION_MARKER_VERSION);
  w.u32(static_cast<uint32_t>(c.vertices.size()));
  for (size_t i = 0; i < c.vertices.size(); ++i) {
    point(w, c.vertices[i]);
    // Short or empty vertex_a and vertex_b lists are filled up with 0, so a vertex record is 16
    // bytes in every case.
    w.u16(i < c.vertex_a.size() ? c.vertex_a[i] : 0);
    w.u16(i < c.vertex_b.size() ? c.vertex_b[i] : 0);
  }
  w.u32(static_cast<uint32_t>(c.faces.size()));
  for (const auto& f : c.faces) {
    for (uint16_t v : f) w.u16(v);
  }
  w.zeros(8);
  w.u32(static_cast<uint32_t>(c.bsp_faces.size()));
  for (const sm::SmBspFace& f : c.bsp_faces) {
    point(w, f.normal);
    w.zeros(4);
    w.u32(f.vertex_1);
    w.u32(f.vertex_2);
    w.u32(f.vertex_3);
    w.u32(f.material);
  }
  // Node 0 has to be the root, as build_node leaves it. A mesh without nodes ends after its faces,
  // with no flag to say so.
  if (!c.bsp_nodes.empty()) bsp_node(w, c, 0);
  // The size leaves out its own 4 bytes: a section from offset 40 to 140 stores 96.
  w.put_u32_at(size_at, static_cast<uint32_t>(w.size() - size_at - 4));
}

// The reader decodes names as Latin-1; the record holds them as UTF-8.
std::string latin1_of(std::string_view utf8) {
  // Each code point becomes one byte, so "é" shrinks from two bytes to 0xE9. Names must keep to
  // code points up to U+00FF, as the mask drops higher bits.
  std::string out;
  size_t pos = 0;
  while (pos < utf8.size()) out.push_back(static_cast<char>(base::next_utf8(utf8, pos) & 0xFF));
  return out;
}

// Makes two passes: first the headers of all materials, then their vertices and indices in the
// same order. The counts in the headers are what lets a reader split the data that follows.
void lod(base::ByteWriter& w, const sm::SmLod& materials) {
  w.u32(static_cast<uint32_t>(materials.size()));
  for (const sm::SmMaterial& m : materials) {
    std::string name = latin1_of(m.name);
    // The length is that of the converted name, which can be shorter than the UTF-8 one.
    w.u32(static_cast<uint32_t>(name.size()));
    w.bytes(name);
    w.zeros(12);
    w.u32(4);  // a triangle list
    w.zeros(4);
    // Bytes per vertex as written below: position, normal and one uv pair are 8 floats, 32 bytes;
    // a second pair makes it 40. The choice is made per material, so a missing normal or uv is
    // written as zeros to keep the stride.
    w.u32(m.uvs2.empty() ? 32 : 40);
    w.u32(static_cast<uint32_t>(m.positions.size()));
    w.u32(static_cast<uint32_t>(m.triangles.size() * 3));
    w.u32(m.tail);
  }
  for (const sm::SmMaterial& m : materials) {
    for (size_t i = 0; i < m.positions.size(); ++i) {
      point(w, m.positions[i]);
      point(w, i < m.normals.size() ? m.normals[i] : base::Vec3f{});
      auto uv = i < m.uvs.size() ? m.uvs[i] : std::array<float, 2>{};
      w.f32(uv[0]);
      w.f32(uv[1]);
      if (!m.uvs2.empty()) {
        auto uv2 = i < m.uvs2.size() ? m.uvs2[i] : std::array<float, 2>{};
        w.f32(uv2[0]);
        w.f32(uv2[1]);
      }
    }
    for (const auto& t : m.triangles) {
      for (uint16_t v : t) w.u16(v);
    }
  }
}

base::Vec3f normalised(base::Vec3f v) {
  float len = std::sqrt(base::dot(v, v));
  // A zero vector, as from a triangle without area, is returned as it is instead of being divided
  // by 0.
  return len > 0 ? v * (1.0f / len) : v;
}

float axis(base::Vec3f p, int a) { return a == 0 ? p.x : (a == 1 ? p.y : p.z); }

// Builds the subtree over `faces` and returns its node index.
uint32_t build_node(sm::SmCollision& c, const std::vector<uint32_t>& faces, uint32_t depth) {
  // The node takes its slot before its children, which puts the root at 0. It is reached by index
  // throughout, because the recursion grows bsp_nodes and would invalidate a reference.
  uint32_t index = static_cast<uint32_t>(c.bsp_nodes.size());
  c.bsp_nodes.push_back({});
  base::Vec3f lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  for (uint32_t f : faces) {
    for (uint32_t v : {c.bsp_faces[f].vertex_1, c.bsp_faces[f].vertex_2, c.bsp_faces[f].vertex_3}) {
      base::Vec3f p = c.vertices[v];
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
  }
  base::Vec3f extent = hi - lo;
  // Picks the longest side of the bounds; on a tie x wins over y and y over z, so extents 4, 4, 2
  // split along x.
  int a = extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
  float split = (axis(lo, a) + axis(hi, a)) * 0.5f;
  std::vector<uint32_t> front, back;
  for (uint32_t f : faces) {
    bool any_front = false, any_back = false;
    // A face goes to each side that one of its corners touches, and a corner exactly on the plane
    // counts as front. With the split at 0, corners at -1, -1 and 1 put the face in both lists.
    for (uint32_t v : {c.bsp_faces[f].vertex_1, c.bsp_faces[f].vertex_2, c.bsp_faces[f].vertex_3}) {
      (axis(c.vertices[v], a) - split >= 0 ? any_front : any_back) = true;
    }
    if (any_front) front.push_back(f);
    if (any_back) back.push_back(f);
  }
  // A split that leaves all faces on one side would repeat itself down to the depth limit. A
  // single box shows it: the first cut gives each side 10 of the 12 triangles, the next cut of
  // those 10 separates nothing, and both become leaves, though they hold more than MAX_BSP_LEAF
  // faces.
  bool useful = front.size() < faces.size() && back.size() < faces.size();
  if (faces.size() <= MAX_BSP_LEAF || depth >= MAX_BUILD_DEPTH || !useful) {
    c.bsp_nodes[index].faces = faces;
    return index;
  }
  base::Vec3f normal{a == 0 ? 1.0f : 0.0f, a == 1 ? 1.0f : 0.0f, a == 2 ? 1.0f : 0.0f};
  // The plane is stored as a point on it and its direction: a split at y = 3 gives 0/3/0 and
  // 0/1/0.
  c.bsp_nodes[index].point_a = normal * split;
  c.bsp_nodes[index].point_b = normal;
  if (!front.empty()) {
    uint32_t child = build_node(c, front, depth + 1);
    c.bsp_nodes[index].first_child = child;
  }
  if (!back.empty()) {
    uint32_t child = build_node(c, back, depth + 1);
    c.bsp_nodes[index].second_child = child;
  }
  return index;
}

}  // namespace

std::vector<uint8_t> sm_bytes(const sm::StandardMesh& mesh, uint32_t unmarked_sections) {
  base::ByteWriter w;
  w.u32(mesh.version);
  w.zeros(4);
  point(w, mesh.bounds_min);
  point(w, mesh.bounds_max);
  if (mesh.version == 10) w.u8(0);
  // The unmarked sections are counted with the real ones and come before them.
  w.u32(static_cast<uint32_t>(mesh.collision.size()) + unmarked_sections);
  for (uint32_t i = 0; i < unmarked_sections; ++i) {
    // The size covers the three words after it, 3 × 4 bytes.
    w.u32(12);
    w.u32(0x12345678);
    w.u32(sm::COLLISION_MARKER_VERSION);
    w.u32(0);
  }
  for (const sm::SmCollision& c : mesh.collision) collision_section(w, c);
  w.u32(static_cast<uint32_t>(mesh.lods.size()));
  for (const sm::SmLod& l : mesh.lods) lod(w, l);
  // The tail is optional as a whole: with neither shadows nor portals the file ends after the
  // levels of detail. With portals alone, the shadow flag is written as 0 first.
  if (mesh.shadow_lods.empty() && mesh.portals.empty()) return w.take();
  w.u32(mesh.shadow_lods.empty() ? 0 : 1);
  if (!mesh.shadow_lods.empty()) {
    w.u32(static_cast<uint32_t>(mesh.shadow_lods.size()));
    for (const sm::SmLod& l : mesh.shadow_lods) lod(w, l);
  }
  size_t size_at = w.size();
  w.u32(0);
  // With shadows but no portals, the portal size stays 0 and ends the file.
  if (mesh.portals.empty()) return w.take();
  w.zeros(8);
  w.u32(static_cast<uint32_t>(mesh.portals.size()));
  for (const auto& portal : mesh.portals) {
    w.u32(static_cast<uint32_t>(portal.size()));
    for (base::Vec3f p : portal) point(w, p);
  }
  w.put_u32_at(size_at, static_cast<uint32_t>(w.size() - size_at - 4));
  return w.take();
}

sm::SmCollision collision_mesh(const std::vector<base::Vec3f>& vertices, const std::vector<Triangle>& triangles) {
  sm::SmCollision c;
  c.vertices = vertices;
  c.vertex_a.assign(vertices.size(), 0);
  c.vertex_b.assign(vertices.size(), 0);
  std::vector<uint32_t> all;
  for (const Triangle& t : triangles) {
    base::Vec3f p0 = vertices.at(t.v[0]), p1 = vertices.at(t.v[1]), p2 = vertices.at(t.v[2]);
    // The corner order decides where the normal points: counter-clockwise seen from outside gives
    // an outward one, and swapping two corners flips it. A corner index outside the vertex list
    // throws at the lookup above.
    c.bsp_faces.push_back(sm::SmBspFace{.normal = normalised(base::cross(p1 - p0, p2 - p0)),
                                        .vertex_1 = t.v[0],
                                        .vertex_2 = t.v[1],
                                        .vertex_3 = t.v[2],
                                        .material = t.material});
    // The same triangle is kept a second time in 16-bit form, so vertex indices and materials have
    // to fit in 16 bits.
    c.faces.push_back({static_cast<uint16_t>(t.v[0]), static_cast<uint16_t>(t.v[1]), static_cast<uint16_t>(t.v[2]),
                       static_cast<uint16_t>(t.material)});
    all.push_back(static_cast<uint32_t>(c.bsp_faces.size() - 1));
  }
  if (!all.empty()) build_node(c, all, 0);
  return c;
}

namespace {

std::vector<base::Vec3f> corners(base::Vec3f lo, base::Vec3f hi) {
  // Bit 0 picks x, bit 1 y, bit 2 z from the high corner.
  std::vector<base::Vec3f> out;
  // BOX_TRIANGLES relies on this numbering: corner 5 is binary 101, so high x, low y, high z.
  for (uint32_t i = 0; i < 8; ++i) out.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
  return out;
}

// Two triangles per face, counter-clockwise seen from outside.
constexpr std::array<std::array<uint32_t, 3>, 12> BOX_TRIANGLES = {{
    {0, 4, 6}, {0, 6, 2},  // -x
    {1, 3, 7}, {1, 7, 5},  // +x
    {0, 1, 5}, {0, 5, 4},  // -y
    {2, 6, 7}, {2, 7, 3},  // +y
    {0, 2, 3}, {0, 3, 1},  // -z
    {4, 5, 7}, {4, 7, 6},  // +z
}};

}  // namespace

sm::SmCollision box_mesh(base::Vec3f min, base::Vec3f max, uint32_t material) {
  return boxes_mesh({Box{min, max, material}});
}

sm::SmCollision boxes_mesh(const std::vector<Box>& boxes) {
  std::vector<base::Vec3f> vertices;
  std::vector<Triangle> tris;
  for (const Box& b : boxes) {
    // Boxes share no vertices, so each one's indices are shifted by those before it: in the second
    // box {0, 4, 6} becomes {8, 12, 14}.
    uint32_t first = static_cast<uint32_t>(vertices.size());
    for (base::Vec3f p : corners(b.min, b.max)) vertices.push_back(p);
    for (const auto& t : BOX_TRIANGLES) {
      tris.push_back(Triangle{.v = {first + t[0], first + t[1], first + t[2]}, .material = b.material});
    }
  }
  return collision_mesh(vertices, tris);
}

sm::SmLod box_lod(base::Vec3f min, base::Vec3f max, const char* material_name) {
  sm::SmMaterial m{.name = material_name};
  m.positions = corners(min, max);
  for (base::Vec3f p : m.positions) {
    // The faces share the 8 corners, so each normal points from the centre out through its corner,
    // not straight out of one face.
    m.normals.push_back(normalised(p - (min + max) * 0.5f));
    m.uvs.push_back({p.x, p.z});
  }
  for (const auto& t : BOX_TRIANGLES) {
    m.triangles.push_back({static_cast<uint16_t>(t[0]), static_cast<uint16_t>(t[1]), static_cast<uint16_t>(t[2])});
  }
  return {m};
}

}  // namespace gamemaker
