// The snapshot path of the server, without allocation once its buffers have grown: a difference kept in flat
// buffers that point into the capture (`Diff`, made by `diff_into` and shared by every client holding the same
// baseline), a client's snapshot as views into it (`DeltaView`, the same fields as a ReplicaDelta under the same
// names, so that one field list per record sizes and writes both), its encoding into a kept buffer and its
// application onto a kept Replica. A Diff and the views into it are valid while its capture and baseline are.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

#include "replica/delta.h"
#include "replica/encoding.h"
#include "replica/replica.h"

namespace replica {

using PlayerEntry = std::pair<uint32_t, ReplicaPlayer>;
using NameEntry = std::pair<uint32_t, std::string_view>;            // the name in the capture
using InputsEntry = std::pair<uint32_t, const ReplicaInputs*>;      // null: the player has no inputs
using OwnEntry = std::pair<uint32_t, OwnObjectState>;

struct PartsView {
  uint16_t part_count = 0;
  std::span<const PartDelta> changed;  // in the Diff's part buffer
};

// ObjectDelta, with its template as a view of the capture's and its changed parts in the Diff's part buffer.
using ObjectChange = BasicObjectDelta<std::string_view, PartsView>;

struct ConquestView {
  std::array<int32_t, 2> tickets{};
  std::span<const ReplicaControlPoint> control_points;
  std::span<const ReplicaSpawnGroup> spawn_groups;
};

struct CtfView {
  std::array<uint32_t, 2> flag_captures{};
  std::span<const ReplicaFlag> flags;
  std::span<const ReplicaObjective> objectives;
  std::span<const ReplicaPlaced> ctf_placed;  // always empty from this server
};

struct ChatView {
  uint64_t tick = 0;
  std::string_view text;
};

// The differences of a capture against one baseline (or none), in buffers that keep their room from one use to
// the next. Sections as in ReplicaDelta; rows ascending.
struct Diff {
  uint64_t tick = 0;
  std::optional<uint64_t> base_tick;
  std::optional<ConquestView> conquest;
  std::vector<PlayerEntry> players;
  uint32_t player_count = 0;
  std::vector<NameEntry> names;
  std::vector<InputsEntry> inputs;
  std::vector<uint32_t> input_sizes;         // per entry of `inputs`: its input_entry_size
  uint32_t object_count = 0;
  std::vector<const ObjectChange*> objects;  // ascending row: into `changes`, or into the shared Diff's
  std::vector<ObjectChange> changes;         // the entries this difference made itself
  std::vector<PartDelta> part_deltas;        // what its own entries' `parts` views point into
  std::vector<size_t> part_starts;           // per own entry: where its changed parts begin in `part_deltas`
  std::vector<uint32_t> object_sizes;        // per entry of `objects`: its item_size, weighed once for every client
  std::optional<CtfView> ctf;
  std::vector<const ReplicaPlaced*> placed;  // new or changed, in the capture's order
  std::vector<uint32_t> placed_gone;
  std::optional<RoundDelta> round;
  std::optional<ServerSettings> settings;
};

// `out` becomes the differences of `current` against `baseline` (or the empty Replica), as `diff` gives them.
void diff_into(Diff& out, const Replica& current, const Replica* baseline);

// One client's snapshot: a ReplicaDelta whose lists are views. Lists of pointers name entries of a Diff.
struct DeltaView {
  uint64_t tick = 0;
  std::optional<uint64_t> base_tick;
  std::optional<ConquestView> conquest;
  std::span<const PlayerEntry* const> players;
  uint32_t player_count = 0;
  std::span<const NameEntry* const> names;
  std::span<const InputsEntry* const> inputs;
  uint32_t object_count = 0;
  std::span<const ObjectChange* const> objects;
  uint64_t inputs_step = 0;
  std::span<const OwnEntry> own_objects;
  std::span<const uint32_t> deferred_objects;
  std::span<const uint32_t> deferred_players;
  bool catching_up = false;
  uint64_t events_until = 0;
  std::span<const SnapshotEvent> events;
  uint32_t radio_seq = 0;
  std::span<const ChatView> chat;
  uint32_t chat_seq = 0;
  std::optional<CtfView> ctf;
  std::span<const ReplicaPlaced* const> placed;
  std::span<const uint32_t> placed_gone;
  std::optional<RoundDelta> round;
  std::optional<ServerSettings> settings;
};

// The exact encoded length of the view, and its bytes written into `out` from `at` on (`out` resized to end with
// them). The error is the encoder's, for sizes out of step with the writer.
size_t delta_size(const DeltaView& delta);
tl::expected<void, EncodeError> encode_into(const DeltaView& delta, std::vector<uint8_t>& out, size_t at);

// Exact sizes of the entries the snapshot budget weighs, rows included, as their ReplicaDelta forms size.
size_t item_size(const ObjectChange& object);
size_t input_entry_size(const InputsEntry& entry);
size_t name_entry_size(const NameEntry& entry);
size_t chat_entry_size(const ChatView& line);

// Gives a kept Replica room for tables of this many object and player rows and placed objects, and each object
// row room for `parts` part angles, so that applying deltas to it, with however many rows they keep, allocates
// nothing more.
void reserve_rows(Replica& r, size_t objects, size_t players, size_t placed, size_t parts);

// `out` becomes apply(baseline, delta), reusing its room; `baseline` may be null and must not be `out`.
void apply_into(Replica& out, const Replica* baseline, const DeltaView& delta);

// The ReplicaDelta a Diff stands for (allocating; for `diff` and the tests).
ReplicaDelta to_delta(const Diff& diff);

}  // namespace replica
