// A delta applied to a baseline: the Replica the client holds once it has applied the snapshot. Quantised values
// are rebuilt from the baseline's step count plus the difference, so they equal the capture bit for bit; entries a
// cut snapshot left out keep their baseline values.
#include "sim/replica/delta.h"

#include <algorithm>

#include "base/rows.h"
#include "sim/replica/quantise.h"

namespace replica {

namespace {

// Rebuilds a client's Replica by copying the baseline and laying a delta over it. Absent optional
// fields and unlisted rows keep what the copy held, while the counts set the length of each row
// table. Object fields arrive either as whole values or as step differences, which only make sense
// against the very baseline the delta was made from. Placed charges are instead matched by their
// row number.
void apply_object(ReplicaObject& o, const ObjectDelta& d) {
  if (d.template_name) o.template_name = *d.template_name;
  if (d.hit_points) o.hit_points = *d.hit_points;
  if (d.team) o.team = *d.team;
  if (d.vehicle) o.vehicle = *d.vehicle;
  if (d.seat) o.seat = *d.seat;
  if (d.hidden) o.hidden = *d.hidden;
  if (d.serial) o.serial = *d.serial;
  if (d.position) o.position = add_steps3(o.position, *d.position, POSITION_STEPS);
  if (d.velocity) o.velocity = add_steps3(o.velocity, *d.velocity, VELOCITY_STEPS);
  if (d.spin) o.spin = add_steps3(o.spin, *d.spin, SPIN_STEPS);
  if (d.rotation) o.rotation = add_delta4(o.rotation, *d.rotation);
  if (d.parts) {
    // Resizing comes first so that the changed indices exist. Added parts start from zero angles,
    // the same start diff_parts assumes for a part the baseline lacks.
    o.parts.resize(d.parts->part_count);
    for (const PartDelta& p : d.parts->changed) {
      Vec3& angles = base::row(o.parts, p.index, "replica parts");
      angles = add_steps3(angles, p.delta, ANGLE_STEPS);
    }
  }
}

bool listed(const std::vector<uint32_t>& rows, uint32_t row) {
  return std::find(rows.begin(), rows.end(), row) != rows.end();
}

}  // namespace

Replica apply(const Replica* baseline, const ReplicaDelta& delta) {
  Replica r = baseline ? *baseline : Replica{};
  r.tick = delta.tick;
  if (delta.conquest) {
    r.tickets = delta.conquest->tickets;
    r.control_points = delta.conquest->control_points;
    r.spawn_groups = delta.conquest->spawn_groups;
  }

  // Each table gets its new length before its rows are written, since a listed row may lie past
  // the baseline's end. A smaller count drops the tail.
  r.players.resize(delta.player_count);
  for (const auto& [row, player] : delta.players) base::row(r.players, row, "replica players") = player;
  r.names.resize(delta.player_count);
  for (const auto& [row, name] : delta.names) base::row(r.names, row, "replica names") = name;
  r.inputs.resize(delta.player_count);
  for (const auto& [row, inputs] : delta.inputs) base::row(r.inputs, row, "replica inputs") = inputs;

  // An added row starts as an empty object, which is also what diff_object compares it with, so a
  // new object equal to the empty one needs no entry.
  r.objects.resize(delta.object_count);
  for (const ObjectDelta& d : delta.objects) apply_object(base::row(r.objects, d.row, "replica objects"), d);

  // These describe this delta itself, so they are replaced every time and never carried over from
  // the baseline.
  r.deferred_objects = delta.deferred_objects;
  r.deferred_players = delta.deferred_players;
  r.catching_up = delta.catching_up;

  if (delta.ctf) {
    r.flags = delta.ctf->flags;
    r.flag_captures = delta.ctf->flag_captures;
    r.objectives = delta.ctf->objectives;
  }

  // Drops the rows that are gone and those about to be replaced, so the insertion below cannot
  // leave two entries for one row. From rows 2, 5, 7 with 5 gone and 3 and 7 sent, row 2 stays,
  // and the sort then gives 2, 3, 7.
  std::erase_if(r.placed, [&](const ReplicaPlaced& p) {
    return listed(delta.placed_gone, p.row) ||
           std::any_of(delta.placed.begin(), delta.placed.end(), [&](const ReplicaPlaced& n) { return n.row == p.row; });
  });
  r.placed.insert(r.placed.end(), delta.placed.begin(), delta.placed.end());
  std::stable_sort(r.placed.begin(), r.placed.end(),
                   [](const ReplicaPlaced& a, const ReplicaPlaced& b) { return a.row < b.row; });

  if (delta.round) {
    r.start_countdown = delta.round->start_countdown;
    r.start_delay = delta.round->start_delay;
    r.players_missing = delta.round->players_missing;
  }
  if (delta.settings) r.settings = *delta.settings;
  return r;
}

Replica apply(const std::optional<Replica>& baseline, const ReplicaDelta& delta) {
  return apply(baseline ? &*baseline : nullptr, delta);
}

}  // namespace replica
