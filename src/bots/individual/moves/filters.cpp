// The move step's candidate and input filters. Distances are horizontal; ties keep the earlier entry or the lower
// row as each filter says, so the answers never depend on anything but the lists' order.
#include "bots/individual/moves/filters.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/list_room.h"
#include "bots/body/ground_tests.h"
#include "bots/individual/moves/searches.h"
#include "bots/api/views.h"
#include "sim/level.h"
#include "sim/sim.h"

namespace moves {

namespace {

// Every entry whose index is in the set goes, duplicates included, and the survivors close up in
// their old order. With the set {0}, inputs indexed 0, 3, 0, 7 become 3, 7.
template <size_t N>
void drop_indices(std::vector<sim::ControlInput>& inputs, const std::array<uint64_t, N>& indices) {
  std::erase_if(inputs, [&](const sim::ControlInput& in) {
    return std::find(indices.begin(), indices.end(), in.input) != indices.end();
  });
}

}  // namespace

std::weak_ordering nearer_player(const sim::BotView& view, const sim::PlayerView& a, const sim::PlayerView& b) {
  // The total order gives even a NaN distance a fixed place, where a plain < on floats would break
  // the strict ordering that a sort relies on.
  const std::strong_ordering by_distance =
      std::strong_order(ground_distance(view.position, a.position), ground_distance(view.position, b.position));
  if (by_distance != 0) return by_distance;
  return a.player <=> b.player;
}

std::optional<size_t> blocking_object(const sim::BotView& view, std::span<const bot_api::SoldierView> objects,
                                      std::optional<sim::ObjectRow> skipped, float dx, float dz) {
  std::optional<size_t> best;
  float best_m = 0;
  for (size_t i = 0; i < objects.size(); ++i) {
    const bot_api::SoldierView& o = objects[i];
    if (skipped && o.row == *skipped) continue;
    const float d = ground_distance(view.position, o.position);
    // Written as a negated test so that a NaN distance is skipped too. An object of size 3 counts
    // at 5.4 m but not at exactly 5.5 m.
    if (!(d < o.size + BLOCK_MARGIN_M)) continue;
    // The sign of the dot product decides what is ahead, so (dx, dz) need not have unit length.
    // For a bot at the origin heading (0, 1), an object at (3, -1) gives -1 and is passed over. A
    // zero direction finds nothing.
    if (!((o.position.x - view.position.x) * dx + (o.position.z - view.position.z) * dz > 0)) continue;
    if (!best || d < best_m) {
      best = i;
      best_m = d;
    }
  }
  return best;
}

std::optional<size_t> care_target(const sim::BotView& view, std::span<const bot_api::SoldierView> objects,
                                  std::optional<sim::ObjectRow> favoured) {
  std::optional<size_t> best;
  float best_m = 0;
  for (size_t i = 0; i < objects.size(); ++i) {
    const bot_api::SoldierView& o = objects[i];
    const bool is_favoured = favoured && o.row == *favoured;
    // Being favoured lets in a neutral object only; one of another side fails even when it is the
    // favoured row.
    if (!(o.team == view.team || (o.team == sim::Side::None && is_favoured))) continue;
    if (!(o.health > 0) || !(o.size < CARE_MAX_SIZE_M)) continue;
    const float d = ground_distance(view.position, o.position);
    if (!(d < CARE_RANGE_M)) continue;
    // At health 0.8 the favoured object passes, occupied or not, while another fails; at 0.5
    // another passes if it is not free.
    if (is_favoured ? !(o.health < CARE_FAVOURED_BELOW) : (o.free || !(o.health < CARE_OTHER_BELOW))) continue;
    // The test of best comes first because the tie-break dereferences it.
    if (!best || d < best_m || (d == best_m && o.row < objects[*best].row)) {
      best = i;
      best_m = d;
    }
  }
  return best;
}

bool usable_static(const sim::BotView& view, const bot_api::SoldierView& o, std::span<const uint64_t> tried) {
  if (!o.still || !o.free) return false;
  if (o.team != sim::Side::None && o.team != view.team) return false;
  if (!(o.health > STATIC_MIN_HEALTH)) return false;
  if (std::find(tried.begin(), tried.end(), o.row.value) != tried.end()) return false;
  if (!(ground_distance(view.position, o.position) < STATIC_RANGE_M)) return false;
  // Without a simulation there is no terrain to measure against, so the object is refused.
  if (view.sim == nullptr) return false;
  const std::optional<float> h = body::terrain_height(view.sim->level, o.position.x, o.position.z);
  // A point with no terrain height is refused as well. Only the upper side is bounded: over
  // terrain at 40 m, an object at 46 m passes, one at 47 m fails, and one below the ground passes.
  return h && o.position.y - *h <= STATIC_MAX_RAISE_M;
}

void usable_statics(const sim::BotView& view, std::vector<bot_api::SoldierView>& objects,
                    std::span<const uint64_t> tried) {
  // Erasing moves later entries forward, so an index into the list taken before this call may no
  // longer name the same object.
  std::erase_if(objects, [&](const bot_api::SoldierView& o) { return !usable_static(view, o, tried); });
}

void own_flag_positions(const sim::BotView& view, std::span<const bot_api::FlagView> flags,
                        std::vector<sim::Vec3>& out) {
  out.clear();
  for (const bot_api::FlagView& f : flags) {
    if (f.owner == view.team) out.push_back(f.position);
  }
}

void present_points(std::span<const std::optional<body::GroundPoint>> slots, std::vector<body::GroundPoint>& out) {
  // Clearing keeps the capacity, so a list that has grown once is refilled without allocating.
  out.clear();
  for (const std::optional<body::GroundPoint>& p : slots) {
    if (p) out.push_back(*p);
  }
}

void present_rows(std::span<const uint64_t> slots, std::vector<uint64_t>& out) {
  out.clear();
  base::ensure_room(out, slots.size());  // the slots are a fixed number: the list's whole room at once
  for (const uint64_t r : slots) {
    if (r != NO_ROW) out.push_back(r);
  }
}

void drop_yaw(std::vector<sim::ControlInput>& inputs) { drop_indices(inputs, std::array<uint64_t, 1>{0}); }

void drop_use_and_menu(std::vector<sim::ControlInput>& inputs) {
  // The set has a gap: inputs 11, 12 and 13 stay in the list.
  drop_indices(inputs, std::array<uint64_t, 10>{10, 14, 15, 16, 17, 18, 19, 20, 21, 22});
}

void drop_yaw_and_crouch(std::vector<sim::ControlInput>& inputs) {
  drop_indices(inputs, std::array<uint64_t, 2>{0, 29});
}

void drop_yaw_and_throttle(std::vector<sim::ControlInput>& inputs) {
  drop_indices(inputs, std::array<uint64_t, 2>{0, 3});
}

}  // namespace moves
