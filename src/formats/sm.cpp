// Decoding of standard mesh files. A sticky reader keeps the first failure: after it every read gives zero and
// the loops stop at their next check, so the result is that first error and no partial mesh. Lists are reserved
// only to what their checked count can occupy in the bytes left.
#include "formats/sm.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/unicode.h"

namespace sm {

namespace {

// Sets only the read part and relies on the default kind being Read, the one kind for which text()
// prints it.
Error read_error(base::ReadError e) {
  Error out;
  out.read = std::move(e);
  return out;
}

Error error_of(Error::Kind kind, uint32_t value = 0, std::string material = {}) {
  Error out;
  out.kind = kind;
  out.value = value;
  out.material = std::move(material);
  return out;
}

// Holds the caller's reader by reference, so that reader must outlive it and its position moves
// along. The error belongs to this object alone: a second In over other bytes does not pass its
// failures on.
class In {
 public:
  explicit In(base::ByteReader& r) : r_(r) {}

  bool failed() const { return error_.has_value(); }
  // Call only when failed() is true, and once: the error is moved out, yet failed() stays true
  // afterwards.
  Error take_error() { return std::move(*error_); }
  void fail(Error e) {
    if (!error_) error_ = std::move(e);
  }
  size_t pos() const { return r_.pos(); }
  size_t left() const { return r_.left(); }

  // The argument is evaluated before take looks at the error, so the reader below may still move
  // after a failure; only the value is replaced by zero. Do not rely on pos() once failed() is
  // true.
  uint8_t u8() { return take(r_.u8()); }
  uint16_t u16() { return take(r_.u16()); }
  uint32_t u32() { return take(r_.u32()); }
  float f32() { return take(r_.f32()); }
  Point point() {
    float x = f32();
    float y = f32();
    float z = f32();
    return {x, y, z};
  }
  void skip(size_t n) {
    if (!failed()) take_void(r_.skip(n));
  }
  // An empty span can mean a failure or a request for zero bytes, so callers tell them apart with
  // failed().
  std::span<const uint8_t> bytes(size_t n) {
    if (failed()) return {};
    auto b = r_.bytes(n);
    if (!b) {
      fail(read_error(b.error()));
      return {};
    }
    return *b;
  }
  // A count checked against its limit; 0 after a failure.
  uint32_t count(std::string_view what, uint32_t limit) { return take(r_.count(what, limit)); }
  // Goes to `pos`; a position past the end fails as the read there would (the next read there is 4 bytes).
  void go_to(size_t pos) {
    if (failed()) return;
    // A position equal to the size is allowed, since a section may end exactly where the file
    // does.
    if (pos > r_.size()) {
      base::ReadError e;
      e.pos = pos;
      e.need = 4;
      fail(read_error(std::move(e)));
      return;
    }
    (void)r_.seek(pos);
  }
  // How many items of `item_bytes` may be reserved for `n`: never more than the bytes left can hold.
  size_t reservable(uint64_t n, size_t item_bytes) const {
    // With 320 bytes left, a claimed 1000 items of 16 bytes reserve room for 20. item_bytes must
    // not be zero; the one size that comes from the file, vertex_size, is checked in read_lod
    // first.
    return static_cast<size_t>(std::min<uint64_t>(n, r_.left() / item_bytes));
  }

 private:
  template <class T>
  T take(base::ReadResult<T> v) {
    if (failed()) return T{};
    if (!v) {
      fail(read_error(v.error()));
      return T{};
    }
    return *v;
  }
  void take_void(base::ReadResult<void> v) {
    if (!v) fail(read_error(v.error()));
  }

  base::ByteReader& r_;
  std::optional<Error> error_;
};

// Nodes are stored parent first, then the whole first subtree, then the second. A root with two
// leaves becomes nodes 0, 1 and 2, with first_child 1 and second_child 2. The depth limit bounds
// the recursion, and so the stack a file can use.
void read_bsp_node(In& in, SmCollision& mesh, uint32_t depth) {
  if (in.failed()) return;
  if (depth > MAX_BSP_DEPTH) {
    in.fail(error_of(Error::Kind::BspTooDeep));
    return;
  }
  SmBspNode node;
  node.point_a = in.point();
  node.point_b = in.point();
  uint32_t n = in.count("bsp face", MAX_BSP_FACES);
  node.faces.reserve(in.reservable(n, 4));
  for (uint32_t i = 0; i < n && !in.failed(); ++i) node.faces.push_back(in.u32());
  if (in.failed()) return;
  // A node consumes at least 30 bytes, so the node list stays within the file's size.
  uint32_t index = static_cast<uint32_t>(mesh.bsp_nodes.size());
  mesh.bsp_nodes.push_back(std::move(node));
  // Only the value 1 announces a child. After a failure the flag reads as 0, so nothing more is
  // descended into.
  if (in.u8() == 1) {
    uint32_t child = static_cast<uint32_t>(mesh.bsp_nodes.size());
    read_bsp_node(in, mesh, depth + 1);
    if (in.failed()) return;
    // The node is looked up again by index because the recursion appends to bsp_nodes and may move
    // its storage; a reference kept from before would dangle.
    mesh.bsp_nodes[index].first_child = child;
  }
  if (in.u8() == 1) {
    uint32_t child = static_cast<uint32_t>(mesh.bsp_nodes.size());
    read_bsp_node(in, mesh, depth + 1);
    if (in.failed()) return;
    mesh.bsp_nodes[index].second_child = child;
  }
}

// Failures stay in the reader, so the caller must check failed() before using the mesh. The sizes
// given to reservable are the stored record sizes: 16 for a vertex (a point and two u16), 8 for a
// face, 32 for a BSP face including its 4 skipped bytes.
SmCollision read_collision(In& in) {
  SmCollision mesh;
  uint32_t nv = in.count("collision vertex", MAX_COLLISION_VERTICES);
  size_t rv = in.reservable(nv, 16);
  mesh.vertices.reserve(rv);
  mesh.vertex_a.reserve(rv);
  mesh.vertex_b.reserve(rv);
  // The three lists grow together, so one index describes the same vertex in each.
  for (uint32_t i = 0; i < nv && !in.failed(); ++i) {
    mesh.vertices.push_back(in.point());
    mesh.vertex_a.push_back(in.u16());
    mesh.vertex_b.push_back(in.u16());
  }
  uint32_t nf = in.count("collision face", MAX_COLLISION_FACES);
  mesh.faces.reserve(in.reservable(nf, 8));
  for (uint32_t i = 0; i < nf && !in.failed(); ++i) {
    uint16_t a = in.u16();
    uint16_t b = in.u16();
    uint16_t c = in.u16();
    uint16_t d = in.u16();
    mesh.faces.push_back({a, b, c, d});
  }
  in.skip(8);
  uint32_t nb = in.count("bsp face", MAX_BSP_FACES);
  mesh.bsp_faces.reserve(in.reservable(nb, 32));
  for (uint32_t i = 0; i < nb && !in.failed(); ++i) {
    SmBspFace f;
    f.normal = in.point();
    in.skip(4);
    f.vertex_1 = in.u32();
    f.vertex_2 = in.u32();
    f.vertex_3 = in.u32();
    f.material = in.u32();
    mesh.bsp_faces.push_back(f);
  }
  read_bsp_node(in, mesh, 0);
  return mesh;
}

// Holds what a material's header says until its data is reached: all headers of a LOD come first,
// then the vertices and indices of each material in the same order.
struct MaterialHeader {
  std::string name;
  uint32_t primitive = 0;
  uint32_t vertex_size = 0;
  uint32_t vertex_count = 0;
  uint32_t index_count = 0;
  uint32_t tail = 0;
};

// In a strip each index after the second adds a triangle, and every odd one swaps its first two
// corners to keep the winding the same: 0 1 2 3 gives (0 1 2) and (2 1 3). Any other primitive is
// taken as a plain list, where one or two leftover indices are dropped.
std::vector<std::array<uint16_t, 3>> triangles_of(const std::vector<uint16_t>& s, uint32_t primitive) {
  std::vector<std::array<uint16_t, 3>> out;
  if (primitive == PRIMITIVE_STRIP) {
    // Without this check the unsigned size minus 2 would wrap round to a huge reservation.
    if (s.size() < 3) return out;
    out.reserve(s.size() - 2);
    for (size_t i = 0; i + 2 < s.size(); ++i) {
      if (i % 2 == 0) {
        out.push_back({s[i], s[i + 1], s[i + 2]});
      } else {
        out.push_back({s[i + 1], s[i], s[i + 2]});
      }
    }
    return out;
  }
  out.reserve(s.size() / 3);
  for (size_t i = 0; i + 2 < s.size(); i += 3) out.push_back({s[i], s[i + 1], s[i + 2]});
  return out;
}

SmLod read_lod(In& in) {
  uint32_t n = in.count("material", MAX_MATERIALS);
  std::vector<MaterialHeader> headers;
  headers.reserve(in.reservable(n, 36));
  for (uint32_t i = 0; i < n && !in.failed(); ++i) {
    MaterialHeader h;
    uint32_t len = in.count("name length", MAX_NAME_LENGTH);
    h.name = base::latin1_to_utf8(in.bytes(len));
    in.skip(12);
    h.primitive = in.u32();
    in.skip(4);
    h.vertex_size = in.u32();
    h.vertex_count = in.count("vertex", MAX_VERTICES);
    h.index_count = in.count("index", MAX_INDICES);
    h.tail = in.u32();
    // After a failed read the fields hold zeros, so the header is dropped before its vertex size
    // is judged.
    if (in.failed()) break;
    if (h.vertex_size < MIN_VERTEX_SIZE) {
      in.fail(error_of(Error::Kind::VertexSize, h.vertex_size, h.name));
      break;
    }
    headers.push_back(std::move(h));
  }
  SmLod lod;
  lod.reserve(headers.size());
  for (const MaterialHeader& h : headers) {
    if (in.failed()) break;
    SmMaterial m{.name = h.name, .tail = h.tail};
    size_t rv = in.reservable(h.vertex_count, h.vertex_size);
    m.positions.reserve(rv);
    m.normals.reserve(rv);
    m.uvs.reserve(rv);
    // uvs2 either has one entry per vertex or stays empty. Vertex bytes beyond the decoded fields
    // are passed over, because the whole vertex has been taken from the reader.
    bool has_uv2 = h.vertex_size >= UV2_VERTEX_SIZE;
    if (has_uv2) m.uvs2.reserve(rv);
    for (uint32_t i = 0; i < h.vertex_count && !in.failed(); ++i) {
      // The whole vertex is checked as one read, then decoded field by field.
      std::span<const uint8_t> v = in.bytes(h.vertex_size);
      if (in.failed()) break;
      base::ByteReader vr(v);
      // Errors of this inner reader are not looked at. The vertex size limits must therefore cover
      // the fields read here, 32 bytes and 8 more with a second uv pair, or short vertices would
      // silently decode as zeros.
      In vin(vr);
      m.positions.push_back(vin.point());
      m.normals.push_back(vin.point());
      float u = vin.f32();
      float w = vin.f32();
      m.uvs.push_back({u, w});
      if (has_uv2) {
        float u2 = vin.f32();
        float w2 = vin.f32();
        m.uvs2.push_back({u2, w2});
      }
    }
    std::vector<uint16_t> indices;
    indices.reserve(in.reservable(h.index_count, 2));
    for (uint32_t i = 0; i < h.index_count && !in.failed(); ++i) indices.push_back(in.u16());
    m.triangles = triangles_of(indices, h.primitive);
    lod.push_back(std::move(m));
  }
  return lod;
}

std::vector<SmLod> read_lods(In& in, std::string_view what) {
  uint32_t n = in.count(what, MAX_LODS);
  std::vector<SmLod> lods;
  lods.reserve(n);  // at most MAX_LODS, each an empty list until read
  for (uint32_t i = 0; i < n && !in.failed(); ++i) lods.push_back(read_lod(in));
  return lods;
}

// A block size of 0 means that no portal data follows. Any other size only says the block is
// there; the counts inside decide how far reading goes.
std::vector<std::vector<Point>> read_portals(In& in) {
  std::vector<std::vector<Point>> portals;
  uint32_t size = in.count("portal block", MAX_PORTAL_BLOCK);
  if (in.failed() || size == 0) return portals;
  in.skip(8);
  uint32_t n = in.count("portal", MAX_PORTALS);
  portals.reserve(in.reservable(n, 4));
  for (uint32_t i = 0; i < n && !in.failed(); ++i) {
    uint32_t points = in.count("portal vertex", MAX_PORTAL_VERTICES);
    std::vector<Point> portal;
    portal.reserve(in.reservable(points, 12));
    for (uint32_t k = 0; k < points && !in.failed(); ++k) portal.push_back(in.point());
    portals.push_back(std::move(portal));
  }
  return portals;
}

}  // namespace

std::string Error::text() const {
  switch (kind) {
    case Kind::Read: return read.text();
    case Kind::Version: return fmt::format("version {}", value);
    case Kind::VertexSize: return fmt::format("vertex size {} in {}", value, material);
    case Kind::BspTooDeep: return "BSP too deep";
  }
  return "mesh";
}

// Starts at the reader's current position and, on success, leaves it just after the last
// material's indices, so the caller can read on from there.
tl::expected<SmLod, Error> read_materials(base::ByteReader& reader) {
  In in(reader);
  SmLod lod = read_lod(in);
  if (in.failed()) return tl::unexpected(in.take_error());
  return lod;
}

tl::expected<StandardMesh, Error> read(std::span<const uint8_t> data) {
  base::ByteReader reader(data);
  In in(reader);
  StandardMesh mesh;
  mesh.version = in.u32();
  in.skip(4);
  mesh.bounds_min = in.point();
  mesh.bounds_max = in.point();
  // Checked before the version, so a file shorter than these 32 bytes is reported as a failed read
  // and not as version 0.
  if (in.failed()) return tl::unexpected(in.take_error());
  if (mesh.version != 9 && mesh.version != 10) return tl::unexpected(error_of(Error::Kind::Version, mesh.version));
  if (mesh.version == 10) in.skip(1);

  uint32_t sections = in.count("collision mesh", MAX_COLLISION_MESHES);
  for (uint32_t i = 0; i < sections && !in.failed(); ++i) {
    // The limit is the size of the whole file, capped because count takes 32 bits; go_to below
    // catches a section that starts too late to fit.
    uint32_t size = in.count("section size", static_cast<uint32_t>(std::min<size_t>(data.size(), UINT32_MAX)));
    size_t start = in.pos();
    if (in.failed()) break;
    bool marked = false;
    if (in.left() >= 8) {
      // A separate reader looks at the first 8 bytes, so an unmarked section leaves the main
      // position untouched. The check above keeps subspan within the data.
      base::ByteReader peek(data.subspan(start, 8));
      marked = peek.u32().value_or(0) == COLLISION_MARKER && peek.u32().value_or(0) == COLLISION_MARKER_VERSION;
    }
    if (marked) {
      in.skip(8);
      SmCollision c = read_collision(in);
      if (!in.failed()) mesh.collision.push_back(std::move(c));
    } else {
      mesh.skipped_collision += 1;
    }
    // The size counts from just after its own field: start 40 and size 100 continue at 140,
    // however much of the section was decoded. This also steps over skipped sections.
    in.go_to(start + size);
  }
  mesh.lods = read_lods(in, "LOD");
  // The parts after the main LODs are optional, so a file may end here or after the shadow flag.
  // The flag's 4 bytes are consumed whatever they hold, and only 1 brings shadow LODs.
  if (!in.failed() && in.left() > 0) {
    if (in.u32() == 1) mesh.shadow_lods = read_lods(in, "shadow LOD");
  }
  if (!in.failed() && in.left() > 0) mesh.portals = read_portals(in);
  if (in.failed()) return tl::unexpected(in.take_error());
  return mesh;
}

}  // namespace sm
