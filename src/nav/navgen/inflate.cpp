// The radius growth of blocked cells and the reachability pass: only the open areas a seed reaches survive.
// Inner blocked cells (all four neighbours blocked) stamp nothing new, so the growth costs only the edges.
#include "nav/navgen/navgen.h"

#include <cmath>
#include <deque>
#include <limits>

namespace navgen {

namespace {

// A seed looks for the nearest open cell within this many cells of its own on each axis.
constexpr int64_t SEED_REACH = 32;

}  // namespace

std::vector<std::pair<int64_t, int64_t>> disc_offsets(double radius) {
  std::vector<std::pair<int64_t, int64_t>> offsets;
  const double ceiling = std::ceil(radius);
  // A radius that is not a number or below the first cell gives nothing; one beyond any grid is cut to the cap.
  if (!(ceiling >= 1)) return offsets;
  const auto r = static_cast<int64_t>(std::min(ceiling, static_cast<double>(MAX_SIDE)));
  for (int64_t dz = -r; dz <= r; ++dz) {
    for (int64_t dx = -r; dx <= r; ++dx) {
      if (static_cast<double>(dx * dx + dz * dz) <= radius * radius) offsets.emplace_back(dx, dz);
    }
  }
  return offsets;
}

std::vector<uint8_t> inflate(uint64_t n, const std::vector<uint8_t>& grid, const NavgenSettings& settings) {
  std::vector<uint8_t> out = grid;
  const auto side = static_cast<int64_t>(n);
  auto blocked = [&](int64_t x, int64_t z) { return grid[static_cast<uint64_t>(z * side + x)] != 0; };

  const auto offsets = disc_offsets(settings.radius);
  if (!offsets.empty()) {
    for (int64_t z = 0; z < side; ++z) {
      for (int64_t x = 0; x < side; ++x) {
        if (!blocked(x, z)) continue;
        const bool inner = x > 0 && z > 0 && x + 1 < side && z + 1 < side && blocked(x - 1, z) && blocked(x + 1, z) &&
                           blocked(x, z - 1) && blocked(x, z + 1);
        if (inner) continue;
        for (const auto& [dx, dz] : offsets) {
          const int64_t tx = x + dx, tz = z + dz;
          if (tx >= 0 && tz >= 0 && tx < side && tz < side) out[static_cast<uint64_t>(tz * side + tx)] = 1;
        }
      }
    }
  }
  if (settings.seeds.empty()) return out;

  std::vector<uint8_t> reached(out.size(), 0);
  std::deque<uint64_t> frontier;
  for (const auto& [sx, sz] : settings.seeds) {
    const double fx = std::floor(sx), fz = std::floor(sz);
    // A seed far off any grid finds nothing within its window.
    const double far = static_cast<double>(side + SEED_REACH);
    if (!(fx > -far && fx < far && fz > -far && fz < far)) continue;
    const auto cx = static_cast<int64_t>(fx), cz = static_cast<int64_t>(fz);
    std::optional<uint64_t> best;
    int64_t best_distance = std::numeric_limits<int64_t>::max();
    for (int64_t z = std::max<int64_t>(0, cz - SEED_REACH); z <= std::min(side - 1, cz + SEED_REACH); ++z) {
      for (int64_t x = std::max<int64_t>(0, cx - SEED_REACH); x <= std::min(side - 1, cx + SEED_REACH); ++x) {
        const uint64_t cell = static_cast<uint64_t>(z * side + x);
        if (out[cell] != 0) continue;
        const int64_t distance = (x - cx) * (x - cx) + (z - cz) * (z - cz);
        if (distance < best_distance) best_distance = distance, best = cell;
      }
    }
    if (best && !reached[*best]) {
      reached[*best] = 1;
      frontier.push_back(*best);
    }
  }
  while (!frontier.empty()) {
    const uint64_t cell = frontier.front();
    frontier.pop_front();
    const auto x = static_cast<int64_t>(cell % n), z = static_cast<int64_t>(cell / n);
    const int64_t next[4][2] = {{x, z - 1}, {x - 1, z}, {x + 1, z}, {x, z + 1}};
    for (const auto& [tx, tz] : next) {
      if (tx < 0 || tz < 0 || tx >= side || tz >= side) continue;
      const uint64_t t = static_cast<uint64_t>(tz * side + tx);
      if (out[t] == 0 && !reached[t]) reached[t] = 1, frontier.push_back(t);
    }
  }
  for (uint64_t i = 0; i < out.size(); ++i) out[i] = reached[i] ? 0 : 1;
  return out;
}

}  // namespace navgen
