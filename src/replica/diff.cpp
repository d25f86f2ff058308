// The difference of a capture against a client's baseline, section by section, into buffers that keep their room:
// entries point into the capture instead of copying it. Without a baseline the capture is compared with the empty
// Replica, and the settings are sent whatever they hold. The owning ReplicaDelta is made from the same buffers.
#include "replica/delta_view.h"
#include "replica/patch.h"

#include <algorithm>
#include <utility>

#include "replica/quantise.h"
#include "replica/room_internal.h"

namespace replica {

namespace {

const ReplicaObject ZERO_OBJECT{};
const Replica EMPTY{};

bool conquest_same(const Replica& a, const Replica& b) {
  return a.tickets == b.tickets && a.control_points == b.control_points && a.spawn_groups == b.spawn_groups;
}

bool ctf_same(const Replica& a, const Replica& b) {
  return a.flags == b.flags && a.flag_captures == b.flag_captures && a.objectives == b.objectives;
}

std::array<int32_t, 4> quaternion_delta(const Quaternion& current, const Quaternion& baseline) {
  std::array<int32_t, 4> d{};
  for (size_t i = 0; i < 4; ++i) d[i] = int32_t{current[i]} - int32_t{baseline[i]};
  return d;
}

// The changed parts, appended to `parts`; none when the lists are equal. The view is filled in by the caller
// once `parts` has stopped growing.
std::optional<uint16_t> diff_parts(const std::vector<Vec3>& current, const std::vector<Vec3>& baseline,
                                   std::vector<PartDelta>& parts) {
  if (current == baseline) return std::nullopt;
  for (size_t k = 0; k < current.size(); ++k) {
    Vec3 before = k < baseline.size() ? baseline[k] : Vec3{};
    if (current[k] == before) continue;
    parts.push_back({.index = static_cast<uint16_t>(k), .delta = quantise_delta3(current[k], before, ANGLE_STEPS)});
  }
  return static_cast<uint16_t>(current.size());
}

// The changes of one object; its changed parts are appended to `parts` and its view of them is left empty, with
// their first index in `first_part`.
std::optional<ObjectChange> object_change(const ReplicaObject& b, uint32_t row, const ReplicaObject& c,
                                          std::vector<PartDelta>& parts, size_t& first_part) {
  ObjectChange d{.row = row};
  bool changed = false;
  auto note = [&](auto& field, auto value) {
    field = std::move(value);
    changed = true;
  };
  if (c.template_name != b.template_name) note(d.template_name, std::string_view(c.template_name));
  if (c.position != b.position) note(d.position, quantise_delta3(c.position, b.position, POSITION_STEPS));
  if (c.rotation != b.rotation) note(d.rotation, quaternion_delta(c.rotation, b.rotation));
  if (c.velocity != b.velocity) note(d.velocity, quantise_delta3(c.velocity, b.velocity, VELOCITY_STEPS));
  if (c.spin != b.spin) note(d.spin, quantise_delta3(c.spin, b.spin, SPIN_STEPS));
  first_part = parts.size();
  if (auto count = diff_parts(c.parts, b.parts, parts)) note(d.parts, PartsView{.part_count = *count});
  if (c.hit_points != b.hit_points) note(d.hit_points, c.hit_points);
  if (c.team != b.team) note(d.team, c.team);
  if (c.vehicle != b.vehicle) note(d.vehicle, c.vehicle);
  if (c.seat != b.seat) note(d.seat, c.seat);
  if (c.hidden != b.hidden) note(d.hidden, c.hidden);
  if (c.serial != b.serial) note(d.serial, c.serial);
  if (!changed) return std::nullopt;
  return d;
}

ObjectDelta owned(const ObjectChange& c) {
  ObjectDelta d{.row = c.row, .position = c.position, .rotation = c.rotation, .velocity = c.velocity,
                .spin = c.spin, .hit_points = c.hit_points, .team = c.team, .vehicle = c.vehicle, .seat = c.seat,
                .hidden = c.hidden, .serial = c.serial};
  if (c.template_name) d.template_name = std::string(*c.template_name);
  if (c.parts) {
    d.parts = PartsChange{.part_count = c.parts->part_count,
                          .changed = std::vector<PartDelta>(c.parts->changed.begin(), c.parts->changed.end())};
  }
  return d;
}

// Adds (row, current[row]) for each row that the baseline lacks or holds differently.
template <class T, class Entry>
void diff_rows(const std::vector<T>& current, const std::vector<T>* baseline, std::vector<Entry>& out,
               auto entry) {
  for (size_t r = 0; r < current.size(); ++r) {
    if (baseline && r < baseline->size() && (*baseline)[r] == current[r]) continue;
    out.push_back(entry(static_cast<uint32_t>(r), current[r]));
  }
}

bool placed_unchanged(const ReplicaPlaced& p, const std::vector<ReplicaPlaced>& baseline) {
  return std::any_of(baseline.begin(), baseline.end(), [&](const ReplicaPlaced& b) { return b == p; });
}

}  // namespace

void diff_into(Diff& d, const Replica& current, const Replica* baseline) {
  const Replica& base = baseline ? *baseline : EMPTY;
  d.tick = current.tick;
  d.base_tick.reset();
  if (baseline) d.base_tick = baseline->tick;

  d.conquest.reset();
  if (!conquest_same(current, base)) {
    d.conquest = ConquestView{
        .tickets = current.tickets, .control_points = current.control_points, .spawn_groups = current.spawn_groups};
  }

  d.players.clear();
  d.names.clear();
  d.inputs.clear();
  room::ensure(d.players, current.players.size());
  room::ensure(d.names, current.names.size());
  room::ensure(d.inputs, current.inputs.size());
  diff_rows(current.players, baseline ? &baseline->players : nullptr, d.players,
            [](uint32_t r, const ReplicaPlayer& p) { return PlayerEntry(r, p); });
  diff_rows(current.names, baseline ? &baseline->names : nullptr, d.names,
            [](uint32_t r, const std::string& n) { return NameEntry(r, n); });
  diff_rows(current.inputs, baseline ? &baseline->inputs : nullptr, d.inputs,
            [](uint32_t r, const Retained<ReplicaInputs>& in) { return InputsEntry(r, in ? &*in : nullptr); });
  d.input_sizes.clear();
  room::ensure(d.input_sizes, d.inputs.size());
  for (const InputsEntry& e : d.inputs) d.input_sizes.push_back(static_cast<uint32_t>(input_entry_size(e)));
  d.player_count = static_cast<uint32_t>(current.players.size());
  d.object_count = static_cast<uint32_t>(current.objects.size());

  // The part buffer grows while the objects are compared; the views into it, and the list of entries, are made
  // once it and the entries have stopped growing.
  d.objects.clear();
  d.changes.clear();
  d.part_deltas.clear();
  size_t all_parts = 0;
  // By the rows' room rather than their parts now, so that the memo's room does not grow with each object that
  // comes to a row again.
  for (const ReplicaObject& o : current.objects) all_parts += o.parts.capacity();
  room::ensure(d.objects, current.objects.size());
  room::ensure(d.changes, current.objects.size());
  room::ensure(d.part_starts, current.objects.size());
  room::ensure(d.part_deltas, all_parts);
  std::vector<PartDelta>& parts = d.part_deltas;
  size_t first_part = 0;
  std::vector<size_t>& firsts = d.part_starts;
  firsts.clear();
  for (size_t r = 0; r < current.objects.size(); ++r) {
    const ReplicaObject& b = baseline && r < baseline->objects.size() ? baseline->objects[r] : ZERO_OBJECT;
    if (auto o = object_change(b, static_cast<uint32_t>(r), current.objects[r], parts, first_part)) {
      d.changes.push_back(*o);
      firsts.push_back(first_part);
    }
  }
  d.object_sizes.clear();
  room::ensure(d.object_sizes, d.changes.size());
  for (size_t i = 0; i < d.changes.size(); ++i) {
    ObjectChange& o = d.changes[i];
    if (o.parts) {
      const size_t end = i + 1 < d.changes.size() ? firsts[i + 1] : parts.size();
      o.parts->changed = std::span<const PartDelta>(parts.data() + firsts[i], end - firsts[i]);
    }
    d.objects.push_back(&o);
    d.object_sizes.push_back(static_cast<uint32_t>(item_size(o)));
  }

  d.ctf.reset();
  if (!ctf_same(current, base)) {
    d.ctf = CtfView{.flag_captures = current.flag_captures, .flags = current.flags, .objectives = current.objectives};
  }

  d.placed.clear();
  d.placed_gone.clear();
  room::ensure(d.placed, current.placed.size());
  room::ensure(d.placed_gone, base.placed.size());
  for (const ReplicaPlaced& p : current.placed) {
    if (!placed_unchanged(p, base.placed)) d.placed.push_back(&p);
  }
  for (const ReplicaPlaced& b : base.placed) {
    bool kept = std::any_of(current.placed.begin(), current.placed.end(),
                            [&](const ReplicaPlaced& p) { return p.row == b.row; });
    if (!kept) d.placed_gone.push_back(b.row);
  }

  d.round.reset();
  if (current.start_countdown != base.start_countdown || current.start_delay != base.start_delay ||
      current.players_missing != base.players_missing) {
    d.round = RoundDelta{.start_countdown = current.start_countdown,
                         .start_delay = current.start_delay,
                         .players_missing = current.players_missing};
  }
  d.settings.reset();
  if (!baseline || current.settings != baseline->settings) d.settings = current.settings;
}

namespace {

// A patch row's row and value, from either kind of patch list.
template <class T>
uint32_t row_of(const std::pair<uint32_t, T>& e) {
  return e.first;
}
template <class T>
const T& value_of(const std::pair<uint32_t, T>& e) {
  return e.second;
}
template <class Row>
uint32_t row_of(const Row& e) {
  return e.row;
}
template <class Row>
const auto& value_of(const Row& e) {
  return *e.value;
}

// `out` becomes `shared`'s entries with the patched rows' replaced: a patched row has an entry when its held
// value differs from the current one, made by `entry(row)`.
template <class Entry, class Rows, class T, class Make>
void merge_rows(std::vector<Entry>& out, const std::vector<Entry>& shared, const Rows& patched,
                const std::vector<T>& current, Make entry) {
  out.clear();
  room::ensure(out, current.size());
  const auto rows = patched.rows();
  size_t k = 0;
  auto patched_row = [&](const auto& held) {
    const uint32_t row = row_of(held);
    if (row < current.size() && !(value_of(held) == current[row])) out.push_back(entry(row));
  };
  for (const Entry& e : shared) {
    while (k < rows.size() && row_of(rows[k]) < e.first) patched_row(rows[k++]);
    if (k < rows.size() && row_of(rows[k]) == e.first) {
      patched_row(rows[k++]);
      continue;
    }
    out.push_back(e);
  }
  while (k < rows.size()) patched_row(rows[k++]);
}

}  // namespace

void ChangeMemo::reset(const Replica& current) {
  current_ = &current;
  const size_t rows = current.objects.size();
  slots_.assign(rows, {});
  size_t all_parts = 0;
  // By the rows' room rather than their parts now, so that the memo's room does not grow with each object that
  // comes to a row again.
  for (const ReplicaObject& o : current.objects) all_parts += o.parts.capacity();
  changes_.clear();
  parts_.clear();
  room::ensure(changes_, WAYS * rows);
  room::ensure(parts_, WAYS * all_parts);
}

bool ChangeMemo::change(const ReplicaObject& held, uint32_t row, const ObjectChange*& change, uint32_t& size) {
  if (!current_ || row >= slots_.size()) return false;
  for (Slot& slot : slots_[row]) {
    if (slot.held == &held) {
      change = slot.change;
      size = slot.size;
      return true;
    }
    if (slot.held) continue;
    const ReplicaObject& now = current_->objects[row];
    if (changes_.size() == changes_.capacity() || parts_.capacity() - parts_.size() < now.parts.size()) return false;
    size_t first = 0;
    slot.held = &held;
    slot.change = nullptr;
    slot.size = 0;
    if (auto o = object_change(held, row, now, parts_, first)) {
      if (o->parts) o->parts->changed = std::span<const PartDelta>(parts_.data() + first, parts_.size() - first);
      changes_.push_back(*o);
      slot.change = &changes_.back();
      slot.size = static_cast<uint32_t>(item_size(changes_.back()));
    }
    change = slot.change;
    size = slot.size;
    return true;
  }
  return false;
}

void patch_diff_into(Diff& out, const Diff& shared, const Replica& current, const Patch& patch, ChangeMemo* memo) {
  out.tick = shared.tick;
  out.base_tick = shared.base_tick;
  out.conquest = shared.conquest;
  out.player_count = shared.player_count;
  out.object_count = shared.object_count;
  out.ctf = shared.ctf;
  out.round = shared.round;
  out.settings = shared.settings;
  room::ensure(out.placed, shared.placed.size());
  room::ensure(out.placed_gone, shared.placed_gone.size());
  out.placed.assign(shared.placed.begin(), shared.placed.end());
  out.placed_gone.assign(shared.placed_gone.begin(), shared.placed_gone.end());
  merge_rows(out.players, shared.players, patch.players, current.players,
             [&](uint32_t r) { return PlayerEntry(r, current.players[r]); });
  merge_rows(out.names, shared.names, patch.names, current.names,
             [&](uint32_t r) { return NameEntry(r, current.names[r]); });
  merge_rows(out.inputs, shared.inputs, patch.inputs, current.inputs, [&](uint32_t r) {
    return InputsEntry(r, current.inputs[r] ? &*current.inputs[r] : nullptr);
  });
  // The sizes of the entries taken from the shared difference are its own; the patched rows' are weighed here.
  // Room for every inputs row of the table, not only for those this client's difference holds now: how many rows
  // differ from a client's baseline changes from step to step, the table only when objects are made.
  out.input_sizes.clear();
  room::ensure(out.input_sizes, std::max(out.inputs.size(), current.inputs.size()));
  for (size_t i = 0, k = 0; i < out.inputs.size(); ++i) {
    while (k < shared.inputs.size() && shared.inputs[k].first < out.inputs[i].first) ++k;
    const bool same = k < shared.inputs.size() && shared.inputs[k].first == out.inputs[i].first &&
                      shared.inputs[k].second == out.inputs[i].second;
    out.input_sizes.push_back(same ? shared.input_sizes[k] : static_cast<uint32_t>(input_entry_size(out.inputs[i])));
  }

  // Objects: the shared entries are the shared difference's own; a patched row's entry comes from the memo when
  // the patch names its value, else it and its changed parts go into this difference's buffers, and its place in
  // the list is filled once those have stopped growing.
  if (memo && !memo->serves(current)) memo = nullptr;
  out.objects.clear();
  out.changes.clear();
  out.part_deltas.clear();
  out.part_starts.clear();
  room::ensure(out.objects, current.objects.size());
  const auto rows = patch.objects.rows();
  room::ensure(out.changes, rows.size());
  room::ensure(out.part_starts, 2 * rows.size());
  size_t all_parts = 0;
  for (const auto& held : rows) {
    if (held.row < current.objects.size() && !(memo && held.from)) all_parts += current.objects[held.row].parts.size();
  }
  room::ensure(out.part_deltas, all_parts);
  std::vector<size_t>& own = out.part_starts;  // per own entry: its index in `objects`, then its first part
  size_t k = 0;
  auto patched_row = [&](const NamedRows<ReplicaObject>::Row& held) {
    if (held.row >= current.objects.size()) return;
    const ObjectChange* shared_change = nullptr;
    uint32_t size = 0;
    if (memo && held.from && memo->change(*held.value, held.row, shared_change, size)) {
      if (shared_change) {
        out.objects.push_back(shared_change);
        out.object_sizes.push_back(size);
      }
      return;
    }
    size_t first = 0;
    if (auto o = object_change(*held.value, held.row, current.objects[held.row], out.part_deltas, first)) {
      own.push_back(out.objects.size());
      own.push_back(first);
      out.changes.push_back(*o);
      out.objects.push_back(nullptr);  // placed once `changes` has stopped growing
      out.object_sizes.push_back(0);   // weighed once its parts' view is made
    }
  };
  out.object_sizes.clear();
  room::ensure(out.object_sizes, current.objects.size());
  for (size_t i = 0; i < shared.objects.size(); ++i) {
    const ObjectChange* e = shared.objects[i];
    while (k < rows.size() && rows[k].row < e->row) patched_row(rows[k++]);
    if (k < rows.size() && rows[k].row == e->row) {
      patched_row(rows[k++]);
      continue;
    }
    out.objects.push_back(e);
    out.object_sizes.push_back(shared.object_sizes[i]);
  }
  while (k < rows.size()) patched_row(rows[k++]);
  for (size_t i = 0, c = 0; i < own.size(); i += 2, ++c) {
    ObjectChange& o = out.changes[c];
    if (o.parts) {
      const size_t end = i + 2 < own.size() ? own[i + 3] : out.part_deltas.size();
      o.parts->changed = std::span<const PartDelta>(out.part_deltas.data() + own[i + 1], end - own[i + 1]);
    }
    out.objects[own[i]] = &o;
    out.object_sizes[own[i]] = static_cast<uint32_t>(item_size(o));
  }
}

ReplicaDelta to_delta(const Diff& d) {
  ReplicaDelta out{.tick = d.tick, .base_tick = d.base_tick, .player_count = d.player_count,
                   .object_count = d.object_count, .events_until = d.tick, .round = d.round,
                   .settings = d.settings};
  if (d.conquest) {
    out.conquest = ConquestDelta{
        .tickets = d.conquest->tickets,
        .control_points = {d.conquest->control_points.begin(), d.conquest->control_points.end()},
        .spawn_groups = {d.conquest->spawn_groups.begin(), d.conquest->spawn_groups.end()}};
  }
  out.players = d.players;
  for (const auto& [row, name] : d.names) out.names.emplace_back(row, std::string(name));
  for (const auto& [row, in] : d.inputs) {
    out.inputs.emplace_back(row, in ? std::optional<ReplicaInputs>(*in) : std::nullopt);
  }
  for (const ObjectChange* o : d.objects) out.objects.push_back(owned(*o));
  if (d.ctf) {
    out.ctf = CtfDelta{.flags = {d.ctf->flags.begin(), d.ctf->flags.end()},
                       .flag_captures = d.ctf->flag_captures,
                       .objectives = {d.ctf->objectives.begin(), d.ctf->objectives.end()}};
  }
  for (const ReplicaPlaced* p : d.placed) out.placed.push_back(*p);
  out.placed_gone = d.placed_gone;
  return out;
}

std::optional<ObjectDelta> diff_object(const Replica* baseline, uint32_t row, const ReplicaObject& current) {
  const ReplicaObject& b = baseline && row < baseline->objects.size() ? baseline->objects[row] : ZERO_OBJECT;
  std::vector<PartDelta> parts;
  size_t first = 0;
  auto change = object_change(b, row, current, parts, first);
  if (!change) return std::nullopt;
  if (change->parts) change->parts->changed = parts;
  return owned(*change);
}

ReplicaDelta diff(const Replica& current, const Replica* baseline) {
  Diff d;
  diff_into(d, current, baseline);
  return to_delta(d);
}

ReplicaDelta diff(const Replica& current, const std::optional<Replica>& baseline) {
  return diff(current, baseline ? &*baseline : nullptr);
}

}  // namespace replica
