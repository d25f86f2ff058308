// The cover cache file: the record in field order, little-endian and without padding, read back only when it is
// complete and can be walked; the file named by the level and the mesh's hash, and the level's one-time slot.
#include <bit>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

#include "base/files.h"
#include "base/platform.h"
#include "nav/cover/cover.h"
#include "nav/navmesh/cache.h"
#include "sim/level.h"
#include "sim/level_slots.h"
#include "sim/segment_queries.h"

namespace cover {

namespace {

// Integers go out lowest byte first by shifting, so the file's byte order does not depend on the
// host's. Floats go through their bit pattern, which lets decode restore the exact value.
struct Writer {
  std::vector<uint8_t> out;
  void u8(uint8_t v) { out.push_back(v); }
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void u64(uint64_t v) {
    for (int i = 0; i < 8; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void f32(float v) { u32(std::bit_cast<uint32_t>(v)); }
};

// Reads from the front of the span, with at never passing its end: only take and the version step
// in decode move it, both after a length check. That is why in.size() - at cannot wrap.
struct Reader {
  std::span<const uint8_t> in;
  size_t at = 0;
  bool take(size_t n) {
    if (in.size() - at < n) return false;
    at += n;
    return true;
  }
  std::optional<uint64_t> uint(int bytes) {
    if (!take(static_cast<size_t>(bytes))) return std::nullopt;
    uint64_t v = 0;
    // take has already moved at past the field, so the bytes are fetched backwards from there: for
    // a 4-byte field now ending at 12, i = 0 reads byte 8, the lowest.
    for (int i = 0; i < bytes; ++i) v |= uint64_t{in[at - static_cast<size_t>(bytes) + static_cast<size_t>(i)]} << (8 * i);
    return v;
  }
  std::optional<uint32_t> u32() {
    auto v = uint(4);
    if (!v) return std::nullopt;
    return static_cast<uint32_t>(*v);
  }
  std::optional<float> f32() {
    auto v = u32();
    if (!v) return std::nullopt;
    return std::bit_cast<float>(*v);
  }
  // A list's element count, refused when the rest of the bytes cannot hold that many elements.
  std::optional<uint64_t> count(size_t element) {
    auto n = uint(8);
    // Dividing the remaining bytes avoids the overflow that multiplying a huge count by the
    // element size could give. With 40 bytes left and 19-byte points, 2 pass and 3 are refused
    // before anything is allocated.
    if (!n || *n > (in.size() - at) / element) return std::nullopt;
    return n;
  }
};

// Takes one sequence per round: the lead byte gives n, the number of continuation bytes, and the
// top bits of the code point. Empty input is valid.
bool valid_utf8(std::span<const uint8_t> s) {
  size_t i = 0;
  while (i < s.size()) {
    const uint8_t c = s[i];
    size_t n = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      n = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3, cp = c & 0x07;
    } else {
      return false;
    }
    // The lead byte and its n followers must all be there, otherwise the loop below would read
    // past the end.
    if (s.size() - i <= n) return false;
    for (size_t k = 1; k <= n; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // The smallest code point that needs n continuation bytes. C0 80 decodes to 0, under 0x80, and
    // is refused as overlong; E2 82 AC gives 0x20AC, over 0x800, and passes. Surrogates and values
    // above 0x10FFFF are refused as well.
    const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

}  // namespace

// The order and widths here must match decode step by step. Each list is preceded by its 64-bit
// count, and a point takes 12 + 4 + 3 = 19 bytes, which POINT_BYTES must equal.
std::vector<uint8_t> encode(const CoverPoints& c) {
  Writer w;
  w.u32(c.format);
  w.u32(c.generation);
  w.u64(c.mesh_hash);
  w.u64(c.version.size());
  for (char ch : c.version) w.u8(static_cast<uint8_t>(ch));
  w.f32(c.origin_x);
  w.f32(c.origin_z);
  w.u32(c.width);
  w.u32(c.height);
  w.u64(c.starts.size());
  for (uint32_t s : c.starts) w.u32(s);
  w.u64(c.points.size());
  for (const CoverPoint& p : c.points) {
    for (float v : p.pos) w.f32(v);
    w.u32(p.poly);
    w.u8(p.low);
    w.u8(p.high);
    w.u8(p.roof ? 1 : 0);
  }
  // w.out is a member, not a local variable, so without the move the whole buffer would be copied.
  return std::move(w.out);
}

tl::expected<CoverPoints, std::string> decode(std::span<const uint8_t> bytes) {
  Reader r{bytes};
  CoverPoints c;
  auto fail = [](std::string_view field) { return tl::unexpected(std::string(field)); };
  auto format = r.u32(), generation = r.u32();
  if (!format || !generation) return fail("format");
  auto hash = r.uint(8);
  if (!hash) return fail("mesh_hash");
  c.format = *format, c.generation = *generation, c.mesh_hash = *hash;
  auto n = r.count(1);
  if (!n) return fail("version");
  const auto text = bytes.subspan(r.at, *n);
  if (!valid_utf8(text)) return fail("version");
  c.version.assign(text.begin(), text.end());
  r.at += *n;
  auto ox = r.f32(), oz = r.f32();
  auto width = r.u32(), height = r.u32();
  if (!ox || !oz || !width || !height) return fail("grid");
  c.origin_x = *ox, c.origin_z = *oz, c.width = *width, c.height = *height;
  auto m = r.count(4);
  if (!m) return fail("starts");
  c.starts.resize(*m);
  // The dereference needs no check: count(4) has made sure that every element's bytes are present.
  // The same holds for the point fields below with POINT_BYTES.
  for (uint32_t& s : c.starts) s = *r.u32();
  auto k = r.count(POINT_BYTES);
  if (!k) return fail("points");
  c.points.resize(*k);
  for (CoverPoint& p : c.points) {
    for (float& v : p.pos) v = *r.f32();
    p.poly = *r.u32();
    p.low = static_cast<uint8_t>(*r.uint(1));
    p.high = static_cast<uint8_t>(*r.uint(1));
    const auto roof = *r.uint(1);
    // encode writes only 0 or 1 here, so any other value marks damage.
    if (roof > 1) return fail("roof");
    p.roof = roof == 1;
  }
  // A bucket list that does not fit the grid and the points could not be walked: the file counts as damaged.
  if (c.width == 0 || c.height == 0 || c.starts.size() != uint64_t{c.width} * c.height + 1 || c.starts[0] != 0 ||
      c.starts.back() != c.points.size() || !std::is_sorted(c.starts.begin(), c.starts.end())) {
    return fail("starts");
  }
  return c;
}

std::filesystem::path cache_dir(std::string_view game_dir) {
  return navmesh::cache_dir(game_dir).parent_path() / "cover";
}

std::string file_name(std::string_view level, uint64_t mesh_hash) {
  // A changed mesh or generation gives another name, so older files are left unread. Level "dock"
  // with hash 0x2a gives "dock-000000000000002a-g1.cover".
  return fmt::format("{}-{:016x}-g{}.cover", level, mesh_hash, GENERATION);
}

Loaded load_or_build(const sim::SolidWorld& solid, const navmesh::NavMesh& mesh, uint32_t workers,
                     const std::filesystem::path& folder, std::string_view level_name) {
  const uint64_t hash = navmesh::mesh_hash(mesh);
  const std::filesystem::path path = folder / base::path_from_utf8(file_name(level_name, hash));
  if (auto bytes = base::read_file(path)) {
    // The header is compared even though the name carries the hash, since a file may have been
    // renamed or copied. A missing, damaged or mismatched file falls through to a build that
    // writes to the same path.
    if (auto c = decode(*bytes); c && c->format == 1 && c->generation == GENERATION && c->mesh_hash == hash) {
      return Loaded{.points = std::move(*c), .state = LoadState::Loaded};
    }
  }
  Loaded out{.points = build(solid, mesh, workers), .state = LoadState::NotSaved};
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // ec is tested, not the return value, because create_directories returns false when the folder
  // already exists. A failed save only changes the state; the built points are returned either
  // way.
  if (!ec && base::write_file_atomic(path, encode(out.points))) out.state = LoadState::Saved;
  return out;
}

std::shared_ptr<const CoverPoints> world_cover(const sim::Level& level) {
  return level.cover_.get([&]() -> std::shared_ptr<const CoverPoints> {
    const auto mesh = navmesh::world_navmesh(level);
    // Without a mesh the level gets an empty 1 × 1 grid, on which points_near returns a finished
    // walk, and no cache file is touched.
    if (!mesh) return std::make_shared<const CoverPoints>(index({}, 0));
    const auto obstacles = sim::static_obstacles(level);
    const auto grid = sim::obstacle_grid(level);
    const sim::SolidWorld solid{level.world, *obstacles, *grid};
    auto loaded = load_or_build(solid, *mesh, LEVEL_WORKERS, cache_dir(level.game_dir), level.world.level);
    return std::make_shared<const CoverPoints>(std::move(loaded.points));
  });
}

}  // namespace cover
