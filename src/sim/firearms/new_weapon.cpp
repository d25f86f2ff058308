// A weapon state made from its template, as the object factory and the kits give soldiers and vehicles their
// weapons, and the count of rounds it holds.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "base/numbers.h"
#include "sim/firearms/random.h"
#include "sim/firearms/weapon_state.h"

namespace firearms {
namespace {

int32_t clamp_i32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

WeaponState new_weapon(std::shared_ptr<const FirearmTemplate> tmpl) {
  const FirearmTemplate& t = *tmpl;
  WeaponState s;
  // The reader caps mag_count; a template made elsewhere is capped here too, so no script value reserves more.
  size_t count = static_cast<size_t>(std::clamp(t.mag_count, 1, MAX_MAGAZINES));
  s.magazines.assign(count, t.mag_size);
  s.deviation = t.min_dev;
  if (t.tracer) {
    int32_t fresh = 0;
    float v = sample_random(t.tracer->tracer_interval, fresh);
    if (!t.positions.empty()) v *= static_cast<float>(t.positions.size());
    s.tracer_countdown = base::round_even_saturate<int32_t>(v);
  }
  s.tmpl = std::move(tmpl);
  if (t.mag_count != -1 && s.magazines.front() != -1) s.rounds_left = std::max(total_rounds(s), 0);
  return s;
}

int32_t total_rounds(const WeaponState& s) {
  if (s.tmpl->mag_count == -1) return -1;
  if (s.magazines.empty()) return 0;
  if (s.magazines.front() == -1) return -1;
  int64_t sum = 0;
  for (int32_t m : s.magazines) sum += m;
  return clamp_i32(sum);
}

}  // namespace firearms
