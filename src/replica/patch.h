// A client's baseline held as a capture plus the rows its snapshot left out. A cut snapshot leaves the client
// with the capture's rows wherever it carried the difference and with what it held before everywhere else; kept
// this way, the next difference is the capture's shared one with only those few rows compared again, and the
// baseline costs a copy of its own rows instead of the whole world.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "replica/delta_view.h"
#include "replica/replica.h"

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

// Rows each naming their value, ascending: a row of a Replica that stays as it is while the list names it (a
// capture), or a copy the list keeps of its own. Rows left out snapshot after snapshot are named again instead of
// copied again. The copies keep the room of their texts and lists when the list is emptied and filled again.
template <class T>
class NamedRows {
 public:
  struct Row {
    uint32_t row = 0;
    const T* value = nullptr;
    const Replica* from = nullptr;  // the Replica `value` lies in; null for the list's own copy
  };

  void clear() {
    rows_.clear();
    copies_used_ = 0;
    oldest_named_ = UINT64_MAX;
  }
  // Adds a row above every row added so far, naming `value` in `from`, or holding a copy of it.
  void name(uint32_t row, const T& value, const Replica* from) {
    rows_.push_back({row, &value, from});
    if (from) oldest_named_ = std::min(oldest_named_, from->tick);
  }
  void copy(uint32_t row, const T& value) { rows_.push_back({row, &keep(value), nullptr}); }
  // The row, or null.
  const Row* find(uint32_t row) const {
    const auto it = std::lower_bound(rows_.begin(), rows_.end(), row, [](const Row& e, uint32_t r) { return e.row < r; });
    return it != rows_.end() && it->row == row ? &*it : nullptr;
  }
  std::span<const Row> rows() const { return rows_; }
  size_t kept() const { return copies_.size(); }  // copies made so far, used or not
  // Rows that name rows of `r` take copies of their own.
  void keep_values_of(const Replica& r) {
    if (oldest_named_ > r.tick) return;  // names no Replica as old as `r`, so not `r`
    oldest_named_ = UINT64_MAX;
    for (Row& e : rows_) {
      if (e.from == &r) {
        e.value = &keep(*e.value);
        e.from = nullptr;
      }
      if (e.from) oldest_named_ = std::min(oldest_named_, e.from->tick);
    }
  }
  // Room for `n` rows and as many copies, each new copy given its room by `make_room`, so that adding up to `n`
  // rows allocates nothing unless a copy outgrows that room.
  template <class MakeRoom>
  void prepare(size_t n, MakeRoom make_room) {
    rows_.reserve(n);
    while (copies_.size() < n) make_room(copies_.emplace_back());
  }

 private:
  const T& keep(const T& value) {
    if (copies_used_ == copies_.size()) copies_.emplace_back();
    T& to = copies_[copies_used_++];
    to = value;
    return to;
  }

  std::vector<Row> rows_;
  std::deque<T> copies_;  // never moved, so that rows may point into it
  size_t copies_used_ = 0;
  uint64_t oldest_named_ = UINT64_MAX;  // the least tick of the Replicas the rows name
};

// What a baseline holds apart from its capture; every row not listed is the capture's, and the baseline has as
// many rows and the same placed objects as the capture.
struct Patch {
  NamedRows<ReplicaObject> objects;
  KeptRows<ReplicaPlayer> players;
  KeptRows<std::string> names;
  NamedRows<Retained<ReplicaInputs>> inputs;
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

// The changes of one capture's rows against the values that patches name, each made once and shared by every
// patch naming the same row of the same Replica: clients whose snapshots left out the same rows of the same
// capture hold the same values. A change is kept until the next `reset`, in room that never moves.
class ChangeMemo {
 public:
  // Forgets every change; the next ones are against `current`, which must stay as it is until the next reset.
  void reset(const Replica& current);
  // Whether the memo serves `current`; false before the first reset.
  bool serves(const Replica& current) const { return current_ == &current; }
  // The change of `row` from `held`, a row value that stays as it is until the next reset, to the current one
  // (null when they are the same), with its item_size in `size`. False when the memo has no room for it.
  bool change(const ReplicaObject& held, uint32_t row, const ObjectChange*& change, uint32_t& size);

 private:
  static constexpr size_t WAYS = 8;  // held values memoized per row
  struct Slot {
    const ReplicaObject* held = nullptr;
    const ObjectChange* change = nullptr;
    uint32_t size = 0;
  };
  const Replica* current_ = nullptr;
  std::vector<std::array<Slot, WAYS>> slots_;  // by row
  std::vector<ObjectChange> changes_;          // never past its room, so that the slots may point into it
  std::vector<PartDelta> parts_;               // the same, for the changes' parts views
};

// `out` becomes the difference of `current` against `baseline` patched with `patch`, from `shared`, the
// difference of `current` against `baseline` itself: the same as diff_into against the patched Replica. The
// views of `out` may point into `shared`, which must outlive them, and into `memo` (when it serves `current`),
// until its next reset.
void patch_diff_into(Diff& out, const Diff& shared, const Replica& current, const Patch& patch,
                     ChangeMemo* memo = nullptr);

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
