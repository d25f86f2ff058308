// The bot phase: every bot with a living soldier is given its view of the tick and asked for its control inputs
// and its radio call; the inputs replace its soldier's input slots as a client's would arrive (a value that is not
// finite dropped, as a client's is), the calls go into the radio log. The factory, controller and slot maps are
// taken out of the Sim while the controllers run, so that they see the Sim read-only; a bot's controller is made on
// its first tick and dropped with its slot once it is no longer an active bot. Views and input lists are kept per
// bot and refilled, so a steady tick allocates nothing here.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/list_room.h"
#include "base/rows.h"
#include "game/tick/tick.h"
#include "physics/anim/soldier_motion.h"
#include "physics/craft_drive.h"
#include "physics/craft_step.h"
#include "physics/soldier/view.h"
#include "sim/aim_queue.h"
#include "sim/bot_view.h"
#include "sim/player_probe.h"

namespace sim {
namespace {

inline constexpr uint64_t AXIS_INPUTS = 6;  // inputs 0 to 5 are axes, quantised like a client's
inline constexpr uint64_t ALT_FIRE_INPUT = 23;  // "c_PIAltFire"

float health_share(const ControlObject& o) {
  if (!o.armour || !(o.armour->max_hit_points > 0)) return 1.0f;
  return std::clamp(o.armour->hit_points / o.armour->max_hit_points, 0.0f, 1.0f);
}

uint32_t rounds_of(int32_t magazine) { return magazine > 0 ? static_cast<uint32_t>(magazine) : 0; }

AmmoSummary ammo_of(const firearms::WeaponState& w) {
  AmmoSummary a;
  uint64_t spare = 0;
  for (size_t i = 0; i < w.magazines.size(); ++i) {
    if (i == 0) {
      a.in_magazine = rounds_of(w.magazines[i]);
    } else {
      spare += rounds_of(w.magazines[i]);
    }
  }
  a.spare = static_cast<uint32_t>(std::min<uint64_t>(spare, std::numeric_limits<uint32_t>::max()));
  return a;
}

WeaponSummary summary_of(const firearms::WeaponState& w) {
  if (!w.tmpl) return WeaponSummary{};
  return WeaponSummary{.item_index = static_cast<uint64_t>(std::max(w.tmpl->item_index, 0)), .name = w.tmpl->name};
}

Vec3 column(const Mat3& m, size_t c) { return Vec3{m[3 * c], m[3 * c + 1], m[3 * c + 2]}; }

// The seat of a seated soldier: the vehicle's class and drive, the frame of the seat's camera part and the
// weapons the seat fires. The slot's pose list and the seat's part list keep their room.
void build_seat(const ControlObject& v, ObjectRow vehicle, uint64_t seat_index, BotSlot& slot) {
  std::optional<SeatView>& seat = slot.view.seat;
  if (!seat) {
    seat.emplace();
    seat->parts = std::move(slot.seat_parts);
  }
  SeatView& sv = *seat;
  std::vector<PartView> parts = std::move(sv.parts);
  parts.clear();
  sv = SeatView{.name = std::string_view(v.template_name),
                .vehicle = vehicle,
                .seat = seat_index,
                .position = v.mover.body.position,
                .rotation = v.mover.body.orientation,
                .velocity = v.mover.body.velocity};
  sv.kind = craft::vehicle_class(v, slot.view.poses);
  sv.drive_sign = craft::lift_throttle_sign(v, sv.kind, slot.view.poses);
  if (sv.drive_sign > 0) {
    sv.driving = true;
  } else if (sv.drive_sign < 0) {
    const craft::ThrustSplit split = craft::thrust_split(v, slot.view.poses);
    sv.driving = 2.0f * split.vertical > split.horizontal;
  }
  const std::vector<CraftPart>& craft_parts = v.mover.craft.parts;
  if (sv.kind == craft::VehicleKind::Tank || sv.kind == craft::VehicleKind::Car ||
      sv.kind == craft::VehicleKind::Walker || sv.kind == craft::VehicleKind::Other) {
    sv.wing_flag = std::any_of(craft_parts.begin(), craft_parts.end(), [](const CraftPart& p) {
      const EnginePart* e = engine_of(p);
      return e && (e->engine_type & ENGINE_WATER) != 0;
    });
  }
  craft::part_poses(craft_parts, v.mover.body.orientation, v.mover.body.position, false, true, slot.view.poses);
  sv.seat_rotation = sv.rotation;
  sv.seat_position = sv.position;
  for (size_t i = 0; i < craft_parts.size() && i < slot.view.poses.size(); ++i) {
    if (craft_parts[i].kind != CraftPartKind::Camera || craft_parts[i].group != seat_index) continue;
    sv.seat_rotation = slot.view.poses[i].surface;
    sv.seat_position = slot.view.poses[i].position;
    break;
  }
  for (const MountedWeapon& m : v.mounted_weapons) {
    if (m.part >= craft_parts.size()) base::fail("a mounted weapon names a part its vehicle does not have");
    if (craft_parts[m.part].group != seat_index || !m.weapon.tmpl) continue;
    const firearms::FirearmTemplate& t = *m.weapon.tmpl;
    const AmmoSummary a = ammo_of(m.weapon);
    parts.push_back(PartView{.fire_input = t.fire_input,
                             .in_magazine = a.in_magazine,
                             .spare = a.spare,
                             .velocity = t.velocity,
                             .rate = t.rate_of_fire,
                             .no_velocity = !(t.velocity > 0),
                             .endless = t.mag_size < 0});
    if (t.fire_input == ALT_FIRE_INPUT) sv.alt_fire = t.velocity > 0 ? 2 : std::max<uint8_t>(sv.alt_fire, 1);
  }
  sv.parts = std::move(parts);
}

// Rebuilds the slot's view for the bot's living soldier, in place.
void build_view(const Sim& sim, PlayerRow row, ObjectRow soldier, BotSlot& slot) {
  const Player& p = sim.players[row];
  const ControlObject& s = sim.control_objects[soldier];
  const SoldierAnim& anim = *s.soldier_anim;
  BotView& view = slot.view;
  view.player = row;
  view.kit = p.kit;
  view.team = p.team;
  view.soldier = soldier;
  view.position = s.mover.body.position;
  view.velocity = s.mover.body.velocity;
  view.health = health_share(s);
  view.stance = anim.dead ? 0 : static_cast<uint64_t>(anim::stance(anim::lower_flags(anim)));
  const soldier::EyeFrame eye = soldier::eye_frame(anim, s.mover.body);
  view.axes = eye.axes;
  view.eye = eye.position;
  view.sim = &sim;
  view.time = sim.time;
  view.dt = static_cast<float>(sim.dt);
  view.view_cache.filled = false;
  view.view_cache.list.clear();

  view.weapons.clear();
  view.ammo.clear();
  view.weapon_name.reset();
  view.rounds = 0;
  view.spare_rounds = 0;
  view.fire_point = view.eye;
  view.fire_once = false;
  if (anim.active_weapon) {
    const firearms::WeaponState& w = *anim.active_weapon;
    const AmmoSummary a = ammo_of(w);
    view.rounds = a.in_magazine;
    view.spare_rounds = a.spare;
    view.weapons.push_back(summary_of(w));
    view.ammo.push_back(a);
    if (w.tmpl) {
      const base::Vec3f o = w.tmpl->projectile_position;
      view.weapon_name = std::string_view(w.tmpl->name);
      view.fire_point = view.eye + column(view.axes, 0) * o.x + column(view.axes, 1) * o.y + column(view.axes, 2) * o.z;
      view.fire_once = w.tmpl->fire_once;
    }
  }
  for (const firearms::WeaponState& w : anim.carried_weapons) {
    view.weapons.push_back(summary_of(w));
    view.ammo.push_back(ammo_of(w));
  }

  if (s.in_vehicle && sim.control_objects.contains(*s.in_vehicle)) {
    build_seat(sim.control_objects[*s.in_vehicle], *s.in_vehicle, s.seat, slot);
  } else if (view.seat) {
    slot.seat_parts = std::move(view.seat->parts);
    view.seat.reset();
  }
}

int64_t saturate_i64(double v) {
  if (std::isnan(v)) return 0;
  if (v <= static_cast<double>(std::numeric_limits<int64_t>::min())) return std::numeric_limits<int64_t>::min();
  if (v >= static_cast<double>(std::numeric_limits<int64_t>::max())) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(v);
}

int32_t saturate_i32(float v) {
  if (std::isnan(v)) return 0;
  if (v <= static_cast<float>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (v >= static_cast<float>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

void write_inputs(SoldierAnim& anim, const std::vector<ControlInput>& inputs) {
  anim.inputs.assign(INPUT_SLOTS, 0.0f);
  anim.input_mask = 0;
  for (const ControlInput& in : inputs) {
    if (in.input >= INPUT_SLOTS || !std::isfinite(in.value)) continue;
    anim.inputs[in.input] = quantize_bot_input(in.input, in.value);
    anim.input_mask |= uint64_t{1} << in.input;
  }
  anim.controlled = true;
}

}  // namespace

float quantize_bot_input(uint64_t index, float value) {
  if (index >= AXIS_INPUTS) return value;
  const double a = std::clamp(static_cast<double>(value) * 0.0625, -1.0, 1.0);
  const auto b = static_cast<float>((a + 1.0) * 0.5);
  const int64_t q = saturate_i64(std::trunc(static_cast<double>(b) * 4095.0));
  const auto c = static_cast<float>(((static_cast<double>(q) / 4095.0) * 2.0 - 1.0) * 16.0);
  const int32_t d = saturate_i32(std::nearbyint(c * 100.0f));
  return static_cast<float>(static_cast<double>(d) / 100.0);
}

void bot_phase(Sim& sim) {
  if (sim.factories.empty() && sim.controllers.empty()) return;
  auto factories = std::exchange(sim.factories, {});
  auto controllers = std::exchange(sim.controllers, {});
  auto slots = std::exchange(sim.bot_slots, {});
  // The players as every bot sees them, probed once: nothing of the Sim changes until all bots have answered.
  fill_player_table(sim, sim.player_table);
  sim.player_table_tick = sim.tick;
  // First every bot is asked, in row order; the slots keep each answer (and the soldier it was meant for) until
  // all have answered.
  for (uint64_t r = 0; r < sim.players.size(); ++r) {
    const PlayerRow row(r);
    const Player& p = sim.players[row];
    if (!p.is_bot || !active(p)) {
      controllers.erase(row);
      slots.erase(row);
      continue;
    }
    const auto factory = factories.find(p.team);
    if (factory == factories.end() || !p.soldier || !sim.control_objects.contains(*p.soldier)) continue;
    const ControlObject& s = sim.control_objects[*p.soldier];
    if (s.removed || !s.soldier_anim || s.soldier_anim->dead) continue;
    std::unique_ptr<BotController>& controller = controllers[row];
    if (!controller) controller = factory->second->make_controller(row);
    if (!controller) {
      controllers.erase(row);
      continue;
    }
    BotSlot& slot = slots[row];
    build_view(sim, row, *p.soldier, slot);
    // Room for an answer that sets every input slot once, given on the bot's first tick: a bot that first answers
    // with more inputs (boarding, a seat's weapons) minutes into the round allocates nothing then.
    slot.inputs.clear();
    base::ensure_room(slot.inputs, INPUT_SLOTS);
    controller->tick(slot.view, slot.inputs);
    slot.radio = controller->radio(slot.view);
    slot.asked_tick = sim.tick;
    slot.asked = true;
  }
  sim.player_table_tick.reset();
  for (auto& [row, slot] : slots) {
    if (!slot.asked || slot.asked_tick != sim.tick) continue;
    slot.asked = false;
    const std::optional<ObjectRow> soldier = slot.view.soldier;
    if (soldier && sim.control_objects.contains(*soldier)) {
      ControlObject& s = sim.control_objects[*soldier];
      if (s.soldier_anim) {
        write_inputs(*s.soldier_anim, slot.inputs);
        soldier::queue_aim(s, static_cast<float>(sim.dt));
      }
    }
    if (!slot.radio || !sim.players.contains(row)) continue;
    const Player& p = sim.players[row];
    if (!p.soldier || !active(p) || !sim.control_objects.contains(*p.soldier)) continue;
    sim.radio_log.entries.push_back(RadioEntry{.sender = p.soldier, .target = slot.radio->target,
                                               .message = slot.radio->message, .tick = sim.tick,
                                               .player = row, .team = p.team,
                                               .position = sim.control_objects[*p.soldier].mover.body.position});
  }
  sim.factories = std::move(factories);
  sim.controllers = std::move(controllers);
  sim.bot_slots = std::move(slots);
}

}  // namespace sim
