// The server game: the Sim of the running level and the server's own state for each connected client (its slot),
// advanced one 1/30 s step at a time. Slots are never removed: a departed client's slot is marked free and reused
// by the next admission, so a slot index stays valid for the whole run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "con-game/templates.h"
#include "replica/delta_view.h"
#include "replica/patch.h"
#include "replica/replica.h"
#include "server/datagrams.h"
#include "sim/sim.h"

namespace server {

using base::Side;

inline constexpr double STEP_S = 1.0 / 30.0;              // one step of the game
inline constexpr size_t MAX_BASELINES = 60;               // snapshots a client may acknowledge
// A client's baselines reach back MAX_BASELINES snapshots; with this step's capture and one to spare, the ring of
// captures always holds every capture a baseline may be.
inline constexpr size_t CAPTURE_RING = MAX_BASELINES + 2;
inline constexpr size_t MAX_FUTURE_INPUT_LISTS = 180;     // input lists held for ticks still to come
inline constexpr uint64_t MAX_INPUT_LEAD_TICKS = 181;     // how far ahead inputs may be sent
inline constexpr size_t MAX_RADIO_QUEUE = 16;             // radio messages waiting for the next step
inline constexpr size_t MAX_CHAT_LOG = 64;                // chat lines kept for the snapshots
inline constexpr uint64_t MAX_INPUT_INDEX = 63;           // higher input indices are dropped
inline constexpr float MAX_INPUT_VALUE = 10000.0f;        // input values are clamped to +- this
inline constexpr size_t MAX_CHAT_CHARS = 63;              // characters of a chat line
inline constexpr size_t MAX_NAME_CHARS = 31;              // characters of a player's name
inline constexpr double CHAT_GAP_S = 0.5;                 // simulation seconds between two chat lines of a client
inline constexpr uint64_t TRIM_EVERY_TICKS = 300;         // the history logs are trimmed this often ...
inline constexpr uint64_t TRIM_KEEP_ENTRIES = 4096;       // ... to this many entries
inline constexpr size_t DEFAULT_PACKET_BYTES = 1200;
inline constexpr float DEFAULT_VIEW_DISTANCE_M = 800.0f;

// The control inputs of one tick, after filtering: at most one pair per input index (a later pair wins), so a
// list never holds more than MAX_INPUT_INDEX + 1 pairs whatever a client sends.
using InputList = std::vector<InputValue>;

struct ChatEntry {
  std::string text;   // the line as shown, the sender's name included
  uint64_t tick = 0;  // the tick counter at receipt plus 1
  uint32_t team = 0;  // 0: for everybody, else the side that may see it
};

// The Replica a client holds after one snapshot: the step's capture itself when the snapshot left nothing of the
// difference out (shared by every client that took all of it, in the game's ring of captures); the capture with
// a patch of the rows it left out, when it left out only rows; else a Replica of its own.
struct Baseline {
  uint64_t tick = 0;
  std::optional<size_t> capture;  // index in SnapshotBuffers::captures, whose tick is `tick`
  std::optional<size_t> patch;    // with `capture`: index in SnapshotBuffers::patches
  std::optional<size_t> own;      // else: index in SnapshotBuffers::replicas
};

// One snapshot candidate for the shared room: an object row with its object item, if any, and the input items of
// the players whose soldier it is (a chain through SnapshotScratch::candidate_inputs).
struct Candidate {
  uint32_t row = 0;
  const replica::ObjectChange* object = nullptr;
  int32_t first_input = -1;
  int32_t last_input = -1;
  size_t cost = 0;
  float priority = 0;   // the row's priority when the candidates are ordered
  uint32_t order = 0;   // its place in row order, for ties
};

// A client's working lists of one snapshot, kept with their room from one snapshot to the next.
struct SnapshotScratch {
  std::vector<const replica::ObjectChange*> objects;
  std::vector<uint32_t> fresh, changed;  // entries of the difference's object list
  std::vector<const replica::PlayerEntry*> players_order, players;
  std::vector<const replica::NameEntry*> names;
  std::vector<const replica::InputsEntry*> inputs, loose;
  std::vector<const replica::ReplicaPlaced*> placed;
  std::vector<uint32_t> placed_gone, deferred_objects, deferred_players, player_rows;
  std::vector<Candidate> candidates, by_row;  // by_row: room for the candidates put in row order
  std::vector<int32_t> candidate_of_row;
  std::vector<std::pair<const replica::InputsEntry*, int32_t>> candidate_inputs;  // (item, next in its chain)
  std::vector<replica::SnapshotEvent> events;
  std::vector<replica::ChatView> chat;
  std::vector<std::pair<uint64_t, size_t>> timed;  // (tick, size) of the events and chat lines
  std::vector<replica::OwnEntry> own;              // room for the two own objects
  std::vector<uint8_t> datagram;                   // the Snapshot type byte, then the payload
};

struct ClientSlot {
  std::optional<uint64_t> ack;            // newest snapshot tick the client has applied; only ever raised
  InputList inputs;                       // held inputs, applied on every step until newer ones arrive
  std::vector<Baseline> baselines;        // a ring of MAX_BASELINES + 1: the last snapshots' Replicas and a spare
  size_t baseline_count = 0;              // how many of the ring the client may name, at most MAX_BASELINES
  size_t baseline_next = 0;               // where the next snapshot's Replica is written
  std::vector<float> priorities;          // accumulated snapshot priority per control-object row
  SnapshotScratch scratch;
  std::deque<std::pair<uint8_t, uint8_t>> radio;  // (menu, item) waiting for the next step
  uint64_t player = 0;                    // the client's row in the player table
  std::map<uint64_t, InputList> future_inputs;  // by tick, for ticks still to come
  uint64_t inputs_step = 0;               // the tick the held inputs were sent for
  double last_chat = -std::numeric_limits<double>::infinity();  // simulation seconds
  uint32_t radio_seq = 0;                 // radio messages passed on so far
  uint32_t chat_seq = 0;                  // next chat line expected
  bool free = false;                      // the slot belongs to no client
};

// What the step keeps for the snapshots from one step to the next, so that the steady state allocates nothing:
// a ring of the last captures (a client's baseline may be one of them), a pool of differences (one per baseline
// held by several clients, one per client holding its own), and the list of this step's payloads.
struct SnapshotBuffers {
  std::vector<replica::Replica> captures;  // a ring of MAX_BASELINES + 2
  size_t capture_next = 0;
  // The Replicas of the baselines that are not a capture, and those free for the next (the last freed first: it
  // has the room a Replica needs).
  std::vector<std::unique_ptr<replica::Replica>> replicas;
  std::vector<size_t> free_replicas;
  std::vector<std::unique_ptr<replica::Patch>> patches;  // the same for the baselines' patches
  std::vector<size_t> free_patches;
  std::vector<size_t> parts_room;  // by object row: the most parts its captures have room for
  replica::ChangeMemo memo;  // this step's changes against the rows the patches name
  std::vector<std::unique_ptr<replica::Diff>> diffs;
  size_t diffs_used = 0;
  // This step's shared differences: the tick of the capture they are against (none: against nothing), their diff.
  std::vector<std::pair<std::optional<uint64_t>, size_t>> shared;
  // Each control object's position and velocity at the capture, side by side for the clients' priorities.
  std::vector<std::pair<sim::Vec3, sim::Vec3>> motions;
  std::vector<sim::ControlInput> inputs;  // a slot's inputs on their way to its soldier
  std::vector<std::pair<uint64_t, std::span<const uint8_t>>> sent;  // (slot, payload) of this step
};

struct ServerGame {
  sim::Sim sim;
  size_t packet_bytes = DEFAULT_PACKET_BYTES;  // byte budget of one snapshot payload [300, 1400]
  std::vector<ClientSlot> clients;
  std::deque<ChatEntry> chat_log;              // oldest first, at most MAX_CHAT_LOG
  uint64_t snapshot_interval = 1;              // ticks between snapshots: 1, 2 or 3
  float view_distance_m = DEFAULT_VIEW_DISTANCE_M;
  SnapshotBuffers buffers;
};

// The view distance the level's scripts set: the last "game.setViewDistance" they ran (ASCII case ignored) when
// its first argument reads as a 32-bit float, else DEFAULT_VIEW_DISTANCE_M. Earlier ones are not consulted.
float view_distance(const std::vector<con::Property>& commands);

// The Sim of a new game on `level` (kept alive by the caller) with `bots` computer players who join by side 0
// (automatic) with kits 0, 0, 1, 1, 2, 2, ... With bots, their controllers' factories are attached first (which
// loads or builds the level's navigation data).
sim::Sim new_game(const sim::Level& level, size_t bots);

// One step of the whole game: the clients' inputs and radio into the Sim, one tick, the capture and, on snapshot
// ticks, one payload per connected client, in slot order. The payloads live in the slots' buffers until the next
// step; each is preceded there by the Snapshot type byte (`datagram_of`).
const std::vector<std::pair<uint64_t, std::span<const uint8_t>>>& step(ServerGame& game);
// The step's two halves: the inputs, the tick and the radio; then the capture and the snapshots.
void advance(ServerGame& game);
const std::vector<std::pair<uint64_t, std::span<const uint8_t>>>& snapshots(ServerGame& game);

// The snapshot payload of one slot against the capture at `capture` in the game's ring; pushes the client's next
// baseline and updates its priorities (snapshot.cpp).
std::span<const uint8_t> client_snapshot(ServerGame& game, size_t slot, size_t capture);

// Gives the room of a baseline's patch or Replica back to the buffers' pools; the baseline holds nothing after.
void release_baseline(Baseline& baseline, SnapshotBuffers& buffers);

// The whole Snapshot datagram of a payload `step` gave: its type byte and the payload.
inline std::span<const uint8_t> datagram_of(std::span<const uint8_t> payload) {
  return {payload.data() - 1, payload.size() + 1};
}

// Admission's side: the slot now serving `player` (the first free slot reused, else a new one).
size_t add_client(ServerGame& game, uint64_t player);
// Frees the slot and retires its player (its soldier leaves any vehicle and is removed); nothing for an index out
// of range or a slot already free.
void remove_player(ServerGame& game, size_t slot);
// Gives the slot's player the first of name, name2, name3, ... that no other present player holds (ASCII case
// folded); an empty or control-only request becomes "Player".
void unique_name(ServerGame& game, size_t slot, std::string_view requested);

// Files what a Client datagram's body carries (from CLIENT_PACKET_OFFSET); a body that does not decode is ignored.
void client_packet(ServerGame& game, size_t slot, std::span<const uint8_t> body);

// Drops control characters, keeps the first `limit` characters and trims white space from both ends. Text that is
// not valid UTF-8 (the decoders refuse it) has each bad sequence replaced once.
std::string sanitize(std::string_view text, size_t limit);

// Keeps the pairs with an index up to MAX_INPUT_INDEX and a finite value, clamped to +- MAX_INPUT_VALUE, one per
// index (the last sent wins), in the order of each index's first appearance.
InputList filter_inputs(const std::vector<InputValue>& inputs);

}  // namespace server
