// A Replica: what the server tells a client about the world at one tick, and at once the capture of a tick, a
// client's baseline and the result of applying a snapshot to one. Positions, velocities and angles are quantised
// to fixed steps when captured, so that a value rebuilt from integer differences is the captured float bit for bit.
// Records compare with floats as floats (0 equals -0, not-a-number equals nothing), as the differences do.
// Lists indexed by row follow the Sim's tables one to one; a Replica owns all its lists and texts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/settings.h"
#include "sim/vectors.h"

namespace replica {

using sim::ServerSettings;
using sim::Vec3;

// A rotation as a unit quaternion (x, y, z, w), each component times 32767, w not negative.
using Quaternion = std::array<int16_t, 4>;

struct PlayerStats {
  int32_t score = 0;
  uint32_t kills = 0;
  uint32_t deaths = 0;
  friend bool operator==(const PlayerStats&, const PlayerStats&) = default;
};

struct ReplicaPlayer {
  uint32_t team = 0;
  bool is_bot = false;
  uint32_t kit = 0;
  bool alive = false;                // the player's soldier is in play
  std::optional<uint32_t> soldier;   // object row; kept after the soldier dies
  float respawn_wait = 0;            // seconds
  PlayerStats stats;
  std::optional<uint32_t> killer;    // object row named by the soldier's killer record
  friend bool operator==(const ReplicaPlayer&, const ReplicaPlayer&) = default;
};

// A slot whose value is a whole number of hundredths travels as that number.
struct HundredthsInput {
  uint8_t slot = 0;
  int16_t hundredths = 0;
  friend bool operator==(const HundredthsInput&, const HundredthsInput&) = default;
};
struct ExactInput {
  uint8_t slot = 0;
  float value = 0;
  friend bool operator==(const ExactInput&, const ExactInput&) = default;
};

// The control inputs of one player's soldier, as its input slots held them.
struct ReplicaInputs {
  uint64_t mask = 0;  // bit i: slot i was written by the last inputs
  std::vector<HundredthsInput> hundredths;
  std::vector<ExactInput> exact;  // the other nonzero slots
  friend bool operator==(const ReplicaInputs&, const ReplicaInputs&) = default;
};

// An optional value whose absence keeps the value last held, with the room of its lists: a Replica written over
// again and again (a kept baseline, the capture) does not give back and take again the lists of rows that come
// and go. `emplace` gives that kept value, to be overwritten whole.
template <class T>
class Retained {
 public:
  Retained() = default;
  Retained(std::nullopt_t) {}
  Retained(T value) : value_(std::move(value)), present_(true) {}
  Retained(const std::optional<T>& value) { *this = value; }
  Retained& operator=(std::nullopt_t) {
    present_ = false;
    return *this;
  }
  Retained& operator=(const std::optional<T>& value) {
    present_ = value.has_value();
    if (value) value_ = *value;
    return *this;
  }

  bool has_value() const { return present_; }
  explicit operator bool() const { return present_; }
  const T& operator*() const { return value_; }
  T& operator*() { return value_; }
  const T* operator->() const { return &value_; }
  T* operator->() { return &value_; }
  T& emplace() {
    present_ = true;
    return value_;
  }
  void reset() { present_ = false; }

  friend bool operator==(const Retained& a, const Retained& b) {
    return a.present_ == b.present_ && (!a.present_ || a.value_ == b.value_);
  }

 private:
  T value_{};
  bool present_ = false;
};

struct ReplicaObject {
  std::string template_name;
  Vec3 position{};            // 1/1024 m steps
  Quaternion rotation{};
  Vec3 velocity{};            // 1/256 m/s steps
  Vec3 spin{};                // angular velocity, 1/1024 steps
  std::vector<Vec3> parts;    // per part its rotation angles, 1/64 degree steps; (0, 0, 0) without angles
  std::optional<float> hit_points;  // absent for an object that takes no damage; never quantised
  uint32_t team = 0;
  std::optional<uint32_t> vehicle;  // row of the vehicle it sits in
  uint32_t seat = 0;                // while `vehicle` is present; else 0
  bool hidden = false;              // removed, or sitting in a vehicle
  uint32_t serial = 0;              // spawn serial
  friend bool operator==(const ReplicaObject&, const ReplicaObject&) = default;
};

struct ReplicaControlPoint {
  uint32_t team = 0;     // owner; 0 none
  float get_timer = 0;   // seconds
  float lose_timer = 0;  // seconds
  friend bool operator==(const ReplicaControlPoint&, const ReplicaControlPoint&) = default;
};

struct ReplicaSpawnGroup {
  int64_t group = 0;  // spawn group id
  int64_t team = 0;   // -1 while no side holds it
  friend bool operator==(const ReplicaSpawnGroup&, const ReplicaSpawnGroup&) = default;
};

struct ReplicaFlag {
  Vec3 position{};
  bool at_home = true;
  std::optional<uint32_t> carrier;  // player row
  float return_timer = 0;           // seconds
  friend bool operator==(const ReplicaFlag&, const ReplicaFlag&) = default;
};

struct ReplicaObjective {
  bool done = false;
  float delay_timer = 0;  // seconds
  float elapsed = 0;      // a timer objective's elapsed seconds; 0 for the other kinds
  friend bool operator==(const ReplicaObjective&, const ReplicaObjective&) = default;
};

struct ReplicaPlaced {
  uint32_t row = 0;  // placed-object row
  std::string template_name;
  Vec3 position{};   // 1/1024 m steps
  Quaternion rotation{};
  friend bool operator==(const ReplicaPlaced&, const ReplicaPlaced&) = default;
};

struct Replica {
  uint64_t tick = 0;
  std::array<int32_t, 2> tickets{};  // sides 1 and 2
  std::vector<ReplicaControlPoint> control_points;
  std::vector<ReplicaSpawnGroup> spawn_groups;     // ascending group id
  std::vector<ReplicaPlayer> players;              // by player row
  std::vector<std::string> names;                  // by player row
  std::vector<Retained<ReplicaInputs>> inputs;       // by player row
  std::vector<ReplicaObject> objects;              // by control-object row
  std::vector<uint32_t> deferred_objects;  // a baseline's: object rows its snapshot left out; empty in a capture
  std::vector<uint32_t> deferred_players;  // the same for player rows
  bool catching_up = false;                // a baseline's: taken from its snapshot; false in a capture
  std::vector<ReplicaFlag> flags;
  std::array<uint32_t, 2> flag_captures{};  // sides 1 and 2
  std::vector<ReplicaObjective> objectives;
  std::vector<ReplicaPlaced> placed;  // ascending row
  float start_countdown = 0;  // seconds before the round starts
  float start_delay = 0;      // seconds
  uint32_t players_missing = 0;
  ServerSettings settings;
  // Not part of the world: object rows a Replica written over again has given up, kept with the room of their
  // lists and texts for the rows that come back (apply_into).
  std::vector<ReplicaObject> spare_objects;
  // The same for the placed list of a capture written over again (capture_into).
  std::vector<ReplicaPlaced> spare_placed;
};

}  // namespace replica
