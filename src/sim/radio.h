// The radio log's entries: one message of a player to his team or to those near him, with the sender's team and
// position at the moment it was sent. Entries are appended in tick order and only the log trim drops them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sim/rows.h"
#include "sim/vectors.h"

namespace sim {

enum class RadioScope : uint64_t { Team = 0, Local = 1 };

struct RadioMessage {
  std::string name;  // such as "LOCAL_COVER_ME"
  uint64_t number = 0;  // the message's number within its scope
  RadioScope scope = RadioScope::Team;

  friend bool operator==(const RadioMessage&, const RadioMessage&) = default;
};

struct RadioEntry {
  std::optional<ObjectRow> sender;  // the sending soldier
  std::optional<uint64_t> target;  // index of the control point an ATTACK or DEFEND order is about
  RadioMessage message;
  uint64_t tick = 0;    // the Sim's tick counter when sent
  PlayerRow player;     // the sending player
  Side team = Side::None;  // the sender's side at that moment
  Vec3 position{};      // the sending soldier's position at that moment
};

}  // namespace sim
