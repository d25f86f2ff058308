// What a watching client tallies from the snapshots it applies: the soldiers it saw, how far each went from where
// it was first seen, which of them died, the control points that changed hands and the tickets. A soldier is one
// life: an object row with its spawn serial, so a row taken over by a new soldier counts again.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "replica/replica.h"

namespace testclient {

inline constexpr float WATCH_MOVED_M = 20.0f;  // a soldier farther than this from where he was first seen moved

struct WatchedSoldier {
  sim::Vec3 first{};  // where he was first seen
  bool moved = false;
  bool died = false;  // his hit points were seen at 0 or below
};

struct Watch {
  std::map<std::pair<uint32_t, uint32_t>, WatchedSoldier> soldiers;  // (object row, spawn serial)
  std::vector<uint32_t> owners;  // each control point's owner in the last snapshot seen
  bool seen_any = false;
  uint64_t captures = 0;  // changes of a control point's owner to a side
  std::array<int32_t, 2> tickets{};
};

// Tallies one applied snapshot.
void watch_snapshot(Watch& watch, const replica::Replica& snapshot);

// "watch: N soldiers seen, M moved over 20 m, K deaths, P point captures, tickets A/B".
std::string watch_line(const Watch& watch);

}  // namespace testclient
