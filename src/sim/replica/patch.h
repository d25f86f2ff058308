// A client's baseline held as a capture plus the rows its snapshot left out. A cut snapshot leaves the client
// with the capture's rows wherever it carried the difference and with what it held before everywhere else; kept
// this way, the next difference is the capture's shared one with only those few rows compared again, and the
// baseline costs a copy of its own rows instead of the whole world.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "sim/replica/delta_view.h"
#include "sim/replica/replica.h"

namespace replica {

// Rows with a value each, ascending, in a list that keeps the room of its values (their texts and lists) when it
// is emptied and filled again.
template <class T>
class KeptRows {
 public:
  void clear() { used_ = 0; }
  // The value of a row above every row added so far, to be overwritten whole.
  T& add(uint32_t row) {
    if (used_ == rows_.size()) rows_.emplace_back();
    rows_[used_].first = row;
    return rows_[used_++].second;
  }
  // The value held for `row`, or null.
  const T* find(uint32_t row) const {
    const auto end = rows_.begin() + static_cast<ptrdiff_t>(used_);
    const auto it = std::lower_bound(rows_.begin(), end, row, [](const auto& e, uint32_t r) { return e.first < r; });
    return it != end && it->first == row ? &it->second : nullptr;
  }
  std::span<const std::pair<uint32_t, T>> rows() const { return {rows_.data(), used_}; }
  std::span<std::pair<uint32_t, T>> rows() { return {rows_.data(), used_}; }
  size_t kept() const { return rows_.size(); }  // values made so far, used or not
  // At least `n` values, each new one given its room by `make_room`, so that adding up to `n` rows allocates
  // nothing unless a value outgrows that room.
  template <class MakeRoom>
  void prepare(size_t n, MakeRoom make_room) {
    if (rows_.size() >= n) return;
    rows_.reserve(n);
    while (rows_.size() < n) make_room(rows_.emplace_back().second);
  }

 private:
  std::vector<std::pair<uint32_t, T>> rows_;
  size_t used_ = 0;
};

// A row value a patch holds: the row of a Replica that stays as it is while the patch names it (a capture), or
// a copy of its own. Rows left out snapshot after snapshot are named again instead of copied again.
template <class T>
struct Held {
  const T* ref = nullptr;         // the named row, while set
  const Replica* from = nullptr;  // the Replica `ref` lies in; null for a value that lives for the whole run
  T own{};                        // the value, while `ref` is not set

  const T& value() const { return ref ? *ref : own; }
  void name(const T& row, const Replica* in) {
    ref = &row;
    from = in;
  }
  // `own` keeps its room: it is copied into, never replaced.
  void copy(const T& v) {
    if (&v != &own) own = v;
    ref = nullptr;
    from = nullptr;
  }
};

// What a baseline holds apart from its capture; every row not listed is the capture's, and the baseline has as
// many rows and the same placed objects as the capture.
struct Patch {
  KeptRows<Held<ReplicaObject>> objects;
  KeptRows<ReplicaPlayer> players;
  KeptRows<std::string> names;
  KeptRows<Held<Retained<ReplicaInputs>>> inputs;
  bool catching_up = false;

  // Values for `objects` and `players` rows, with room for what the rows of `current` hold.
  void prepare(const Replica& current);

  // Rows that name rows of `r` take copies of their own, before `r` is written over.
  void keep_values_of(const Replica& r);

  void clear() {
    objects.clear();
    players.clear();
    names.clear();
    inputs.clear();
    catching_up = false;
  }
};

// A baseline as the server holds it: a Replica (a capture or one of its own), with a patch over it, or nothing.
// A lasting Replica (a capture) stays as it is until every patch made from it has been told to keep its values
// (`Patch::keep_values_of`), so those patches may name its rows; the rows of any other are copied.
struct HeldBaseline {
  const Replica* replica = nullptr;
  const Patch* patch = nullptr;
  bool lasting = false;

  explicit operator bool() const { return replica != nullptr; }
  // A row's value as the client holds it; rows past the baseline's tables are the empty Replica's.
  const ReplicaObject& object(uint32_t row) const;
  const ReplicaPlayer& player(uint32_t row) const;
  const std::string& name(uint32_t row) const;
  const Retained<ReplicaInputs>& inputs(uint32_t row) const;
  bool catching_up() const { return patch ? patch->catching_up : replica && replica->catching_up; }
};

// `out` becomes the difference of `current` against `baseline` patched with `patch`, from `shared`, the
// difference of `current` against `baseline` itself: the same as diff_into against the patched Replica. The
// views of `out` may point into `shared`, which must outlive them.
void patch_diff_into(Diff& out, const Diff& shared, const Replica& current, const Patch& patch);

// `patch` becomes what the client holds after `delta`, made from `diff` against `baseline`, apart from
// `current`: the rows of the difference that the delta left out, with their values from the baseline (objects and
// inputs named where the baseline names them or its Replica lasts). The delta must carry every placed-object
// change and all of the difference's objects rows.
void patch_from(Patch& patch, const Diff& diff, const DeltaView& delta, const HeldBaseline& baseline);

// `out` becomes the patched baseline as one Replica, reusing its room.
void materialize(Replica& out, const Replica& capture, const Patch& patch);

// `r` becomes apply(r, delta), in place.
void apply_onto(Replica& r, const DeltaView& delta);

}  // namespace replica
