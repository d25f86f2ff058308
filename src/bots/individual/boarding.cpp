// Vehicle boarding: the vehicle tests, the position lists, the choice with its clocks and the approach with its
// limits. The level tuning's three values for the vehicle activities are read here too.
#include "bots/individual/boarding.h"

#include <cmath>

#include "bots/api/approach.h"
#include "bots/api/probes.h"
#include "base/list_room.h"
#include "base/unicode.h"
#include "game/entry/entry.h"
#include "bots/body/ground_tests.h"
#include "bots/individual/small_ops.h"
#include "sim/segment_queries.h"
#include "sim/level.h"
#include "sim/sim.h"

namespace life {

namespace {

float dist(sim::Vec3 a, sim::Vec3 b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }
float flat(sim::Vec3 a, sim::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Whether the use key, pressed now, would seat the bot's soldier in the vehicle of `row`: the game's own seat
// search, which takes the nearest free seat whose entry point lies within its radius of the soldier.
bool use_would_seat(const sim::BotView& view, uint64_t row) {
  if (!view.sim->players.contains(view.player)) return false;
  const std::optional<sim::ObjectRow> soldier = view.sim->players[view.player].soldier;
  if (!soldier || !view.sim->control_objects.contains(*soldier)) return false;
  const std::optional<entry::SeatRef> seat = entry::seat_in_reach(*view.sim, *soldier);
  return seat && seat->vehicle.value == row;
}

}  // namespace

VehicleTuning vehicle_tuning(std::string_view level_name) {
  if (base::ascii_iequals(level_name, "berlin")) return VehicleTuning{.keep_vehicles = false, .lay_mines = false,
                                                              .settle_time = 280.0f};
  return VehicleTuning{};
}

bool capture_ok(const BoardContext& c, const bot_api::SoldierView& o) {
  if (!c.state.capture || o.team == c.view.team) return false;
  if (o.team == sim::Side::None) {
    if (c.state.allowed) {
      if (!contains_row(*c.state.allowed, o.row.value)) return false;
    } else {
      bool near = false;
      for (const sim::Vec3& f : c.enemy_flags) near = near || flat(o.position, f) <= 150.0f;
      if (!near) return false;
    }
  }
  if (!o.free || o.still || craft::flies(o.kind) || !(o.health > 0.5f)) return false;
  if (!(dist(o.position, c.view.position) < 60.0f)) return false;
  for (const sim::Vec3& e : c.enemies) {
    if (dist(e, o.position) < 40.0f) return false;
  }
  return true;
}

bool vehicle_usable(const BoardContext& c, const bot_api::SoldierView& o) {
  if (o.still) {
    const std::optional<float> h = bot_api::ground_height(c.view, o.position.x, o.position.z);
    if (h && o.position.y - *h > 6.0f) return false;
  }
  if (contains_row(c.state.reserved, o.row.value)) return false;
  if (o.team != sim::Side::None && o.team != c.view.team && !capture_ok(c, o)) return false;
  if (!(o.health > 0.05f)) return false;
  if (o.powered || (o.still && o.free)) return true;
  if (craft::flies(o.kind) && o.free) return true;
  return !o.still && !o.free && !craft::flies(o.kind) && o.seat_count >= 2 && o.team == c.view.team;
}

bool vehicle_candidate(const BoardContext& c, const bot_api::SoldierView& o) {
  if (!vehicle_usable(c, o)) return false;
  if (c.state.capture && o.team != c.view.team && !capture_ok(c, o)) return false;
  const float d = dist(o.position, c.view.position);
  const float reach = craft::flies(o.kind) && c.state.aircraft_ok ? AIRCRAFT_CANDIDATE_M : CANDIDATE_M;
  if (!(d < reach)) return false;
  if (contains_row(c.state.leave_alone, o.row.value)) return false;
  if (c.tuning.keep_vehicles && o.still && (!c.state.aircraft_ok || !(d < STILL_CANDIDATE_M))) return false;
  if (!o.free && !(d < DRIVEN_CANDIDATE_M)) return false;
  uint64_t closer = 0;
  for (const sim::Vec3& m : c.mates) closer += dist(m, o.position) < d ? 1 : 0;
  const uint64_t seats = o.seat_count - (o.free || o.seat_count == 0 ? 0 : 1);
  return closer < seats;
}

void enemy_positions(std::span<const sim::PlayerView> players, const sim::BotView& view, std::vector<sim::Vec3>& out) {
  out.clear();
  base::ensure_room(out, players.size());  // room for every player: a list at its high-water mark from the start
  for (const sim::PlayerView& p : players) {
    if (p.team == view.team || !(dist(p.position, view.position) < ENEMY_SEEN_M)) continue;
    const sim::Vec3 raised{p.position.x, p.position.y + 1.2f, p.position.z};
    if (!sim::sight_blocked(view.sim->level, view.eye, raised)) out.push_back(p.position);
  }
}

void mate_positions(std::span<const sim::PlayerView> players, const sim::BotView& view, std::vector<sim::Vec3>& out) {
  out.clear();
  base::ensure_room(out, players.size());
  for (const sim::PlayerView& p : players) {
    if (p.team == view.team && !p.in_vehicle) out.push_back(p.position);
  }
}

void enemy_flag_positions(std::span<const bot_api::FlagView> flags, const sim::BotView& view,
                          std::vector<sim::Vec3>& out) {
  out.clear();
  base::ensure_room(out, flags.size());
  for (const bot_api::FlagView& f : flags) {
    if (f.owner != sim::Side::None && f.owner != view.team) out.push_back(f.position);
  }
}

void candidates(std::span<const bot_api::SoldierView> objects, const BoardContext& context, std::vector<size_t>& out) {
  out.clear();
  for (size_t i = 0; i < objects.size(); ++i) {
    if (vehicle_candidate(context, objects[i])) out.push_back(i);
  }
}

bool board_vehicle(std::vector<sim::ControlInput>& out, VehicleState& state, const sim::BotView& view,
                   const VehicleTuning& tuning, uint8_t& toggle) {
  const double t = view.time;
  // 1. The clock.
  const bool capture_mode = state.capture && (!state.retry_set || state.capture_any);
  bool capture_search = false;
  double clock = 0;
  if (capture_mode && (!state.chosen || state.capture_chosen)) {
    clock = state.wait_until;
    capture_search = true;
  } else if (state.retry_set) {
    clock = state.retry_at;
  } else {
    return false;
  }
  if (clock > t) return false;

  // 2. The views.
  bot_api::soldier_views(view, 0, view.sim->control_objects.size(), state.objects);
  const std::vector<sim::PlayerView>& players = bot_api::player_views(view);
  state.enemy_points.clear();
  state.enemy_flag_points.clear();
  if (capture_mode) {
    enemy_positions(players, view, state.enemy_points);
    bot_api::flag_views(view, state.flags);
    enemy_flag_positions(state.flags, view, state.enemy_flag_points);
  }
  mate_positions(players, view, state.mate_points);
  const BoardContext context{view, state, tuning, state.enemy_points, state.enemy_flag_points, state.mate_points};
  const auto find = [&](uint64_t row) -> const bot_api::SoldierView* {
    for (const bot_api::SoldierView& o : state.objects) {
      if (o.row.value == row) return &o;
    }
    return nullptr;
  };

  // 3. The kept choice.
  const bot_api::SoldierView* vehicle = state.chosen ? find(state.chosen_row) : nullptr;
  if (vehicle && !vehicle_usable(context, *vehicle)) vehicle = nullptr;
  if (!vehicle) {
    state.chosen = false;
    // 4. A new choice: nearest first, the lower row on equal distances.
    candidates(state.objects, context, state.candidates);
    const auto nearest = [&](auto accept) -> const bot_api::SoldierView* {
      const bot_api::SoldierView* best = nullptr;
      float best_d = 0;
      for (size_t i : state.candidates) {
        const bot_api::SoldierView& o = state.objects[i];
        if (!accept(o)) continue;
        const float d = dist(o.position, view.position);
        if (!best || d < best_d) best = &o, best_d = d;
      }
      return best;
    };
    if (state.aircraft_only) vehicle = nearest([](const bot_api::SoldierView& o) { return craft::flies(o.kind); });
    if (!vehicle && tuning.keep_vehicles && state.aircraft_ok) {
      vehicle = nearest([](const bot_api::SoldierView& o) { return o.still; });
    }
    if (!vehicle) vehicle = nearest([](const bot_api::SoldierView&) { return true; });
    // 5. Store.
    state.chosen = vehicle != nullptr;
    state.chosen_row = vehicle ? vehicle->row.value : 0;
    state.chosen_at = t;
    state.moved_from = view.position;
    state.moved_at = t;
    state.last_call = t;
    state.capture_chosen = state.chosen && capture_search;
    if (!vehicle) {
      if (capture_search) {
        state.wait_until = t + CAPTURE_RETRY_S;
      } else {
        state.retry_set = true;
        state.retry_at = t + BOARD_RETRY_S;
      }
      return false;
    }
  }

  // 6. The approach.
  if (flat(view.position, state.moved_from) > 1.0f || t - state.last_call > 1.0) {
    state.moved_from = view.position;
    state.moved_at = t;
  }
  state.last_call = t;
  const auto give_up = [&] {
    add_row(state.leave_alone, state.chosen_row);
    state.chosen = false;
    if (tuning.keep_vehicles) {
      state.retry_set = true;
      state.retry_at = t + BOARD_RETRY_S;
    } else {
      state.retry_set = false;
    }
    return false;
  };
  if (state.detour) {
    const bool near = flat(view.position, vehicle->position) <= vehicle->size + 3.0f;
    if (t - state.moved_at > (near ? STALL_NEAR_S : STALL_S)) return give_up();
  }
  if (t - state.chosen_at > AIRCRAFT_CHOICE_S) return give_up();
  if (t - state.chosen_at > GROUND_CHOICE_S && !craft::flies(vehicle->kind)) return give_up();
  if (!body::elevated_walk(view, view.position, {vehicle->position.x, vehicle->position.z})) {
    add_row(state.leave_alone, state.chosen_row);
    state.chosen = false;
    return false;
  }
  toggle = toggle ? 0 : 1;
  if (state.detour) {
    bot_api::approach_around(view, sim::ObjectRow(state.chosen_row), 0, toggle, out);
  } else {
    bot_api::approach_first(view, sim::ObjectRow(state.chosen_row), toggle, out);
  }
  const bool seats = use_would_seat(view, state.chosen_row);
  // The approach presses the use key only once the soldier stands at the entry point on the ground. A swimmer
  // there whom the key would not seat floats under an entry point above his reach (a plane on a ship's deck): he
  // would tread water until the choice runs out, so he gives it up now.
  if (!seats && swimming(view)) {
    for (const sim::ControlInput& c : out) {
      if (c.input == bot_api::INPUT_USE && c.value > 0) {
        out.clear();
        return give_up();
      }
    }
  }
  if (seats) {
    // The approach arrives within a share of the entry radius on the ground, which an entry point inside a hull
    // or high on it never gives; the use key takes the seat as soon as the soldier stands within its radius, so
    // he stops there and presses it, as a player does who sees he may enter.
    for (sim::ControlInput& c : out) {
      if (c.input == bot_api::INPUT_THROTTLE) c.value = 0;
      if (c.input == bot_api::INPUT_USE) c.value = static_cast<float>(toggle);
    }
  }
  return true;
}

}  // namespace life
