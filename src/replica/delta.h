// A ReplicaDelta: one snapshot's differences between the current Replica and the baseline a client holds, with
// the fields the snapshot assembly adds for that client. Lists indexed by row carry only the rows that differ; an
// object carries only its changed fields, quantised values as wrapping integer differences in their steps.
// `diff` makes one, `apply` turns a baseline and a delta into the client's next baseline.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "replica/replica.h"
#include "sim/craft.h"

namespace replica {

struct PartDelta {
  uint16_t index = 0;                // position in the object's part list
  std::array<int32_t, 3> delta{};    // per angle, in 1/64 degree steps
};

// The changed parts of an object: the current part count and the parts whose angles differ.
struct PartsChange {
  uint16_t part_count = 0;
  std::vector<PartDelta> changed;
};

// One object that differs from the baseline's object at its row. Every field but `row` is a change that may be
// absent; `hit_points` and `vehicle` change to absent or to a value. The template and the changed parts are held
// as `Text` and `Parts`: owned in an ObjectDelta, views in the server's ObjectChange (delta_view.h).
template <class Text, class Parts>
struct BasicObjectDelta {
  uint32_t row = 0;
  std::optional<Text> template_name;
  std::optional<std::array<int32_t, 3>> position;  // 1/1024 m steps
  std::optional<std::array<int32_t, 4>> rotation;  // per component, current − baseline (−65535 to 65535)
  std::optional<std::array<int32_t, 3>> velocity;  // 1/256 m/s steps
  std::optional<std::array<int32_t, 3>> spin;      // 1/1024 steps
  std::optional<Parts> parts;
  std::optional<std::optional<float>> hit_points;
  std::optional<uint32_t> team;
  std::optional<std::optional<uint32_t>> vehicle;
  std::optional<uint32_t> seat;
  std::optional<bool> hidden;
  std::optional<uint32_t> serial;
};
using ObjectDelta = BasicObjectDelta<std::string, PartsChange>;

struct ConquestDelta {
  std::array<int32_t, 2> tickets{};
  std::vector<ReplicaControlPoint> control_points;
  std::vector<ReplicaSpawnGroup> spawn_groups;
};

struct CtfDelta {
  std::vector<ReplicaFlag> flags;
  std::array<uint32_t, 2> flag_captures{};
  std::vector<ReplicaObjective> objectives;
  std::vector<ReplicaPlaced> ctf_placed;  // always empty from this server
};

struct RoundDelta {
  float start_countdown = 0;
  float start_delay = 0;
  uint32_t players_missing = 0;
};

// An engine part's running state, the vehicle physics' own record, sent to the vehicle's riders.
using EngineState = sim::EngineState;

// The exact physical state of one of the client's own objects, not quantised.
struct OwnObjectState {
  Vec3 position{};
  std::array<float, 9> orientation{};  // the rotation matrix row by row
  Vec3 velocity{};
  Vec3 spin{};
  std::vector<Vec3> part_angles;  // degrees, per part; (0, 0, 0) for a part without angles
  std::vector<EngineState> engines;
};

// One entry of the radio and event log.
struct SnapshotEvent {
  uint64_t tick = 0;
  uint32_t player = 0;               // the sender's player row
  std::optional<uint32_t> object;    // the sender's soldier row
  uint32_t team = 0;
  uint8_t arg = 0;
  uint8_t code = 0;                  // message code
  Vec3 position{};                   // where the sender stood
  std::optional<uint32_t> other;     // a second row the entry names
};

struct ChatLine {
  uint64_t tick = 0;
  std::string text;
};

struct ReplicaDelta {
  uint64_t tick = 0;
  std::optional<uint64_t> base_tick;  // absent without a baseline
  std::optional<ConquestDelta> conquest;
  std::vector<std::pair<uint32_t, ReplicaPlayer>> players;  // ascending row
  uint32_t player_count = 0;
  std::vector<std::pair<uint32_t, std::string>> names;
  std::vector<std::pair<uint32_t, std::optional<ReplicaInputs>>> inputs;
  uint32_t object_count = 0;
  std::vector<ObjectDelta> objects;
  // Filled by the snapshot assembly; `diff` leaves them empty, 0 or false (`events_until` the current tick).
  uint64_t inputs_step = 0;
  std::vector<std::pair<uint32_t, OwnObjectState>> own_objects;
  std::vector<uint32_t> deferred_objects;
  std::vector<uint32_t> deferred_players;
  bool catching_up = false;
  uint64_t events_until = 0;
  std::vector<SnapshotEvent> events;
  uint32_t radio_seq = 0;
  std::vector<ChatLine> chat;
  uint32_t chat_seq = 0;
  // Back to `diff`'s sections.
  std::optional<CtfDelta> ctf;
  std::vector<ReplicaPlaced> placed;     // new or changed, in the current list's order
  std::vector<uint32_t> placed_gone;     // baseline rows no longer placed, in the baseline's order
  std::optional<RoundDelta> round;
  std::optional<ServerSettings> settings;  // always present without a baseline
};

// The differences of `current` against `baseline`, or against the empty Replica when there is none (then the
// settings are sent too).
ReplicaDelta diff(const Replica& current, const std::optional<Replica>& baseline);
ReplicaDelta diff(const Replica& current, const Replica* baseline);

// The changes of one object against the baseline's object at `row` (the all-zero object when the baseline has
// no such row); none when nothing changed.
std::optional<ObjectDelta> diff_object(const Replica* baseline, uint32_t row, const ReplicaObject& current);

// The Replica the client holds once it has applied `delta` to `baseline` (or to the empty Replica). The delta's
// rows must lie inside its own counts: true of every delta `diff` made against the same baseline, and checked by
// the decoder for one that came from outside.
Replica apply(const Replica* baseline, const ReplicaDelta& delta);
Replica apply(const std::optional<Replica>& baseline, const ReplicaDelta& delta);

}  // namespace replica
