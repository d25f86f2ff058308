// The flag-goal choice. Its candidate lists are never built: each step walks the flag list with the test that
// makes the list, so the choice allocates nothing.
#include "bots/plans/flags.h"

#include <algorithm>
#include <cmath>

#include "bots/plans/split_keys.h"

namespace flags {

namespace {

bool in_play(const FlagInfo& f) { return f.in_play == 1; }
bool own(const FlagInfo& f, int32_t side) { return in_play(f) && f.owner == side; }
bool other(const FlagInfo& f, int32_t side) { return in_play(f) && f.owner != side; }
bool enemy_held(const FlagInfo& f, int32_t side) { return f.owner != 0 && f.owner != side; }

float distance(Vec3 a, Vec3 b) { return split::ground_distance(a, b); }

// Whether distance a at index i beats the best so far (db at index j): smaller under the total order, then the
// lower index.
bool nearer(float a, uint64_t i, float b, uint64_t j) {
  const int32_t ka = split::total_key(a);
  const int32_t kb = split::total_key(b);
  return ka != kb ? ka < kb : i < j;
}

// The nearest to `at` of the flags passing `keep`; none when no flag passes.
template <class Keep>
std::optional<uint64_t> nearest_where(std::span<const FlagInfo> flags, Vec3 at, Keep keep) {
  std::optional<uint64_t> best;
  float best_d = 0;
  for (uint64_t f = 0; f < flags.size(); ++f) {
    if (!keep(f)) continue;
    const float d = distance(flags[f].position, at);
    if (!best || nearer(d, f, best_d, *best)) {
      best = f;
      best_d = d;
    }
  }
  return best;
}

std::optional<FlagGoal> attack(std::span<const FlagInfo> flags, int32_t side, Vec3 position, float p_second,
                               uint64_t& stream) {
  const auto first = nearest_where(flags, position, [&](uint64_t f) { return other(flags[f], side); });
  if (!first) return std::nullopt;
  const float u = draw(stream);
  if (u < p_second) {
    const auto second =
        nearest_where(flags, position, [&](uint64_t f) { return f != *first && other(flags[f], side); });
    if (second) return FlagGoal{.flag = *second, .attack = true};
  }
  return FlagGoal{.flag = *first, .attack = true};
}

FlagGoal defend(std::span<const FlagInfo> flags, int32_t side, uint64_t& stream) {
  // The front: the own flag nearest to any enemy-held flag, in play or not (all at MAX without one).
  std::optional<uint64_t> front;
  float front_d = 0;
  uint64_t rest_count = 0;
  for (uint64_t f = 0; f < flags.size(); ++f) {
    if (!own(flags[f], side)) continue;
    ++rest_count;
    float d = bots::MAX_FLOAT;
    for (const FlagInfo& e : flags)
      if (enemy_held(e, side)) {
        const float de = distance(flags[f].position, e.position);
        if (!std::isnan(de) && de < d) d = de;
      }
    if (!front || nearer(d, f, front_d, *front)) {
      front = f;
      front_d = d;
    }
  }
  --rest_count;  // the front is not in the rest
  if (rest_count == 0) return FlagGoal{.flag = *front};
  if (draw(stream) < FRONT_CHANCE) return FlagGoal{.flag = *front};
  const float u1 = draw(stream);
  const float u2 = draw(stream);
  const auto rest_at = [&](uint64_t k) {
    for (uint64_t f = 0; f < flags.size(); ++f)
      if (f != *front && own(flags[f], side) && k-- == 0) return f;
    return *front;  // not reached: k is below the rest's count
  };
  if (u2 >= FARTHEST_BELOW) {
    const auto pick = std::min<uint64_t>(static_cast<uint64_t>(u1 * static_cast<float>(rest_count)), rest_count - 1);
    return FlagGoal{.flag = rest_at(pick)};
  }
  // The member of the rest farthest from the front; on equal distances the later one.
  std::optional<uint64_t> far;
  float far_d = 0;
  for (uint64_t f = 0; f < flags.size(); ++f) {
    if (f == *front || !own(flags[f], side)) continue;
    const float d = distance(flags[f].position, flags[*front].position);
    if (!far || split::total_key(d) >= split::total_key(far_d)) {
      far = f;
      far_d = d;
    }
  }
  return FlagGoal{.flag = *far};
}

}  // namespace

uint64_t nearest_flag(std::span<const Vec3> positions, float x, float z, uint64_t first,
                      std::span<const uint64_t> further) {
  const Vec3 at{x, 0, z};
  uint64_t best = first;
  float best_d = distance(positions[first], at);
  for (uint64_t f : further) {
    const float d = distance(positions[f], at);
    if (nearer(d, f, best_d, best)) {
      best = f;
      best_d = d;
    }
  }
  return best;
}

float draw(uint64_t& stream) {
  stream += 0x9E3779B97F4A7C15ull;
  uint64_t z = stream;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<float>(z >> 40) * 0x1p-24f;
}

std::optional<FlagGoal> flag_goals(std::span<const FlagInfo> flags, int32_t side, Vec3 position, float p_attack,
                                   float p_second, uint64_t& stream) {
  uint64_t usable = 0;
  uint64_t owned = 0;
  for (const FlagInfo& f : flags) {
    usable += in_play(f) ? 1 : 0;
    owned += own(f, side) ? 1 : 0;
  }
  if (usable == 0) return std::nullopt;
  if (owned == 0) return attack(flags, side, position, p_second, stream);
  if (owned == usable) return defend(flags, side, stream);
  const float threshold = 2 * owned > usable ? HOLDING_ATTACK_CHANCE : p_attack;
  if (draw(stream) < threshold) return attack(flags, side, position, p_second, stream);
  return defend(flags, side, stream);
}

}  // namespace flags
