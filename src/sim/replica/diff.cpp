// The difference of a capture against a client's baseline, section by section. Without a baseline the capture is
// compared with the empty Replica, and the settings are sent whatever they hold.
#include "sim/replica/delta.h"

#include <algorithm>
#include <utility>

#include "sim/replica/quantise.h"

namespace replica {

namespace {

// Compares two Replicas and records only what differs, in the form that apply lays back over the
// same baseline. Conquest, flag and round state go as whole sections when any member differs;
// player rows go whole; objects go field by field, with movement as quantised differences. Rows
// that vanish from the end of a table are conveyed by the counts alone, whereas vanished placed
// charges are listed by row. This empty object is the baseline for any object row the client does
// not have.
const ReplicaObject ZERO_OBJECT{};

bool conquest_same(const Replica& a, const Replica& b) {
  return a.tickets == b.tickets && a.control_points == b.control_points && a.spawn_groups == b.spawn_groups;
}

bool ctf_same(const Replica& a, const Replica& b) {
  return a.flags == b.flags && a.flag_captures == b.flag_captures && a.objectives == b.objectives;
}

// The braces refuse a narrowing conversion, so a component type that does not fit 32 bits would
// fail to compile rather than lose bits.
std::array<int32_t, 4> quaternion_delta(const Quaternion& current, const Quaternion& baseline) {
  std::array<int32_t, 4> d{};
  for (size_t i = 0; i < 4; ++i) d[i] = int32_t{current[i]} - int32_t{baseline[i]};
  return d;
}

// A part the baseline lacks is compared with zero angles. When only the tail was cut, say from 3
// parts to 2, the change list is empty but the result still is not, because part_count must tell
// the client to shrink its list.
std::optional<PartsChange> diff_parts(const std::vector<Vec3>& current, const std::vector<Vec3>& baseline) {
  if (current == baseline) return std::nullopt;
  PartsChange change{.part_count = static_cast<uint16_t>(current.size())};
  for (size_t k = 0; k < current.size(); ++k) {
    Vec3 before = k < baseline.size() ? baseline[k] : Vec3{};
    if (current[k] == before) continue;
    change.changed.push_back(
        {.index = static_cast<uint16_t>(k), .delta = quantise_delta3(current[k], before, ANGLE_STEPS)});
  }
  return change;
}

// Adds (row, current[row]) for each row that the baseline lacks or holds differently.
template <class T>
void diff_rows(const std::vector<T>& current, const std::vector<T>* baseline,
               std::vector<std::pair<uint32_t, T>>& out) {
  // Without a baseline every row is sent, even one holding default values. Rows the baseline has
  // beyond the current end are not reported here; player_count makes apply cut them off.
  for (size_t r = 0; r < current.size(); ++r) {
    if (baseline && r < baseline->size() && (*baseline)[r] == current[r]) continue;
    out.emplace_back(static_cast<uint32_t>(r), current[r]);
  }
}

// The whole record is compared, not just the row number, so a charge that changed in place counts
// as changed and is sent again.
bool placed_unchanged(const ReplicaPlaced& p, const std::vector<ReplicaPlaced>& baseline) {
  return std::any_of(baseline.begin(), baseline.end(), [&](const ReplicaPlaced& b) { return b == p; });
}

}  // namespace

std::optional<ObjectDelta> diff_object(const Replica* baseline, uint32_t row, const ReplicaObject& c) {
  // Both branches are const objects of one type, so the reference binds to the existing object and
  // copies nothing.
  const ReplicaObject& b = baseline && row < baseline->objects.size() ? baseline->objects[row] : ZERO_OBJECT;
  ObjectDelta d{.row = row};
  bool changed = false;
  // Every field must be set through this helper: a field assigned directly would leave the flag
  // false, and the delta would be dropped at the end if nothing else had changed.
  auto note = [&](auto& field, auto value) {
    field = std::move(value);
    changed = true;
  };
  if (c.template_name != b.template_name) note(d.template_name, c.template_name);
  // The step constants here must match those apply_object uses for the same field, or the client
  // would rebuild a different value.
  if (c.position != b.position) note(d.position, quantise_delta3(c.position, b.position, POSITION_STEPS));
  if (c.rotation != b.rotation) note(d.rotation, quaternion_delta(c.rotation, b.rotation));
  if (c.velocity != b.velocity) note(d.velocity, quantise_delta3(c.velocity, b.velocity, VELOCITY_STEPS));
  if (c.spin != b.spin) note(d.spin, quantise_delta3(c.spin, b.spin, SPIN_STEPS));
  if (auto parts = diff_parts(c.parts, b.parts)) note(d.parts, std::move(*parts));
  if (c.hit_points != b.hit_points) note(d.hit_points, c.hit_points);
  if (c.team != b.team) note(d.team, c.team);
  if (c.vehicle != b.vehicle) note(d.vehicle, c.vehicle);
  if (c.seat != b.seat) note(d.seat, c.seat);
  if (c.hidden != b.hidden) note(d.hidden, c.hidden);
  if (c.serial != b.serial) note(d.serial, c.serial);
  if (!changed) return std::nullopt;
  return d;
}

ReplicaDelta diff(const Replica& current, const Replica* baseline) {
  static const Replica EMPTY{};
  const Replica& base = baseline ? *baseline : EMPTY;
  // base_tick is filled in only when there is a baseline, so the delta names the capture its
  // differences were taken from.
  ReplicaDelta d{.tick = current.tick, .events_until = current.tick};
  if (baseline) d.base_tick = baseline->tick;

  if (!conquest_same(current, base)) {
    d.conquest = ConquestDelta{
        .tickets = current.tickets, .control_points = current.control_points, .spawn_groups = current.spawn_groups};
  }

  diff_rows(current.players, baseline ? &baseline->players : nullptr, d.players);
  diff_rows(current.names, baseline ? &baseline->names : nullptr, d.names);
  diff_rows(current.inputs, baseline ? &baseline->inputs : nullptr, d.inputs);
  d.player_count = static_cast<uint32_t>(current.players.size());
  d.object_count = static_cast<uint32_t>(current.objects.size());

  // The baseline pointer is passed on as it came, null included; diff_object does its own fallback
  // per row, which also covers rows added since the baseline.
  for (size_t r = 0; r < current.objects.size(); ++r) {
    if (auto o = diff_object(baseline, static_cast<uint32_t>(r), current.objects[r])) {
      d.objects.push_back(std::move(*o));
    }
  }

  if (!ctf_same(current, base)) {
    d.ctf = CtfDelta{
        .flags = current.flags, .flag_captures = current.flag_captures, .objectives = current.objectives};
  }

  for (const ReplicaPlaced& p : current.placed) {
    if (!placed_unchanged(p, base.placed)) d.placed.push_back(p);
  }
  // Gone is judged by row number alone. If row 4 changed and row 6 vanished, 4 appears only in
  // placed and 6 only in placed_gone; apply replaces the first and erases the second.
  for (const ReplicaPlaced& b : base.placed) {
    bool kept = std::any_of(current.placed.begin(), current.placed.end(),
                            [&](const ReplicaPlaced& p) { return p.row == b.row; });
    if (!kept) d.placed_gone.push_back(b.row);
  }

  if (current.start_countdown != base.start_countdown || current.start_delay != base.start_delay ||
      current.players_missing != base.players_missing) {
    d.round = RoundDelta{.start_countdown = current.start_countdown,
                         .start_delay = current.start_delay,
                         .players_missing = current.players_missing};
  }
  // The null test has to come first, as it guards the read through baseline after it.
  if (!baseline || current.settings != baseline->settings) d.settings = current.settings;
  return d;
}

// Passes a pointer into the caller's optional, so the baseline is not copied; an empty optional
// becomes null and takes the path without a baseline.
ReplicaDelta diff(const Replica& current, const std::optional<Replica>& baseline) {
  return diff(current, baseline ? &*baseline : nullptr);
}

}  // namespace replica
