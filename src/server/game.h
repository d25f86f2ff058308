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
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "con-game/templates.h"
#include "server/datagrams.h"
#include "sim/replica/replica.h"
#include "sim/sim.h"

namespace server {

using base::Side;

inline constexpr double STEP_S = 1.0 / 30.0;              // one step of the game
inline constexpr size_t MAX_BASELINES = 60;               // snapshots a client may acknowledge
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

struct ClientSlot {
  std::optional<uint64_t> ack;            // newest snapshot tick the client has applied; only ever raised
  InputList inputs;                       // held inputs, applied on every step until newer ones arrive
  std::deque<replica::Replica> baselines;  // the Replica the client holds after each of the last snapshots
  std::vector<float> priorities;          // accumulated snapshot priority per control-object row
  std::deque<std::pair<uint8_t, uint8_t>> radio;  // (menu, item) waiting for the next step
  uint64_t player = 0;                    // the client's row in the player table
  std::map<uint64_t, InputList> future_inputs;  // by tick, for ticks still to come
  uint64_t inputs_step = 0;               // the tick the held inputs were sent for
  double last_chat = -std::numeric_limits<double>::infinity();  // simulation seconds
  uint32_t radio_seq = 0;                 // radio messages passed on so far
  uint32_t chat_seq = 0;                  // next chat line expected
  bool free = false;                      // the slot belongs to no client
};

struct ServerGame {
  sim::Sim sim;
  size_t packet_bytes = DEFAULT_PACKET_BYTES;  // byte budget of one snapshot payload [300, 1400]
  std::vector<ClientSlot> clients;
  std::deque<ChatEntry> chat_log;              // oldest first, at most MAX_CHAT_LOG
  uint64_t snapshot_interval = 1;              // ticks between snapshots: 1, 2 or 3
  float view_distance_m = DEFAULT_VIEW_DISTANCE_M;
};

// The view distance the level's scripts set: the last "game.setViewDistance" they ran (ASCII case ignored) when
// its first argument reads as a 32-bit float, else DEFAULT_VIEW_DISTANCE_M. Earlier ones are not consulted.
float view_distance(const std::vector<con::Property>& commands);

// The Sim of a new game on `level` (kept alive by the caller) with `bots` computer players who join by side 0
// (automatic) with kits 0, 0, 1, 1, 2, 2, ... The bots' controllers are not attached: no bot subsystem exists yet,
// so they stand where they spawn.
sim::Sim new_game(const sim::Level& level, size_t bots);

// One step of the whole game: the clients' inputs and radio into the Sim, one tick, the capture and, on snapshot
// ticks, one payload per connected client, in slot order.
std::vector<std::pair<uint64_t, std::vector<uint8_t>>> step(ServerGame& game);

// The snapshot payload of one slot from this step's capture; pushes the client's next baseline and updates its
// priorities (snapshot.cpp).
std::vector<uint8_t> client_snapshot(ServerGame& game, size_t slot, const replica::Replica& current);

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
