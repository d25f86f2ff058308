// A patched baseline's rows, and the patch a cut snapshot leaves: the rows of the difference it did not carry,
// with what the client held of them before.
#include "replica/patch.h"

#include "replica/room_internal.h"

namespace replica {

namespace {

const ReplicaObject NO_OBJECT{};
const ReplicaPlayer NO_PLAYER{};
const std::string NO_NAME;
const Retained<ReplicaInputs> NO_INPUTS;

template <class T>
const T& held_row(const KeptRows<T>* patch, const std::vector<T>* table, uint32_t row, const T& none) {
  if (patch) {
    if (const T* value = patch->find(row)) return *value;
  }
  if (table && row < table->size()) return (*table)[row];
  return none;
}

template <class T>
const T& held_row(const NamedRows<T>* patch, const std::vector<T>* table, uint32_t row, const T& none) {
  if (patch) {
    if (const auto* held = patch->find(row)) return *held->value;
  }
  if (table && row < table->size()) return (*table)[row];
  return none;
}

// Adds `row` to `to` with the baseline's value: named where the baseline's patch names it or where it lies in a
// lasting Replica, else copied. `cursor` walks the baseline's patch rows, ascending as the rows added.
template <class T>
void hold_row(NamedRows<T>& to, const NamedRows<T>* patch, size_t& cursor, const std::vector<T>* table,
              const HeldBaseline& baseline, uint32_t row, const T& none) {
  if (patch) {
    const auto held = patch->rows();
    while (cursor < held.size() && held[cursor].row < row) ++cursor;
    if (cursor < held.size() && held[cursor].row == row) {
      const auto& h = held[cursor];
      return h.from ? to.name(row, *h.value, h.from) : to.copy(row, *h.value);
    }
  }
  if (!table || row >= table->size()) return to.copy(row, none);
  if (baseline.lasting) return to.name(row, (*table)[row], baseline.replica);
  to.copy(row, (*table)[row]);
}

// The rows of `all` (ascending) that `sent` (ascending, a subset) does not name, each with `keep(row)`.
template <class Entry, class Sent, class Keep>
void left_out(std::span<const Entry> all, std::span<const Sent* const> sent, Keep keep) {
  size_t k = 0;
  for (const Entry& entry : all) {
    const uint32_t row = entry.first;
    while (k < sent.size() && sent[k]->first < row) ++k;
    if (k < sent.size() && sent[k]->first == row) continue;
    keep(row);
  }
}

// Room of a held text: a template or player name this long or shorter never needs more.
inline constexpr size_t TEXT_ROOM = 32;

}  // namespace

void Patch::prepare(const Replica& current) {
  size_t parts = room::MIN_LIST_ROOM, text = TEXT_ROOM;
  if (objects.kept() < current.objects.size()) {
    for (const ReplicaObject& o : current.objects) {
      parts = std::max(parts, o.parts.size());
      text = std::max(text, o.template_name.size());
    }
  }
  objects.prepare(current.objects.size(), [&](ReplicaObject& o) {
    o.parts.reserve(parts);
    o.template_name.reserve(text);
  });
  const size_t players_n = current.players.size();
  players.prepare(players_n, [](ReplicaPlayer&) {});
  names.prepare(players_n, [](std::string& name) { name.reserve(TEXT_ROOM); });
  inputs.prepare(players_n, [](Retained<ReplicaInputs>& in) {
    in->hundredths.reserve(room::MIN_LIST_ROOM);
    in->exact.reserve(room::MIN_LIST_ROOM);
  });
}

void Patch::keep_values_of(const Replica& r) {
  objects.keep_values_of(r);
  inputs.keep_values_of(r);
}

const ReplicaObject& HeldBaseline::object(uint32_t row) const {
  return held_row(patch ? &patch->objects : nullptr, replica ? &replica->objects : nullptr, row, NO_OBJECT);
}

const ReplicaPlayer& HeldBaseline::player(uint32_t row) const {
  return held_row(patch ? &patch->players : nullptr, replica ? &replica->players : nullptr, row, NO_PLAYER);
}

const std::string& HeldBaseline::name(uint32_t row) const {
  return held_row(patch ? &patch->names : nullptr, replica ? &replica->names : nullptr, row, NO_NAME);
}

const Retained<ReplicaInputs>& HeldBaseline::inputs(uint32_t row) const {
  return held_row(patch ? &patch->inputs : nullptr, replica ? &replica->inputs : nullptr, row, NO_INPUTS);
}

void patch_from(Patch& patch, const Diff& diff, const DeltaView& delta, const HeldBaseline& baseline) {
  patch.clear();
  patch.catching_up = delta.catching_up;
  size_t k = 0, cursor = 0;
  const NamedRows<ReplicaObject>* held_objects = baseline.patch ? &baseline.patch->objects : nullptr;
  const std::vector<ReplicaObject>* object_table = baseline.replica ? &baseline.replica->objects : nullptr;
  for (const ObjectChange* item : diff.objects) {
    const uint32_t row = item->row;
    while (k < delta.objects.size() && delta.objects[k]->row < row) ++k;
    if (k < delta.objects.size() && delta.objects[k]->row == row) continue;
    hold_row(patch.objects, held_objects, cursor, object_table, baseline, row, NO_OBJECT);
  }
  left_out<PlayerEntry>(diff.players, delta.players,
                        [&](uint32_t row) { patch.players.add(row) = baseline.player(row); });
  left_out<NameEntry>(diff.names, delta.names, [&](uint32_t row) { patch.names.add(row) = baseline.name(row); });
  cursor = 0;
  left_out<InputsEntry>(diff.inputs, delta.inputs, [&](uint32_t row) {
    hold_row(patch.inputs, baseline.patch ? &baseline.patch->inputs : nullptr, cursor,
             baseline.replica ? &baseline.replica->inputs : nullptr, baseline, row, NO_INPUTS);
  });
}

}  // namespace replica
