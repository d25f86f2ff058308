// A delta applied to a baseline: the Replica the client holds once it has applied the snapshot. Quantised values
// are rebuilt from the baseline's step count plus the difference, so they equal the capture bit for bit; entries a
// cut snapshot left out keep their baseline values. One walk serves the owning ReplicaDelta and the server's
// DeltaView; applied onto a kept Replica it reuses that Replica's room.
#include "replica/delta_view.h"
#include "replica/patch.h"

#include <algorithm>
#include <iterator>

#include "base/rows.h"
#include "replica/quantise.h"
#include "replica/room_internal.h"

namespace replica {

namespace {

template <class T>
const T& deref(const T& v) {
  return v;
}
template <class T>
const T& deref(const T* v) {
  return *v;
}

template <class Change>
void apply_object(ReplicaObject& o, const Change& d) {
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
    room::ensure(o.parts, d.parts->part_count);
    o.parts.resize(d.parts->part_count);
    for (const PartDelta& p : d.parts->changed) {
      Vec3& angles = base::row(o.parts, p.index, "replica parts");
      angles = add_steps3(angles, p.delta, ANGLE_STEPS);
    }
  }
}

// Lists become a copy of a range, reusing their room (room they lack is made with some to spare).
template <class T, class Range>
void assign(std::vector<T>& to, const Range& from) {
  room::ensure(to, std::size(from));
  to.assign(std::begin(from), std::end(from));
}

using room::resize_inputs;

void set_inputs(Retained<ReplicaInputs>& to, const ReplicaInputs* from) {
  if (!from) return to.reset();
  to.emplace();
  to->mask = from->mask;
  assign(to->hundredths, from->hundredths);
  assign(to->exact, from->exact);
}
void set_inputs(Retained<ReplicaInputs>& to, const std::optional<ReplicaInputs>& from) {
  set_inputs(to, from ? &*from : nullptr);
}
void set_inputs(Retained<ReplicaInputs>& to, const Retained<ReplicaInputs>& from) {
  set_inputs(to, from ? &*from : nullptr);
}

template <class List>
bool listed_row(const List& rows, uint32_t row) {
  return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// The ReplicaObject of an object the delta creates: as default, but keeping the room of the one it replaces.
void clear_object(ReplicaObject& o) {
  o.template_name.clear();
  o.position = {};
  o.rotation = {};
  o.velocity = {};
  o.spin = {};
  o.parts.clear();
  o.hit_points.reset();
  o.team = 0;
  o.vehicle.reset();
  o.seat = 0;
  o.hidden = false;
  o.serial = 0;
}

// The object list of a kept Replica at `n` rows: rows given up go to the spare list with their room, and rows
// that come back are taken from it, cleared to the all-zero object.
void resize_objects(Replica& r, size_t n) {
  while (r.objects.size() > n) {
    r.spare_objects.push_back(std::move(r.objects.back()));
    r.objects.pop_back();
  }
  while (r.objects.size() < n && !r.spare_objects.empty()) {
    r.objects.push_back(std::move(r.spare_objects.back()));
    r.spare_objects.pop_back();
    clear_object(r.objects.back());
  }
  const size_t had = r.objects.size();
  r.objects.resize(n);
  for (size_t i = had; i < n; ++i) r.objects[i].parts.reserve(room::MIN_LIST_ROOM);
}

}  // namespace

void reserve_rows(Replica& r, size_t objects, size_t players, size_t placed, size_t parts) {
  room::ensure(r.objects, objects);
  while (r.objects.size() + r.spare_objects.size() < objects) {
    r.spare_objects.emplace_back().parts.reserve(room::MIN_LIST_ROOM);
  }
  // Rows move between the object list and the spare list, so each has room for the most parts of any object.
  for (ReplicaObject& o : r.objects) room::ensure(o.parts, parts);
  for (ReplicaObject& o : r.spare_objects) room::ensure(o.parts, parts);
  room::ensure(r.deferred_objects, objects);
  room::ensure(r.deferred_players, players);
  // Never less than the least room, so that the first kit or depot placed in a game takes none either.
  room::ensure(r.placed, std::max<size_t>(placed, 1));
}

namespace {

// `to` becomes a copy of `from`, field by field, reusing the room of its lists and texts.
void copy_into(Replica& to, const Replica& from) {
  to.tick = from.tick;
  to.tickets = from.tickets;
  assign(to.control_points, from.control_points);
  assign(to.spawn_groups, from.spawn_groups);
  assign(to.players, from.players);
  to.names.resize(from.names.size());
  for (size_t i = 0; i < from.names.size(); ++i) to.names[i] = from.names[i];
  resize_inputs(to.inputs, from.inputs.size());
  for (size_t i = 0; i < from.inputs.size(); ++i) set_inputs(to.inputs[i], from.inputs[i]);
  resize_objects(to, from.objects.size());
  for (size_t i = 0; i < from.objects.size(); ++i) {
    // Copying a list over one with room enough keeps that room.
    room::ensure(to.objects[i].parts, from.objects[i].parts.size());
    to.objects[i] = from.objects[i];
  }
  room::ensure(to.deferred_objects, from.objects.size());
  room::ensure(to.deferred_players, from.players.size());
  assign(to.deferred_objects, from.deferred_objects);
  assign(to.deferred_players, from.deferred_players);
  to.catching_up = from.catching_up;
  assign(to.flags, from.flags);
  to.flag_captures = from.flag_captures;
  assign(to.objectives, from.objectives);
  room::ensure(to.placed, from.placed.size());
  to.placed.resize(from.placed.size());
  for (size_t i = 0; i < from.placed.size(); ++i) to.placed[i] = from.placed[i];
  to.start_countdown = from.start_countdown;
  to.start_delay = from.start_delay;
  to.players_missing = from.players_missing;
  to.settings = from.settings;
}

// `r` holds the baseline (or the empty Replica); it becomes the result.
template <class Delta>
void apply_to(Replica& r, const Delta& delta) {
  r.tick = delta.tick;
  if (delta.conquest) {
    r.tickets = delta.conquest->tickets;
    assign(r.control_points, delta.conquest->control_points);
    assign(r.spawn_groups, delta.conquest->spawn_groups);
  }

  r.players.resize(delta.player_count);
  for (const auto& item : delta.players) {
    const auto& [row, player] = deref(item);
    base::row(r.players, row, "replica players") = player;
  }
  r.names.resize(delta.player_count);
  for (const auto& item : delta.names) {
    const auto& [row, name] = deref(item);
    base::row(r.names, row, "replica names") = name;
  }
  resize_inputs(r.inputs, delta.player_count);
  for (const auto& item : delta.inputs) {
    const auto& [row, inputs] = deref(item);
    set_inputs(base::row(r.inputs, row, "replica inputs"), inputs);
  }

  resize_objects(r, delta.object_count);
  for (const auto& item : delta.objects) {
    const auto& d = deref(item);
    apply_object(base::row(r.objects, d.row, "replica objects"), d);
  }

  room::ensure(r.deferred_objects, delta.object_count);
  room::ensure(r.deferred_players, delta.player_count);
  assign(r.deferred_objects, delta.deferred_objects);
  assign(r.deferred_players, delta.deferred_players);
  r.catching_up = delta.catching_up;

  if (delta.ctf) {
    assign(r.flags, delta.ctf->flags);
    r.flag_captures = delta.ctf->flag_captures;
    assign(r.objectives, delta.ctf->objectives);
  }

  // Placed rows that went or that the delta replaces are dropped, then the delta's are added and all put in row
  // order.
  std::erase_if(r.placed, [&](const ReplicaPlaced& p) {
    return listed_row(delta.placed_gone, p.row) ||
           std::any_of(delta.placed.begin(), delta.placed.end(), [&](const auto& n) { return deref(n).row == p.row; });
  });
  // Each goes in after the rows not above its own, so the list stays in row order without the buffer a stable
  // sort would take, and within the room kept from step to step.
  room::ensure(r.placed, r.placed.size() + delta.placed.size());
  for (const auto& item : delta.placed) {
    const ReplicaPlaced& p = deref(item);
    const auto at = std::upper_bound(r.placed.begin(), r.placed.end(), p.row,
                                     [](uint32_t row, const ReplicaPlaced& q) { return row < q.row; });
    r.placed.insert(at, p);
  }

  if (delta.round) {
    r.start_countdown = delta.round->start_countdown;
    r.start_delay = delta.round->start_delay;
    r.players_missing = delta.round->players_missing;
  }
  if (delta.settings) r.settings = *delta.settings;
}

}  // namespace

Replica apply(const Replica* baseline, const ReplicaDelta& delta) {
  Replica r = baseline ? *baseline : Replica{};
  apply_to(r, delta);
  return r;
}

Replica apply(const std::optional<Replica>& baseline, const ReplicaDelta& delta) {
  return apply(baseline ? &*baseline : nullptr, delta);
}

void apply_into(Replica& out, const Replica* baseline, const DeltaView& delta) {
  if (baseline) {
    copy_into(out, *baseline);
  } else {
    // The empty Replica, keeping the room of the lists: every row the delta names is written below.
    resize_objects(out, std::min<size_t>(out.objects.size(), delta.object_count));
    for (ReplicaObject& o : out.objects) clear_object(o);
    std::fill(out.players.begin(), out.players.end(), ReplicaPlayer{});
    for (std::string& name : out.names) name.clear();
    out.tickets = {};
    out.control_points.clear();
    out.spawn_groups.clear();
    out.flags.clear();
    out.flag_captures = {};
    out.objectives.clear();
    out.placed.clear();
    out.start_countdown = 0;
    out.start_delay = 0;
    out.players_missing = 0;
    out.settings = ServerSettings{};
  }
  apply_to(out, delta);
  if (baseline) return;
  // Inputs rows of the empty Replica are absent; those the delta wrote have been overwritten, and the others are
  // marked absent now.
  size_t k = 0;
  for (size_t r = 0; r < out.inputs.size(); ++r) {
    while (k < delta.inputs.size() && delta.inputs[k]->first < r) ++k;
    if (k == delta.inputs.size() || delta.inputs[k]->first != r) out.inputs[r].reset();
  }
}

}  // namespace replica

namespace replica {

void materialize(Replica& out, const Replica& capture, const Patch& patch) {
  copy_into(out, capture);
  for (const auto& held : patch.objects.rows()) {
    const ReplicaObject& object = *held.value;
    ReplicaObject& to = base::row(out.objects, held.row, "replica objects");
    room::ensure(to.parts, object.parts.size());
    to = object;
  }
  for (const auto& [row, player] : patch.players.rows()) base::row(out.players, row, "replica players") = player;
  for (const auto& [row, name] : patch.names.rows()) base::row(out.names, row, "replica names") = name;
  for (const auto& held : patch.inputs.rows()) set_inputs(base::row(out.inputs, held.row, "replica inputs"), *held.value);
  out.catching_up = patch.catching_up;
}

void apply_onto(Replica& r, const DeltaView& delta) { apply_to(r, delta); }

}  // namespace replica
