// The heightmap file, the world-size check and the point queries of the terrain: exact height and slopes, the
// normal from slopes and the wrapped sampler. Each step is computed in the float width written beside it and
// in the order written; none of these allocates.
#include "world/terrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "base/numbers.h"
#include "world/terrain_internal.h"

namespace terrain {

std::optional<Heightmap> read_heightmap(std::span<const uint8_t> bytes) {
  uint64_t n = bytes.size() / 2;
  auto res = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
  if (res == 0 || res * res != n) return std::nullopt;
  Heightmap out{.samples = std::vector<uint16_t>(n), .res = res};
  for (uint64_t i = 0; i < n; ++i) {
    out.samples[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  return out;
}

tl::expected<void, std::string> check_world_size(double world_size, uint64_t res) {
  if (res == 0 || res > MAX_RES) {
    return tl::unexpected(fmt::format("terrain resolution {} is not between 1 and {}", res, MAX_RES));
  }
  // Written so that not-a-number fails too. A finite world_size >= res makes the wrapped sampler's whole-metre
  // cell (integer part of world_size divided by res) at least 1 and the exact cell world_size / res at least 1.
  if (!(std::isfinite(world_size) && world_size >= static_cast<double>(res))) {
    return tl::unexpected(fmt::format("terrain world size {} is not a finite number at least {}", world_size, res));
  }
  return {};
}

std::optional<HeightSlope> height_at(const world::World& w, double x, double z) {
  double cell = w.world_size / static_cast<double>(w.res);
  double fx = x / cell;
  double fz = z / cell;
  auto last = static_cast<double>(w.res - 1);
  if (!(fx >= 0 && fx <= last && fz >= 0 && fz <= last)) return std::nullopt;

  if (w.res == 1) {
    // Every corner is the one sample: all differences are 0 and the height is that sample's.
    double h = sample_height(w, 0, 0);
    return HeightSlope{.height_m = h == 0 ? w.sea_floor_level : h};
  }

  // At the far edge fx = res - 1 stays in the last cell with u = 1.
  double cx = std::min(std::floor(fx), static_cast<double>(w.res - 2));
  double cz = std::min(std::floor(fz), static_cast<double>(w.res - 2));
  double u = fx - cx;
  double v = fz - cz;
  auto ix = static_cast<uint64_t>(cx);
  auto iz = static_cast<uint64_t>(cz);
  double h00 = sample_height(w, ix, iz);
  double h10 = sample_height(w, ix + 1, iz);
  double h01 = sample_height(w, ix, iz + 1);
  double h11 = sample_height(w, ix + 1, iz + 1);

  double h, sx, sz;
  if ((ix + iz) % 2 == 0) {
    // Split from corner (ix, iz) to corner (ix + 1, iz + 1).
    if (u > v) {
      h = h00 + u * (h10 - h00) + v * (h11 - h10);
      sx = h10 - h00;
      sz = h11 - h10;
    } else {
      h = h00 + u * (h11 - h01) + v * (h01 - h00);
      sx = h11 - h01;
      sz = h01 - h00;
    }
  } else {
    // Split from corner (ix + 1, iz) to corner (ix, iz + 1).
    if (u + v < 1) {
      h = h00 + u * (h10 - h00) + v * (h01 - h00);
      sx = h10 - h00;
      sz = h01 - h00;
    } else {
      h = h11 + (1 - u) * (h01 - h11) + (1 - v) * (h10 - h11);
      sx = h11 - h01;
      sz = h11 - h10;
    }
  }
  if (h == 0) h = w.sea_floor_level;
  return HeightSlope{.height_m = h, .slope_x = sx, .slope_z = sz};
}

base::Vec3f slope_normal(const world::World& w, const HeightSlope& s) {
  double cell = w.world_size / static_cast<double>(w.res);
  double gx = s.slope_x / cell;
  double gz = s.slope_z / cell;
  double len = std::sqrt(gx * gx + gz * gz + 1);
  return {static_cast<float>(-gx / len), static_cast<float>(1 / len), static_cast<float>(-gz / len)};
}

WrappedHeight height_normal_wrapped(const world::World& w, float x, float z) {
  auto r = static_cast<uint32_t>(w.res);
  uint32_t mask = r - 1;
  // This sampler's cell is a whole number of metres (2048 m over 1024 samples gives 2).
  float cell = static_cast<float>(base::saturate_cast<uint32_t>(w.world_size) / r);
  double inv = 1.0f / cell;
  float m = static_cast<float>(w.y_scale) * 0.00390625f;

  double fx = static_cast<double>(x) * inv;
  double fz = static_cast<double>(z) * inv;
  int32_t ix = base::saturate_cast<int32_t>(fx);
  int32_t iz = base::saturate_cast<int32_t>(fz);
  double u = fx - ix;
  double v = fz - iz;

  // Column and row arithmetic in unsigned 32-bit, so that a step past the largest index wraps instead of
  // overflowing; the AND with the mask then keeps every index inside the grid.
  auto col = static_cast<uint32_t>(ix);
  auto row = static_cast<uint32_t>(iz);
  auto s = [&](uint32_t c, uint32_t rr) {
    return static_cast<double>(w.heightmap[static_cast<uint64_t>(rr & mask) * w.res + (c & mask)]);
  };
  // m × (difference) is narrowed to 32-bit before it is multiplied by the cell.
  auto md = [&](double d) { return static_cast<float>(static_cast<double>(m) * d); };
  float cell2 = cell * cell;

  double a, off;
  float nx, ny = cell2, nz;
  if (((ix ^ iz) & 1) == 0) {
    if (v < u) {
      a = s(col + 1, row);
      double b = s(col, row), c = s(col + 1, row + 1);
      off = v * (c - a) + (1 - u) * (b - a);
      nx = md(b - a) * cell;
      nz = -md(c - a) * cell;
    } else {
      a = s(col, row + 1);
      double b = s(col + 1, row + 1), c = s(col, row);
      off = u * (b - a) + (1 - v) * (c - a);
      nx = -md(b - a) * cell;
      nz = md(c - a) * cell;
    }
  } else {
    if (v < 1 - u) {
      a = s(col, row);
      double b = s(col + 1, row), c = s(col, row + 1);
      off = u * (b - a) + v * (c - a);
      nx = -md(b - a) * cell;
      nz = -md(c - a) * cell;
    } else {
      a = s(col + 1, row + 1);
      double b = s(col, row + 1), c = s(col + 1, row);
      off = (1 - u) * (b - a) + (1 - v) * (c - a);
      nx = md(b - a) * cell;
      nz = md(c - a) * cell;
    }
  }

  double height = static_cast<double>(m) * (a + off);
  if (height == 0) height = static_cast<float>(w.sea_floor_level);

  base::Vec3f n{nx, ny, nz};
  double len2 = static_cast<double>(nx) * nx + static_cast<double>(ny) * ny + static_cast<double>(nz) * nz;
  if (!(std::fabs(len2 - 1) < 0x1p-23)) {
    double k = 1 / std::sqrt(len2);
    n = {static_cast<float>(nx * k), static_cast<float>(ny * k), static_cast<float>(nz * k)};
  }
  return WrappedHeight{.height_m = height, .normal = n};
}

}  // namespace terrain
