// The last stretch of the move step: the avoid points handed to the walker, the weapon advice the life's fire
// services act on (launcher against ground vehicles, pistol against soldiers), the seat change of a boarded
// vehicle, and the edits of the life step's inputs: stepping round a vehicle the bot wants to board, and facing and
// dodging a threat point. Edits keep the other inputs in their order.
#include "bots/individual/moves/moves_internal.h"

#include <algorithm>
#include <cmath>

#include "base/list_room.h"
#include "bots/api/probes.h"
#include "bots/api/views.h"
#include "bots/body/walker_state.h"
#include "bots/individual/aim.h"
#include "bots/individual/inputs.h"
#include "bots/individual/small_ops.h"
#include "bots/items/item_class.h"
#include "sim/level.h"
#include "sim/sim.h"

namespace moves {
namespace {

// The same 20 m serves twice in hand_avoid_points: a point closer than this to a known goal, or
// not farther than this from the bot, is left out.
constexpr float AVOID_KEEP_M = 20.0f;
constexpr float AVOID_WAY_M = 12.0f;
constexpr float LOW_VEHICLE_M = 6.0f;
constexpr double WISH_SETTLE_S = 0.4;
constexpr double APPLIED_HOLD_S = 2.0;
constexpr double STALL_S = 0.8;
constexpr double STRAFE_TURN_S = 4.0;

// Takes out each entry of the listed inputs, repeated ones too; the rest close up in their old
// order.
void drop(std::vector<sim::ControlInput>& out, std::initializer_list<uint64_t> inputs) {
  std::erase_if(out, [&](const sim::ControlInput& c) {
    return std::find(inputs.begin(), inputs.end(), c.input) != inputs.end();
  });
}

bool has_input_above(std::span<const sim::ControlInput> out, uint64_t input, float value) {
  return std::any_of(out.begin(), out.end(), [&](const sim::ControlInput& c) {
    return c.input == input && c.value > value;
  });
}

// The three resets belong together: a cleared walker with the old settled mark or hold count would
// describe a way that is no longer there.
void reset_way(life::Life& life) {
  walker::reset(life.walker);
  life.settled = false;
  life.hold_since_set = 0;
}

struct Kit {
  std::optional<uint64_t> launcher, pistol, current;
};

// The first match wins for each field. The weapon in hand is found by name, so of two entries with
// the same name the earlier one counts as current.
Kit kit_of(const sim::BotView& view) {
  Kit k;
  for (const sim::WeaponSummary& w : view.weapons) {
    if (!k.launcher && weapons::is_launcher(w.name)) k.launcher = w.item_index;
    if (!k.pistol && weapons::is_pistol(w.name)) k.pistol = w.item_index;
    if (!k.current && view.weapon_name && w.name == *view.weapon_name) k.current = w.item_index;
  }
  return k;
}

// The target sits in a vehicle standing less than 6 m above the ground under it (or over no ground).
std::optional<bool> target_low_vehicle(const sim::BotView& view, sim::PlayerRow target) {
  // Three answers: empty when the target is not among the views, false when it is on foot, else
  // the height test. At 5.9 m above the ground the vehicle is low, at 6.0 m it is not.
  for (const sim::PlayerView& p : bot_api::player_views(view)) {
    if (p.player != target) continue;
    if (!p.in_vehicle) return false;
    const std::optional<float> h = bot_api::ground_height(view, p.position.x, p.position.z);
    return !h || p.position.y - *h < LOW_VEHICLE_M;
  }
  return std::nullopt;
}

}  // namespace

void hand_avoid_points(Member& m, const sim::BotView& view, const MoveOrders& orders, const GoalPoint& goal) {
  std::array<std::optional<body::GroundPoint>, 4> kept{};
  size_t n = 0;
  for (const std::optional<body::GroundPoint>& a : orders.avoid) {
    if (!a) continue;
    const Vec3 p{(*a)[0], 0, (*a)[1]};
    // The negated comparison also drops a point whose distance is NaN.
    if (goal.known && !(ground_distance(p, goal.point) >= AVOID_KEEP_M)) continue;
    if (!(ground_distance(p, view.position) > AVOID_KEEP_M)) continue;
    kept[n++] = *a;
  }
  MoveState& st = m.step_state;
  life::Life& life = m.life;
  // The accepted points are packed to the front and the rest stays empty, so the comparison sees
  // order as well as content. A mere change of order gets past this test but resets nothing, as
  // each point is then found in the old set below.
  if (kept != st.avoid) {
    bool near_way = false;
    for (size_t i = 0; i < n && !near_way; ++i) {
      // A point the walker already had was weighed when it came in. Without this skip, any change
      // to the set would throw away the way again for the old points near it.
      if (std::find(st.avoid.begin(), st.avoid.end(), kept[i]) != st.avoid.end()) continue;
      for (const body::WorldPoint& w : life.walker.way) {
        // Way points carry x and z at 0 and 2, ground points at 0 and 1; height plays no part.
        if (std::hypot(w[0] - (*kept[i])[0], w[2] - (*kept[i])[1]) <= AVOID_WAY_M) {
          near_way = true;
          break;
        }
      }
    }
    // A new point far from the way, or the loss of an old one, leaves the current way standing.
    // The list is filled after the reset, so it holds this tick's points whatever the reset does
    // to it.
    if (near_way) reset_way(life);
  }
  life.walker.avoid_points.clear();
  base::ensure_room(life.walker.avoid_points, kept.size());
  for (size_t i = 0; i < n; ++i) life.walker.avoid_points.push_back(*kept[i]);
  st.avoid = kept;
}

void weapon_advice(Member& m, const sim::BotView& view) {
  life::FireState& c = m.life.combat;
  MoveState& st = m.step_state;
  // With the switch off the fire services get fixed values, and the wish and applied slot in the
  // step state stay frozen as they were.
  if (!m.switches.weapon_advice) {
    c.close_range = 0.0f;
    c.wanted_slot.reset();
    c.grenade_chance = 0.06f;
    return;
  }
  const double now = view.time;
  const Kit kit = kit_of(view);
  const bool holds_pistol = kit.current && kit.pistol && *kit.current == *kit.pistol;
  const bool holds_launcher = kit.current && kit.launcher && *kit.current == *kit.launcher;
  // The mark is renewed on each tick an empty pistol is in hand, so the pistol is not wished for
  // until 60 s after the last such tick.
  if (holds_pistol && static_cast<int64_t>(view.rounds) + view.spare_rounds <= 0) st.no_ammo_until = now + 60.0;
  c.close_range = kit.launcher ? 80.0f : 0.0f;
  SlotWish wish;
  c.grenade_chance = 0.06f;
  if (c.has_target) {
    const std::optional<bool> low = target_low_vehicle(view, c.target_row);
    // An unknown answer is treated like a target that is not low. Without a launcher the advice
    // against a low vehicle is a higher grenade chance, 0.3 instead of 0.06.
    if (low && *low) {
      if (!kit.launcher) c.grenade_chance = 0.3f;
      if (kit.launcher) wish = SlotWish{.set = true, .slot = *kit.launcher};
    } else if (kit.launcher && kit.pistol && (holds_launcher || holds_pistol) && now >= st.no_ammo_until) {
      // The pistol in hand also counts as a reason for this wish; otherwise the wish would vanish
      // as soon as the switch was made. A bot holding some third weapon gets no wish here.
      wish = SlotWish{.set = true, .slot = *kit.pistol};
    }
  }
  // The start time moves on only when the wish itself changes, so it tells how long the same wish
  // has lasted.
  if (wish.set != st.wanted.set || wish.slot != st.wanted.slot) st.wanted = SlotWish{wish.set, wish.slot, now};
  SlotWish& applied = st.applied;
  if (st.wanted.set) {
    // Going from the launcher to the pistol skips the 0.4 s of settling but not the 2 s hold of a
    // slot already applied. With the launcher applied at 10.0 s and the pistol wished for at 11.0
    // s, the change comes at 12.0 s.
    const bool fast = kit.pistol && st.wanted.slot == *kit.pistol && holds_launcher;
    if (now - st.wanted.since >= WISH_SETTLE_S || fast) {
      if (!applied.set) {
        applied = SlotWish{true, st.wanted.slot, now};
      } else if (applied.slot != st.wanted.slot && now - applied.since >= APPLIED_HOLD_S) {
        applied = SlotWish{true, st.wanted.slot, now};
      }
    }
  } else if (applied.set && now - applied.since >= APPLIED_HOLD_S) {
    // An applied slot outlives its wish until it is 2 s old. Applied at 10 s and no longer wished
    // for at 11 s, it goes at 12 s; if the wish ends at 15 s, it goes at once.
    applied = SlotWish{};
  }
  if (applied.set) {
    c.wanted_slot = applied.slot;
  } else {
    c.wanted_slot.reset();
  }
  if (!c.has_target && holds_pistol && kit.launcher && !applied.set) {
    const bool pending = c.request && c.request->until > now;
    const double half = 2.0 * now;
    // The test passes in the first 25 ms of each half-second: at 10.51 s the fraction is 0.02 and
    // the request is made, at 10.53 s it is 0.06 and it is not. A request still running is left
    // alone.
    if (!pending && half - std::floor(half) < 0.05) {
      c.request = life::SlotRequest{.slot = *kit.launcher, .until = now + 0.1};
      m.life.marks.ready_now = false;
    }
  }
}

// Gives a seat only when the bot sits in the very vehicle it was ordered to board, and only for
// moves to or from seat 0. Ordered to 0 while in 2 gives 0; ordered to 3 while in 2 gives nothing.
std::optional<uint64_t> seat_change(const life::Life& life, const sim::BotView& view) {
  if (!life.board || !view.seat || life.board->row != view.seat->vehicle.value) return std::nullopt;
  const uint64_t ordered = life.board->point, seat = view.seat->seat;
  if (ordered == seat || (ordered != 0 && seat != 0)) return std::nullopt;
  return ordered;
}

void after_life(Member& m, const sim::BotView& view, std::vector<sim::ControlInput>& out) {
  life::Life& life = m.life;
  MoveState& st = m.step_state;
  const double now = view.time;
  const sim::Vec3 f = life::forward_of(view.axes);

  // Getting round a vehicle on the way to board it.
  bot_api::SoldierView* boarded = nullptr;
  // The pointer refers to the shared list entry, so that entry must not be refilled while
  // `boarded` is in use.
  if (!view.seat && life.board && !life.combat.has_target &&
      bot_api::soldier_view(view, sim::ObjectRow(life.board->row), st.lists.vehicle)) {
    boarded = &st.lists.vehicle;
  }
  if (!boarded) {
    st.strafe.reset();
  } else {
    const float d = ground_distance(view.position, boarded->position);
    // Standing still counts as stalled only if the inputs push forward; a bot that waits on
    // purpose starts no strafe.
    const bool stalled =
        now - m.step_marks.moved.time > STALL_S && has_input_above(out, life::INPUT_THROTTLE, 0.0f);
    std::optional<Vec3> around;
    // This close the vehicle itself is the obstacle, and the search through the objects is spared.
    if (d < boarded->size + BLOCK_MARGIN_M) {
      around = boarded->position;
    } else if (st.strafe || stalled) {
      std::vector<bot_api::SoldierView>& objects = st.lists.objects;
      bot_api::soldier_views(view, 0, view.sim ? view.sim->control_objects.size() : 0, objects);
      const float dx = boarded->position.x - view.position.x, dz = boarded->position.z - view.position.z;
      // The bot's own soldier is among the views and would otherwise be a candidate for blocking
      // its own way.
      std::erase_if(objects, [&](const bot_api::SoldierView& o) {
        return view.soldier && o.row == *view.soldier;
      });
      if (const std::optional<size_t> i = blocking_object(view, objects, boarded->row, dx, dz)) {
        around = objects[*i].position;
      } else if (st.strafe) {
        // With nothing in the way, a strafe that has no side yet is forgotten during its first 0.8
        // s. Once a side is taken it goes on round the vehicle until the boarding part above no
        // longer applies.
        if (st.strafe->direction == 0 && !(now - st.strafe->time >= STALL_S)) {
          st.strafe.reset();
        } else {
          around = boarded->position;
        }
      }
    }
    if (around) {
      if (!st.strafe) {
        // Direction 0 means waiting: a side is taken only after another 0.8 s, so a short stop
        // causes no sidestep.
        if (stalled) st.strafe = Strafe{.time = now, .direction = 0};
      } else {
        Strafe& s = *st.strafe;
        if (s.direction == 0 && now - s.time > STALL_S) {
          const float vx = around->x - view.position.x, vz = around->z - view.position.z;
          // The sign of the angle tells on which side the obstacle lies, and the bot takes the
          // other. Facing +z with the obstacle at +x, +z, the cross term is positive and the input
          // is -1; dead ahead the angle is 0 and gives +1.
          s.direction = std::atan2(f.z * vx - f.x * vz, f.x * vx + f.z * vz) > 0 ? -1.0f : 1.0f;
          s.time = now;
        } else if (s.direction != 0 && now - s.time > STRAFE_TURN_S) {
          // If one side has not led past the obstacle in 4 s, the other is tried for as long.
          s.direction = -s.direction;
          s.time = now;
        }
        if (s.direction != 0) {
          drop_yaw(out);
          out.push_back({life::INPUT_YAW, s.direction});
        }
      }
    }
  }

  // The threat point: face it, then dodge by its source.
  Threat& t = st.enemy.threat;
  if (t.state == ThreatState::None) return;
  // A target, a seat or breaking contact outranks the threat. Setting the state to None also lets
  // enemy_memory listen for shots again without its 4 s pause.
  if (now >= t.until || life.combat.has_target || view.seat || life.break_contact) {
    t.state = ThreatState::None;
    return;
  }
  if (t.state == ThreatState::Found) {
    const float a = life::heading_error(f.x, f.z, t.point.x - view.position.x, t.point.z - view.position.z);
    drop(out, {life::INPUT_LOOK_X});
    // An error of 30 degrees gives a look input of 4; from 75 degrees on it stays at the limit of
    // 10.
    out.push_back({life::INPUT_LOOK_X, std::clamp(a * life::DEG_PER_RAD * 0.4f / 3.0f, -10.0f, 10.0f)});
    // The bot looks at the noise but keeps walking its way: the step is worked out anew from the
    // current heading. A found threat with source Hit changes nothing but the look input.
    if (t.source == SpotCause::Heard && life.walk_step) {
      drop_yaw_and_throttle(out);
      life::step_toward(f.x, f.z, *life.walk_step, out);
    } else if (t.source == SpotCause::ShotHeard) {
      drop_yaw_and_crouch(out);
      out.push_back({life::INPUT_YAW, t.side});
    }
    return;
  }
  // State Unknown is left: the bot was hurt and no source was found, so there is nothing to face.
  // It runs forward and to the threat's side, and crouching is dropped.
  drop(out, {life::INPUT_YAW, life::INPUT_THROTTLE, life::INPUT_CROUCH});
  out.push_back({life::INPUT_THROTTLE, 1.0f});
  out.push_back({life::INPUT_YAW, t.side});
}

}  // namespace moves
