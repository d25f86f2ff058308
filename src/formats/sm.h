// Standard meshes (".sm"): bounds, collision meshes with their BSP trees, render and shadow levels of detail,
// and portals. The reader is a pure function of the file's bytes: every read is checked against the end, every
// count against its limit and against the bytes left before anything is reserved, and BSP trees are read to a
// fixed depth. Indices inside the mesh are kept as read; their users check them against their lists.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "base/byte_reader.h"
#include "base/vec3.h"

namespace sm {

inline constexpr uint32_t MAX_COLLISION_MESHES = 64;
inline constexpr uint32_t MAX_LODS = 64;
inline constexpr uint32_t MAX_COLLISION_VERTICES = 0x400000;
inline constexpr uint32_t MAX_COLLISION_FACES = 0x400000;
inline constexpr uint32_t MAX_BSP_FACES = 0x400000;  // per mesh, and face indices per BSP node
inline constexpr uint32_t MAX_BSP_DEPTH = 256;       // the root is depth 0
inline constexpr uint32_t MAX_MATERIALS = 4096;
inline constexpr uint32_t MAX_NAME_LENGTH = 4096;
inline constexpr uint32_t MAX_VERTICES = 0x400000;
inline constexpr uint32_t MAX_INDICES = 0x400000;
inline constexpr uint32_t MAX_PORTAL_BLOCK = 0x400000;
inline constexpr uint32_t MAX_PORTALS = 4096;
inline constexpr uint32_t MAX_PORTAL_VERTICES = 4096;
inline constexpr uint32_t COLLISION_MARKER = 0xEB97C2FA;
inline constexpr uint32_t COLLISION_MARKER_VERSION = 5;
inline constexpr uint32_t PRIMITIVE_STRIP = 5;  // any other primitive type is a triangle list
inline constexpr uint32_t MIN_VERTEX_SIZE = 32;
inline constexpr uint32_t UV2_VERTEX_SIZE = 40;

using Point = base::Vec3f;

struct SmBspFace {
  Point normal;
  uint32_t vertex_1 = 0;  // into SmCollision::vertices, unchecked
  uint32_t vertex_2 = 0;
  uint32_t vertex_3 = 0;
  uint32_t material = 0;
  friend bool operator==(const SmBspFace&, const SmBspFace&) = default;
};

struct SmBspNode {
  Point point_a;                            // a point on the node's plane
  Point point_b;                            // the plane's normal
  std::vector<uint32_t> faces;              // into SmCollision::bsp_faces, unchecked
  std::optional<uint32_t> first_child;      // into SmCollision::bsp_nodes, always after this node
  std::optional<uint32_t> second_child;
  friend bool operator==(const SmBspNode&, const SmBspNode&) = default;
};

struct SmCollision {
  std::vector<Point> vertices;
  std::vector<uint16_t> vertex_a;  // one per vertex
  std::vector<uint16_t> vertex_b;  // one per vertex
  std::vector<std::array<uint16_t, 4>> faces;
  std::vector<SmBspFace> bsp_faces;
  std::vector<SmBspNode> bsp_nodes;  // in the order their reading began: parents before children, root first
  friend bool operator==(const SmCollision&, const SmCollision&) = default;
};

struct SmMaterial {
  std::string name;  // Latin-1 bytes as characters of the same code, UTF-8 encoded
  std::vector<Point> positions;
  std::vector<Point> normals;
  std::vector<std::array<float, 2>> uvs;
  std::vector<std::array<float, 2>> uvs2;  // only for vertex sizes of 40 bytes or more
  std::vector<std::array<uint16_t, 3>> triangles;
  uint32_t tail = 0;  // the header's last field, as read
  friend bool operator==(const SmMaterial&, const SmMaterial&) = default;
};

using SmLod = std::vector<SmMaterial>;

struct StandardMesh {
  uint32_t version = 9;  // 9 or 10
  Point bounds_min;
  Point bounds_max;
  std::vector<SmCollision> collision;  // at most MAX_COLLISION_MESHES
  uint32_t skipped_collision = 0;      // sections without the collision marker
  std::vector<SmLod> lods;
  std::vector<SmLod> shadow_lods;
  std::vector<std::vector<Point>> portals;
  friend bool operator==(const StandardMesh&, const StandardMesh&) = default;
};

struct Error {
  enum class Kind : uint8_t { Read, Version, VertexSize, BspTooDeep };
  Kind kind = Kind::Read;
  base::ReadError read;   // Read: truncation or a count above its limit
  uint32_t value = 0;     // Version: the version; VertexSize: the size
  std::string material;   // VertexSize: the material's name

  // "truncated at {} (+{})", "{} count {} at {}", "version {}", "vertex size {} in {}" or "BSP too deep".
  std::string text() const;
};

// Decodes a whole standard mesh file. Nothing after the portal block is read.
tl::expected<StandardMesh, Error> read(std::span<const uint8_t> data);

// One level of detail at the reader's position: material headers, then each material's vertices and indices.
tl::expected<SmLod, Error> read_materials(base::ByteReader& reader);

}  // namespace sm
