// The cache file's bytes of a NavMesh: one field list, walked by a writer into a buffer of the exact final size
// and by a sticky reader that stops at the first failure. Numbers are little-endian and fixed-width, a list is a
// u64 count and its elements, a bool one byte 0 or 1, a link kind its index as a u32; no header, no padding.
#include "nav/navmesh/navmesh.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include <fmt/format.h>

#include "base/byte_writer.h"

namespace navmesh {

namespace {

// Writes every field in order.
struct Writer {
  // Sized once by the caller from encoded_size or PARAMS_BYTES; whoever adds a field must change
  // those numbers too, or the buffer no longer has the exact final size.
  base::ByteWriter out;
  explicit Writer(size_t reserve) : out(reserve) {}
  bool ok() const { return true; }
  // The field name is ignored here. The writer takes it so that one field list compiles against
  // both Writer and Reader, and only the reader puts it into an error.
  void u8(const char*, const uint8_t& v) { out.u8(v); }
  void u32(const char*, const uint32_t& v) { out.u32(v); }
  void f32(const char*, const float& v) { out.f32(v); }
  void boolean(const char*, const bool& v) { out.u8(v ? 1 : 0); }
  void kind(const char*, const LinkKind& v) { out.u32(static_cast<uint32_t>(v)); }
  void point(const char* what, const Point& p) {
    for (const float& c : p) f32(what, c);
  }
  template <class T, class Each>
  void list(const char*, const std::vector<T>& items, Each&& each) {
    // The count goes out as a u64 whatever the width of size_t, because the reader takes exactly
    // eight bytes for it.
    out.u64(items.size());
    for (const T& item : items) each(*this, item);
  }
};

// Reads every field in order; after the first failure every read is a no-op and the first error stays.
struct Reader {
  // A view only: the bytes stay with the caller and must outlive the reader.
  std::span<const uint8_t> data;
  size_t pos = 0;
  std::optional<DecodeError> error;

  bool ok() const { return !error; }
  void fail(DecodeErrorKind kind, const char* what) {
    // Later failures are dropped, so the reported field is the one where the data first went
    // wrong.
    if (!error) error = DecodeError{.kind = kind, .field = what};
  }
  bool take(void* to, size_t n, const char* what) {
    if (error) return false;
    // Since pos never passes data.size(), the subtraction cannot wrap, whereas pos + n could for a
    // large n. A failed take copies nothing and leaves pos where it was.
    if (data.size() - pos < n) {
      fail(DecodeErrorKind::EndOfData, what);
      return false;
    }
    std::memcpy(to, data.data() + pos, n);
    pos += n;
    return true;
  }
  void u8(const char* what, uint8_t& v) { take(&v, 1, what); }
  void u32(const char* what, uint32_t& v) {
    uint8_t b[4];
    // Each byte is widened before the shift, so a top byte of 128 or more does not overflow a
    // signed int. Bytes 02 01 00 00 give 2 + 256 = 258.
    if (take(b, 4, what)) v = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
  }
  void f32(const char* what, float& v) {
    uint32_t bits = 0;
    u32(what, bits);
    // The float is rebuilt from its bits without conversion. After a failure v keeps its old
    // value.
    if (ok()) v = std::bit_cast<float>(bits);
  }
  void boolean(const char* what, bool& v) {
    uint8_t b = 0;
    u8(what, b);
    if (!ok()) return;
    // Any byte but 0 and 1 is refused rather than read as true, so a flag has just one encoding
    // for each value.
    if (b > 1) fail(DecodeErrorKind::BadBool, what);
    v = b == 1;
  }
  void kind(const char* what, LinkKind& v) {
    uint32_t k = 0;
    u32(what, k);
    if (!ok()) return;
    // The range is checked before the cast can matter: v may still receive a bad kind, but the
    // error is set by then, so list() drops the element and decode() returns no mesh.
    if (k >= LINK_KINDS) fail(DecodeErrorKind::BadLinkKind, what);
    v = static_cast<LinkKind>(k);
  }
  void point(const char* what, Point& p) {
    for (float& c : p) f32(what, c);
  }
  template <class T, class Each>
  void list(const char* what, std::vector<T>& items, Each&& each) {
    uint64_t count = 0;
    uint8_t b[8];
    if (!take(b, 8, what)) return;
    // Starts at the last byte, which is the most significant, so the eight bytes are put together
    // the same way on a machine of either byte order.
    for (int i = 7; i >= 0; --i) count = count << 8 | b[i];
    // A damaged count claims no memory: the list grows only as its elements arrive.
    items.clear();
    items.reserve(static_cast<size_t>(std::min<uint64_t>(count, DECODE_RESERVE_BYTES / sizeof(T))));
    // A count far beyond the data does not run to its end: the first element that cannot be read
    // sets the error and ends the loop. The half-read element is not appended.
    for (uint64_t i = 0; i < count && ok(); ++i) {
      T item{};
      each(*this, item);
      if (ok()) items.push_back(item);
    }
  }
};

// P is const Params for the writer and Params for the reader. The order of the calls is the file
// format, so moving, adding or removing one makes existing bytes decode differently.
template <class Io, class P>
void params_fields(Io& io, P& p) {
  io.f32("cell_size", p.cell_size);
  io.f32("cell_height", p.cell_height);
  io.u32("tile_cells", p.tile_cells);
  io.f32("agent_radius", p.agent_radius);
  io.f32("agent_height", p.agent_height);
  io.f32("agent_climb", p.agent_climb);
  io.f32("terrain_slope", p.terrain_slope);
  io.f32("object_slope", p.object_slope);
  io.f32("max_water_depth", p.max_water_depth);
  io.boolean("detail_meshes", p.detail_meshes);
  io.boolean("with_links", p.with_links);
}

// Like params_fields, this is both the writing and the reading order. The params come first, so an
// encoded mesh begins with the same bytes that encode_params gives for them.
template <class Io, class M>
void mesh_fields(Io& io, M& m) {
  params_fields(io, m.params);
  io.u32("side", m.side);
  io.f32("ymin", m.ymin);
  io.list("verts", m.verts, [](Io& s, auto& v) { s.point("verts", v); });
  io.list("polys", m.polys, [](Io& s, auto& p) {
    s.u32("poly first", p.first);
    s.u8("poly n", p.n);
    s.u8("poly area", p.area);
    s.boolean("poly ground", p.ground);
    s.u32("poly tile", p.tile);
    s.u32("poly detail", p.detail);
    s.u32("poly ndetail", p.ndetail);
  });
  io.list("idx", m.idx, [](Io& s, auto& v) { s.u32("idx", v); });
  io.list("nei", m.nei, [](Io& s, auto& v) { s.u32("nei", v); });
  io.list("tile_first", m.tile_first, [](Io& s, auto& v) { s.u32("tile_first", v); });
  io.list("seams", m.seams, [](Io& s, auto& v) {
    s.u32("seam a", v.a);
    s.u8("seam edge", v.edge);
    s.u32("seam b", v.b);
  });
  io.list("links", m.links, [](Io& s, auto& v) {
    s.u32("link a", v.a);
    s.u32("link b", v.b);
    s.point("link from", v.from);
    s.point("link to", v.to);
    s.kind("link kind", v.kind);
  });
  io.list("detail", m.detail, [](Io& s, auto& t) {
    for (auto& p : t) s.point("detail", p);
  });
  io.list("stats", m.stats, [](Io& s, auto& t) {
    for (auto& v : t.secs) s.f32("stats", v);
  });
}

}  // namespace

std::string_view name(LinkKind kind) {
  switch (kind) {
    case LinkKind::Ladder: return "Ladder";
    case LinkKind::Drop: return "Drop";
    case LinkKind::Jump: return "Jump";
    case LinkKind::Doorway: return "Doorway";
    case LinkKind::Escape: return "Escape";
  }
  return "?";
}

std::string_view name(DecodeErrorKind kind) {
  switch (kind) {
    case DecodeErrorKind::EndOfData: return "the data ends inside a value";
    case DecodeErrorKind::BadBool: return "a flag byte is neither 0 nor 1";
    // The number is spelled out here while Reader::kind compares with LINK_KINDS, so a new link
    // kind needs both changed.
    case DecodeErrorKind::BadLinkKind: return "a link kind is 5 or more";
    case DecodeErrorKind::BrokenInvariant: return "an index leaves its list";
  }
  return "?";
}

std::string DecodeError::text() const { return fmt::format("{}: {}", field, name(kind)); }

float tile_size(const Params& params) { return static_cast<float>(params.tile_cells) * params.cell_size; }

uint64_t encoded_size(const NavMesh& m) {
  // The 118 fixed bytes are 38 for the params (nine 4-byte numbers and two flags), 8 for side and
  // ymin, and 72 for the nine list counts. Each factor is the size of one element: a polygon takes
  // 4+1+1+1+4+4+4 = 19, a link 4+4+12+12+4 = 36.
  return 118 + 12 * uint64_t{m.verts.size()} + 19 * uint64_t{m.polys.size()} +
         4 * (uint64_t{m.idx.size()} + m.nei.size() + m.tile_first.size()) + 9 * uint64_t{m.seams.size()} +
         36 * uint64_t{m.links.size()} + 36 * uint64_t{m.detail.size()} + 16 * uint64_t{m.stats.size()};
}

std::vector<uint8_t> encode_params(const Params& params) {
  Writer w(PARAMS_BYTES);
  params_fields(w, params);
  return w.out.take();
}

std::vector<uint8_t> encode(const NavMesh& mesh) {
  Writer w(static_cast<size_t>(encoded_size(mesh)));
  mesh_fields(w, mesh);
  return w.out.take();
}

tl::expected<NavMesh, DecodeError> decode(std::span<const uint8_t> bytes) {
  Reader r{.data = bytes};
  NavMesh mesh;
  mesh_fields(r, mesh);
  // The read error goes first: the invariants are checked only on a mesh whose every field was
  // read, since a partial one would fail them for a misleading reason.
  if (r.error) return tl::unexpected(*r.error);
  if (!check_invariants(mesh)) return tl::unexpected(DecodeError{.kind = DecodeErrorKind::BrokenInvariant});
  return mesh;
}

// Compared by their bytes, so that a NaN read from a file equals itself.
bool NavMesh::same_record(const NavMesh& o) const { return encode(*this) == encode(o); }

}  // namespace navmesh
