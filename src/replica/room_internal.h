// Room for the lists of Replicas and differences that are written over again and again (base/list_room.h): the
// inputs rows and the objects' part lists are given theirs when the row is made, so that a game whose tables no longer grow stops allocating
// once every kept list has been used.
#pragma once

#include <cstddef>
#include <vector>

#include "base/list_room.h"
#include "replica/replica.h"

namespace replica::room {

using base::MIN_LIST_ROOM;

template <class T>
void ensure(std::vector<T>& list, size_t n) {
  base::ensure_room(list, n);
}

// The inputs rows at n; each new row is given its lists' room at once.
inline void resize_inputs(std::vector<Retained<ReplicaInputs>>& rows, size_t n) {
  const size_t had = rows.size();
  rows.resize(n);
  for (size_t i = had; i < n; ++i) {
    rows[i]->hundredths.reserve(MIN_LIST_ROOM);
    rows[i]->exact.reserve(MIN_LIST_ROOM);
  }
}

// The objects rows at n; each new row is given room for a few parts at once, so that a row whose earlier objects
// had none takes a vehicle's parts later without allocating in every entry of the ring.
inline void resize_objects(std::vector<ReplicaObject>& rows, size_t n) {
  const size_t had = rows.size();
  rows.resize(n);
  for (size_t i = had; i < n; ++i) rows[i].parts.reserve(MIN_LIST_ROOM);
}

}  // namespace replica::room
