// Supply giving: the pack slots, the three searches, the task choice and its run, and the approach that walks to
// the target and presses the pack's trigger within reach.
#include "bots/individual/supply.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/unicode.h"
#include "bots/api/views.h"
#include "bots/body/ground_tests.h"
#include "bots/individual/small_ops.h"
#include "sim/segment_queries.h"
#include "sim/level.h"
#include "sim/sim.h"

namespace life {

namespace {

constexpr double DEG = 57.29578;

float dist(sim::Vec3 a, sim::Vec3 b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }
sim::Vec3 raised(sim::Vec3 p, float up) { return {p.x, p.y + up, p.z}; }

bool in_sight(const sim::BotView& view, sim::Vec3 point) {
  return !sim::sight_blocked(view.sim->level, view.eye, point);
}

const sim::PlayerView* player_of(std::span<const sim::PlayerView> players, uint64_t row) {
  for (const sim::PlayerView& p : players) {
    if (p.player.value == row && !p.in_vehicle) return &p;
  }
  return nullptr;
}

bool holds(const sim::BotView& view, std::string_view name) {
  return view.weapon_name && base::ascii_iequals(*view.weapon_name, name);
}

}  // namespace

std::optional<uint64_t> kit_slot(const sim::BotView& view, std::string_view name) {
  for (const sim::WeaponSummary& w : view.weapons) {
    if (!base::ascii_iequals(w.name, name)) continue;
    if (w.item_index >= 1 && w.item_index <= 9) return w.item_index;
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<sim::PlayerView> asked_mate(std::span<const sim::PlayerView> players, uint64_t row,
                                          const sim::BotView& view) {
  for (const sim::PlayerView& p : players) {
    if (p.player.value != row || p.team != view.team || p.in_vehicle || !p.health) continue;
    if (*p.health < WOUNDED_BELOW && dist(p.position, view.position) < 25.0f) return p;
  }
  return std::nullopt;
}

std::optional<uint64_t> wounded_mate(std::span<const sim::PlayerView> players, const sim::BotView& view, float k) {
  const sim::PlayerView* best = nullptr;
  float best_d = 0;
  for (const sim::PlayerView& p : players) {
    if (p.team != view.team || p.in_vehicle || !p.health || !(*p.health < WOUNDED_BELOW)) continue;
    const float d = dist(p.position, view.position);
    if (!(d < 30.0f * k)) continue;
    if (!best || d < best_d) best = &p, best_d = d;
  }
  if (!best || !in_sight(view, raised(best->position, 0.3f))) return std::nullopt;
  return best->player.value;
}

std::optional<uint64_t> damaged_vehicle(const sim::BotView& view, std::span<const uint64_t> leave_alone, float k,
                                        std::vector<bot_api::SoldierView>& objects) {
  bot_api::soldier_views(view, 0, view.sim->control_objects.size(), objects);
  const bot_api::SoldierView* best = nullptr;
  float best_d = 0;
  for (const bot_api::SoldierView& o : objects) {
    if (o.team != sim::Side::None && o.team != view.team) continue;
    if (!(o.health > 0 && o.health < DAMAGED_BELOW) || !(o.size < 25.0f)) continue;
    const float d = dist(o.position, view.position);
    if (!(d < 70.0f * k)) continue;
    if (std::find(leave_alone.begin(), leave_alone.end(), o.row.value) != leave_alone.end()) continue;
    if (best && !(d < best_d)) continue;
    if (!in_sight(view, raised(o.position, 1.0f))) continue;
    best = &o, best_d = d;
  }
  if (!best) return std::nullopt;
  return best->row.value;
}

bool seek_supply(std::vector<sim::ControlInput>& out, SupplyState& state, const sim::BotView& view,
                 std::span<const sim::PlayerView> players, const VehicleTuning& tuning,
                 std::vector<uint64_t>& leave_alone, WalkRecord& walk, FireState& fire) {
  const double t = view.time;
  if (fire.has_target) {
    state.task = SupplyTask::None;
    return false;
  }
  const std::optional<uint64_t> m = kit_slot(view, "medpack");
  const std::optional<uint64_t> r = kit_slot(view, "repairpack");
  if (!m && !r) return false;
  const auto give_up = [&] {
    state.task = SupplyTask::None;
    state.next_check = t + SUPPLY_REST_S;
    fire.request = SlotRequest{.slot = SLOT_MAIN, .until = t + 0.1};
    return false;
  };
  // A swimmer mends nothing: a repair pack held in the water keeps him treading it beside a vehicle sunk off the
  // shore, which the water wears down faster than a task can mend it, and out of the walk that takes him to land.
  // His repair ends as a timed-out one does, and none starts until he stands again. Nor does he heal himself there:
  // the pack held on himself keeps him standing still, and a medic who sank into the shallows while healing himself
  // stood there for the twenty seconds his pack took, when a few steps would have brought him ashore to heal. He
  // still heals a mate: a heal ends as the mate's health rises, and a medic brought to a wounded mate in the water
  // who gave nothing would tread it beside him.
  const bool swims = swimming(view);
  const bool dry_task = state.task == SupplyTask::Repair || state.task == SupplyTask::HealSelf;
  if (state.task != SupplyTask::None && ((swims && dry_task) || t - state.started > SUPPLY_TASK_S)) {
    if (state.task == SupplyTask::Repair) add_row(leave_alone, state.target);
    return give_up();
  }
  const float k = tuning.keep_vehicles ? 1.0f : 0.6f;
  if (state.task == SupplyTask::None) {
    if (t < state.next_check) return false;
    state.next_check = t + SUPPLY_CHECK_S;
    std::optional<std::pair<SupplyTask, uint64_t>> chosen;
    if (state.heal_order && m) {
      const std::optional<sim::PlayerView> mate = asked_mate(players, state.heal_player, view);
      if (mate && in_sight(view, raised(mate->position, 0.3f))) chosen = {SupplyTask::HealMate, mate->player.value};
    }
    if (!chosen && state.repair_order && r && !swims) {
      const bot_api::SoldierView* o =
          bot_api::soldier_view(view, sim::ObjectRow(state.repair_object), state.object) ? &state.object : nullptr;
      if (o && (o->team == sim::Side::None || o->team == view.team) && o->health > 0 &&
          o->health < DAMAGED_BELOW && dist(o->position, view.position) < o->size + 25.0f) {
        chosen = {SupplyTask::Repair, o->row.value};
      }
    }
    if (!chosen && m) {
      if (const std::optional<uint64_t> mate = wounded_mate(players, view, k)) chosen = {SupplyTask::HealMate, *mate};
    }
    if (!chosen && m && view.health < SELF_HEAL_BELOW && !swims) chosen = {SupplyTask::HealSelf, 0};
    if (!chosen && r && !swims) {
      if (const std::optional<uint64_t> o = damaged_vehicle(view, leave_alone, k, state.objects)) {
        chosen = {SupplyTask::Repair, *o};
      }
    }
    if (!chosen) return false;
    state.task = chosen->first;
    state.target = chosen->second;
    state.started = t;
  }

  // The run: the target point, the pack and the reach.
  sim::Vec3 goal{};
  std::string_view pack;
  uint64_t slot = 0;
  float reach = 0;
  if (state.task == SupplyTask::HealMate) {
    const sim::PlayerView* mate = player_of(players, state.target);
    if (!mate) return give_up();
    if (!mate->health) return m ? give_up() : false;
    if (!m) return false;
    if (*mate->health > HEALED_ABOVE) return give_up();
    goal = mate->position, pack = "MedPack", slot = *m, reach = HEAL_REACH_M;
  } else if (state.task == SupplyTask::HealSelf) {
    if (!m) return false;
    if (view.health > SELF_HEALED_ABOVE) return give_up();
    goal = view.position, pack = "MedPack", slot = *m, reach = std::numeric_limits<float>::infinity();
  } else {
    const bot_api::SoldierView* o =
        bot_api::soldier_view(view, sim::ObjectRow(state.target), state.object) ? &state.object : nullptr;
    if (!o) return give_up();
    if (!(o->health > 0) || o->health > HEALED_ABOVE) return r ? give_up() : false;
    if (!r) return false;
    if (o->team != sim::Side::None && o->team != view.team) return give_up();
    goal = o->position, pack = "RepairPack", slot = *r, reach = o->size + 1.2f;
  }

  // The approach.
  out.clear();
  const sim::Vec3 f{view.axes[6], view.axes[7], view.axes[8]};
  const float dx = goal.x - view.position.x, dz = goal.z - view.position.z;
  const float a = static_cast<float>(std::atan2(dx * f.z - dz * f.x, dx * f.x + dz * f.z) * DEG);
  out.push_back({INPUT_LOOK_X, std::clamp(a * 0.4f / 3.0f, -10.0f, 10.0f)});
  const float pitch = static_cast<float>(std::asin(std::clamp(f.y, -1.0f, 1.0f)) * DEG);
  out.push_back({INPUT_LOOK_Y, std::clamp(pitch / 2.5f, -4.0f, 4.0f)});
  if (dist(goal, view.position) > reach) {
    const body::GroundPoint step{view.position.x + std::clamp(dx, -8.0f, 8.0f),
                                 view.position.z + std::clamp(dz, -8.0f, 8.0f)};
    const bool walk_on = std::fabs(a) < 60.0f && body::ground_walk(view, view.position, step);
    out.push_back({INPUT_THROTTLE, walk_on ? 1.0f : 0.0f});
    if (std::hypot(view.position.x - walk.mark[0], view.position.z - walk.mark[1]) > 3.0f) {
      walk.mark = {view.position.x, view.position.z};
      walk.mark_at = t;
    }
    if (t - walk.mark_at > 2.0) out.push_back({INPUT_ACTION, 1.0f});
  } else if (holds(view, pack)) {
    out.push_back({INPUT_FIRE, 1.0f});
    if (view.rounds <= 1 && view.spare_rounds == 0) return give_up();
  } else {
    out.push_back({INPUT_SLOT_BASE + slot, 1.0f});
  }
  return true;
}

}  // namespace life
