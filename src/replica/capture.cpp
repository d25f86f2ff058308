// The capture of one tick: every control object, player, control point, spawn group, flag, objective and visible
// placed object, in row order, written over the Replica of an earlier capture so that its lists and texts keep
// their room.
#include "replica/capture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <variant>

#include "replica/quantise.h"
#include "replica/room_internal.h"
#include "sim/aim_queue.h"
#include "sim/sim.h"

namespace replica {

namespace {

// A negative side wraps modulo 2^32 on its way to the unsigned field, so -1 becomes 4294967295.
uint32_t wire_side(sim::Side side) { return static_cast<uint32_t>(static_cast<int64_t>(side)); }

// The row may still hold another object from an earlier capture, so each field is written or reset
// on every path. A field added to the row needs the same, or a stale value would reach the next
// delta.
void capture_object(const sim::ControlObject& o, ReplicaObject& r) {
  const sim::BodyState& body = o.mover.body;
  r.template_name = o.template_name;
  r.position = quantise(body.position, POSITION_STEPS);
  r.rotation = orientation_quaternion(body.orientation);
  r.velocity = quantise(body.velocity, VELOCITY_STEPS);
  r.spin = quantise(body.spin, SPIN_STEPS);
  r.team = wire_side(o.team);
  // An object sitting in a vehicle is marked hidden just like a removed one; the vehicle field
  // below tells the two apart.
  r.hidden = o.removed || o.in_vehicle.has_value();
  r.serial = static_cast<uint32_t>(o.serial);
  r.parts.clear();
  room::ensure(r.parts, o.mover.craft.parts.size());
  for (const sim::CraftPart& part : o.mover.craft.parts) r.parts.push_back(quantise(sim::part_angles(part), ANGLE_STEPS));
  r.hit_points.reset();
  // Hit points stay absent while the killer kind is NoDamage. Otherwise they are the armour's
  // value, or 0 for an object without armour.
  if (o.killer.kind != sim::KillerKind::NoDamage) r.hit_points = o.armour ? o.armour->hit_points : 0.0f;
  r.vehicle.reset();
  // The seat is copied only together with a vehicle, so a leftover seat number on an object
  // outside one causes no difference between captures.
  r.seat = 0;
  if (o.in_vehicle) {
    r.vehicle = static_cast<uint32_t>(o.in_vehicle->value);
    r.seat = static_cast<uint32_t>(o.seat);
  }
}

ReplicaPlayer capture_player(const sim::Sim& sim, const sim::Player& p) {
  ReplicaPlayer r{
      .team = wire_side(p.team),
      .is_bot = p.is_bot,
      .kit = static_cast<uint32_t>(p.kit),
      .alive = p.in_play,
      .respawn_wait = p.respawn_in,
      .stats = {.score = p.score, .kills = p.kills, .deaths = p.deaths},
  };
  if (p.soldier) {
    r.soldier = static_cast<uint32_t>(p.soldier->value);
    // The table is asked before it is indexed. A soldier row outside it is still reported, but
    // without a killer.
    if (sim.control_objects.contains(*p.soldier)) {
      const sim::Killer& killer = sim.control_objects[*p.soldier].killer;
      if (killer.kind == sim::KillerKind::Row) r.killer = static_cast<uint32_t>(killer.row.value);
    }
  }
  return r;
}

// A slot value that is a whole number of hundredths within 16 bits travels as that number.
std::optional<int16_t> as_hundredths(float v) {
  double c = std::round(static_cast<double>(v) * 100.0);
  // Written as a negated comparison so that a not-a-number value is refused too. 327.67 gives
  // 32767 and passes; 327.68 gives 32768 and does not fit.
  if (!(std::fabs(c) < 32768.0)) return std::nullopt;
  float back = static_cast<float>(c / 100.0);
  // The bits must survive the round trip. 0.25 becomes 25 and comes back as 0.25, so 25 is
  // returned; 0.123 becomes 12 and comes back as 0.12, so the caller has to keep the exact float.
  if (std::memcmp(&back, &v, sizeof v) != 0) return std::nullopt;
  return static_cast<int16_t>(c);
}

void capture_placed(uint64_t row, const sim::PlacedObject& p, ReplicaPlaced& r) {
  // The table row is stored because gone and carried objects are skipped, which makes the list
  // position differ from the row; deltas match placed entries by this number.
  r.row = static_cast<uint32_t>(row);
  r.template_name = p.name;
  r.position = quantise(p.position, POSITION_STEPS);
  r.rotation = orientation_quaternion(p.rotation);
}

// Appends to the lists without clearing them, as do the flag and objective captures below;
// capture_into empties them first.
void capture_conquest(const sim::ConquestState& c, Replica& r) {
  r.tickets = c.tickets_left;
  for (const sim::ControlPointState& point : c.control_points) {
    r.control_points.push_back(
        {.team = wire_side(point.owner), .get_timer = point.get_timer, .lose_timer = point.lose_timer});
  }
  for (const auto& [id, group] : c.spawn_groups) {  // a map: ascending id
    r.spawn_groups.push_back({.group = id, .team = static_cast<int64_t>(group.team)});
  }
}

void capture_ctf(const sim::CtfState& ctf, Replica& r) {
  for (const sim::CtfFlag& flag : ctf.flags) {
    ReplicaFlag f{.position = flag.position, .at_home = flag.at_home, .return_timer = flag.return_timer};
    if (flag.carrier) f.carrier = static_cast<uint32_t>(flag.carrier->value);
    r.flags.push_back(f);
  }
  r.flag_captures = ctf.captures;
}

void capture_objectives(const sim::ObjectiveState& state, Replica& r) {
  for (const sim::Objective& o : state.objectives) {
    // Null for an objective of another kind, whose elapsed time is then sent as 0.
    const auto* timer = std::get_if<sim::TimerObjective>(&o.kind);
    r.objectives.push_back({.done = o.done, .delay_timer = o.delay_timer, .elapsed = timer ? timer->elapsed : 0.0f});
  }
}

// The inputs of one player's soldier written into `out`, whose lists keep their room.
void fill_inputs(const sim::Sim& sim, sim::PlayerRow row, Retained<ReplicaInputs>& out) {
  const sim::Player& player = sim.players[row];
  if (!player.soldier || !player.in_play || !sim.control_objects.contains(*player.soldier)) return out.reset();
  const sim::ControlObject& soldier = sim.control_objects[*player.soldier];
  if (!soldier.soldier_anim || !soldier.soldier_anim->controlled) return out.reset();
  const sim::SoldierAnim& anim = *soldier.soldier_anim;
  ReplicaInputs& inputs = out.emplace();
  inputs.mask = anim.input_mask;
  // The lists are emptied here because their room is carried over from an earlier capture, and old
  // entries must not mix with the new ones.
  inputs.hundredths.clear();
  inputs.exact.clear();
  // The mask has one bit per slot in 64 bits, and a shift by 64 or more would be undefined.
  size_t slots = std::min<size_t>(anim.inputs.size(), 64);
  for (size_t i = 0; i < slots; ++i) {
    if ((anim.input_mask >> i & 1) == 0) continue;
    float v = anim.inputs[i];
    // The mask bit still records that a zero slot was given. With mask 5, slot 0 at 0 and slot 2
    // at 0.5, the result is mask 5 and the single entry slot 2, 50 hundredths.
    if (v == 0.0f) continue;  // 0 and -0; a not-a-number value is kept
    if (auto h = as_hundredths(v)) {
      inputs.hundredths.push_back({.slot = static_cast<uint8_t>(i), .hundredths = *h});
    } else {
      inputs.exact.push_back({.slot = static_cast<uint8_t>(i), .value = v});
    }
  }
}

}  // namespace

std::optional<ReplicaInputs> capture_inputs(const sim::Sim& sim, sim::PlayerRow row) {
  Retained<ReplicaInputs> inputs;
  fill_inputs(sim, row, inputs);
  return inputs ? std::optional<ReplicaInputs>(*inputs) : std::nullopt;
}

Replica capture(const sim::Sim& sim) {
  Replica r;
  capture_into(r, sim);
  return r;
}

// The Replica may be empty or hold any earlier capture and the result must be the same, so
// whatever the Sim does not supply is reset here.
void capture_into(Replica& r, const sim::Sim& sim) {
  r.tick = sim.tick;

  room::resize_objects(r.objects, sim.control_objects.size());
  for (uint64_t i = 0; i < sim.control_objects.size(); ++i) {
    capture_object(sim.control_objects[sim::ObjectRow(i)], r.objects[i]);
  }

  // Players, names and inputs are parallel lists indexed by player row and must be sized together.
  r.players.resize(sim.players.size());
  r.names.resize(sim.players.size());
  room::resize_inputs(r.inputs, sim.players.size());
  for (uint64_t i = 0; i < sim.players.size(); ++i) {
    const sim::Player& p = sim.players[sim::PlayerRow(i)];
    r.players[i] = capture_player(sim, p);
    r.names[i] = p.name;
    fill_inputs(sim, sim::PlayerRow(i), r.inputs[i]);
  }

  // Cleared before the mode checks, so a Sim without one of these modes leaves its lists empty
  // instead of keeping those of an earlier capture.
  r.tickets = {};
  r.control_points.clear();
  r.spawn_groups.clear();
  r.flags.clear();
  r.flag_captures = {};
  r.objectives.clear();
  if (sim.conquest) capture_conquest(*sim.conquest, r);
  if (sim.ctf) capture_ctf(*sim.ctf, r);
  if (sim.objective) capture_objectives(*sim.objective, r);
  r.deferred_objects.clear();
  r.deferred_players.clear();
  r.catching_up = false;

  // Counts the entries written so far; old entries are overwritten from the front. With three old
  // entries and two visible objects, entries 0 and 1 are rewritten and the third moves to the
  // spare list below.
  size_t placed = 0;
  for (uint64_t i = 0; i < sim.placed_objects.size(); ++i) {
    const sim::PlacedObject& p = sim.placed_objects[sim::PlacedRow(i)];
    if (p.gone || p.carrier) continue;
    if (placed == r.placed.size()) {
      // An entry given up by an earlier capture comes back with the room of its name.
      if (r.spare_placed.empty()) {
        r.placed.emplace_back();
      } else {
        r.placed.push_back(std::move(r.spare_placed.back()));
        r.spare_placed.pop_back();
      }
    }
    capture_placed(i, p, r.placed[placed++]);
  }
  // Entries only move between the two lists, so room for their sum is enough for every push in the
  // loop below.
  base::ensure_room(r.spare_placed, r.placed.size() + r.spare_placed.size());
  while (r.placed.size() > placed) {
    r.spare_placed.push_back(std::move(r.placed.back()));
    r.placed.pop_back();
  }

  r.start_countdown = sim.start_countdown;
  r.start_delay = sim.start_delay;
  // A negative count is sent as 0; cast directly, -1 would become 4294967295 missing players.
  r.players_missing = sim.humans_needed > 0 ? static_cast<uint32_t>(sim.humans_needed) : 0;
  r.settings = sim.server_settings;
}

void apply_inputs(sim::Sim& sim, uint64_t player, std::span<const sim::ControlInput> inputs) {
  const sim::PlayerRow row(player);
  if (!sim.players.contains(row)) return;
  const sim::Player& p = sim.players[row];
  if (!p.soldier || !p.in_play || !sim.control_objects.contains(*p.soldier)) return;
  sim::ControlObject& soldier = sim.control_objects[*p.soldier];
  if (!soldier.soldier_anim) return;
  sim::SoldierAnim& anim = *soldier.soldier_anim;
  // All slots are zeroed first, so an input the client leaves out reads as 0 and does not hold its
  // value from the previous call.
  anim.inputs.assign(sim::INPUT_SLOTS, 0.0f);
  anim.input_mask = 0;
  for (const sim::ControlInput& input : inputs) {
    // This bound protects the slot index and also keeps the shift below within the 64-bit mask.
    if (input.input >= sim::INPUT_SLOTS) continue;
    anim.inputs[static_cast<size_t>(input.input)] = input.value;
    anim.input_mask |= uint64_t{1} << input.input;
  }
  anim.controlled = true;
  // Comes last, so the soldier is handed over with its new slots and mask already in place.
  soldier::queue_aim(soldier, static_cast<float>(sim.dt));
}

}  // namespace replica
