// The server game's step and its client slots: admission's slot and name, a client's removal, and the step that
// feeds the held inputs and radio into the Sim, ticks it once and builds the snapshots. A slot's `player` always
// names a row of the player table: rows are never removed.
#include "server/game.h"

#include "physics/anim/channel.h"

#include "base/list_room.h"
#include "base/unicode.h"
#include "bots/attach/attach.h"
#include "game/players/player_rules.h"
#include "game/radio/radio_log.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "replica/capture.h"
#include "server/options.h"
#include "weapons/projectile_step.h"

namespace server {

namespace {

inline constexpr uint64_t BOT_KITS = 5;  // bots' kits cycle 0, 0, 1, 1, ... 4, 4

void feed_inputs(ServerGame& game) {
  const uint64_t due = game.sim.tick + 1;
  for (ClientSlot& slot : game.clients) {
    if (slot.free) continue;
    auto end = slot.future_inputs.upper_bound(due);
    if (end != slot.future_inputs.begin()) {
      auto newest = std::prev(end);
      slot.inputs = std::move(newest->second);
      slot.inputs_step = newest->first;
      slot.future_inputs.erase(slot.future_inputs.begin(), end);
    }
    std::vector<sim::ControlInput>& inputs = game.buffers.inputs;
    inputs.clear();
    base::ensure_room(inputs, MAX_INPUT_INDEX + 1);
    for (const InputValue& in : slot.inputs) inputs.push_back(sim::ControlInput{.input = in.index, .value = in.value});
    replica::apply_inputs(game.sim, slot.player, inputs);
  }
}

void pass_radio(ServerGame& game) {
  for (ClientSlot& slot : game.clients) {
    if (slot.free) continue;
    for (auto [menu, item] : slot.radio) {
      if (slot.player < game.sim.players.size()) radio::send(game.sim, sim::PlayerRow(slot.player), menu, item);
      slot.radio_seq += 1;
    }
    slot.radio.clear();
  }
}

bool name_taken(const ServerGame& game, uint64_t own_row, std::string_view candidate) {
  for (uint64_t row = 0; row < game.sim.players.size(); ++row) {
    if (row == own_row) continue;
    const sim::Player& other = game.sim.players[sim::PlayerRow(row)];
    if (!other.vacated && other.name.size() == candidate.size() && base::ascii_iequals(other.name, candidate)) {
      return true;
    }
  }
  return false;
}

// Every history log gets room for 2 x TRIM_KEEP_ENTRIES entries, the most a trim leaves it room for: a log that
// fills late in the round (blasts, hits, spawns, calls) then grows to that without allocating.
void give_history_room(sim::Sim& sim) {
  constexpr size_t room = 2 * TRIM_KEEP_ENTRIES;
  sim.damage_log.entries.reserve(room);
  sim.blast_log.entries.reserve(room);
  sim.hit_log.entries.reserve(room);
  sim.hit_log2.reserve(room);
  sim.blast_effect_log.reserve(room);
  sim.respawn_log.reserve(room);
  sim.kit_pickups.reserve(room);
  sim.spawn_log.entries.reserve(room);
  sim.player_events.entries.reserve(room);
  sim.radio_log.entries.reserve(room);
  sim.supply_log.reserve(room);
}

}  // namespace

float view_distance(const std::vector<con::Property>& commands) {
  for (auto it = commands.rbegin(); it != commands.rend(); ++it) {
    if (!base::ascii_iequals(it->name, "game.setviewdistance")) continue;
    if (it->values.empty()) return DEFAULT_VIEW_DISTANCE_M;
    return parse_float(it->values.front()).value_or(DEFAULT_VIEW_DISTANCE_M);
  }
  return DEFAULT_VIEW_DISTANCE_M;
}

sim::Sim new_game(const sim::Level& level, size_t bots) {
  sim::Sim sim = sim::Sim::create(level, STEP_S);
  give_history_room(sim);
  sim.round_running = true;
  sim::start_round(sim);
  projectile::read_kinds(sim);
  if (bots > 0) bot_api::attach_bots(sim);
  for (size_t i = 0; i < bots; ++i) {
    const sim::PlayerRow row = players::add_player(sim, Side::None, true);
    sim.players[row].kit = (i / 2) % BOT_KITS;
  }
  sim.bot_target = bots;
  return sim;
}

const std::vector<std::pair<uint64_t, std::span<const uint8_t>>>& step(ServerGame& game) {
  advance(game);
  return snapshots(game);
}

void advance(ServerGame& game) {
  feed_inputs(game);
  sim::tick(game.sim, false);
  if (game.sim.tick % TRIM_EVERY_TICKS == 0) sim::trim_history(game.sim, TRIM_KEEP_ENTRIES);
  pass_radio(game);
}

const std::vector<std::pair<uint64_t, std::span<const uint8_t>>>& snapshots(ServerGame& game) {
  SnapshotBuffers& b = game.buffers;
  b.sent.clear();
  // Only the ticks that send snapshots are captured: nothing else reads a capture.
  if (game.snapshot_interval >= 2 && game.sim.tick % game.snapshot_interval != 0) return b.sent;
  if (b.captures.size() < CAPTURE_RING) b.captures.resize(CAPTURE_RING);
  const size_t capture = b.capture_next;
  b.capture_next = (b.capture_next + 1) % CAPTURE_RING;
  // The patches held name rows of the captures; the one written over now leaves them copies of their own.
  for (ClientSlot& slot : game.clients) {
    const size_t ring = slot.baselines.size();
    for (size_t k = 0; k <= slot.baseline_count && k < ring; ++k) {
      const Baseline& held = slot.baselines[(slot.baseline_next + ring - k) % ring];
      if (held.patch) b.patches[*held.patch]->keep_values_of(b.captures[capture]);
    }
  }
  // Every capture of the ring has room for every placed row from the step that makes the row on (a kit dropped
  // at a death), so that the captures written over later take none.
  for (replica::Replica& c : b.captures) base::ensure_room(c.placed, game.sim.placed_objects.size());
  // The same for the parts of every object row: a row that comes to hold an object of more parts than it held
  // before (a row made again for a vehicle) takes that room in every capture of the ring at once.
  base::ensure_room(b.parts_room, game.sim.control_objects.size());
  for (uint64_t r = 0; r < game.sim.control_objects.size(); ++r) {
    const size_t parts = game.sim.control_objects[sim::ObjectRow(r)].mover.craft.parts.size();
    if (r >= b.parts_room.size()) b.parts_room.push_back(0);
    if (parts <= b.parts_room[r]) continue;
    b.parts_room[r] = parts;
    for (replica::Replica& c : b.captures) {
      if (r < c.objects.size()) base::ensure_room(c.objects[r].parts, parts);
    }
  }
  replica::capture_into(b.captures[capture], game.sim);
  b.memo.reset(b.captures[capture]);
  b.motions.clear();
  base::ensure_room(b.motions, game.sim.control_objects.size());
  for (const sim::ControlObject& o : game.sim.control_objects) {
    b.motions.emplace_back(o.mover.body.position, o.mover.body.velocity);
  }
  b.diffs_used = 0;
  b.shared.clear();
  base::ensure_room(b.sent, game.clients.size());
  base::ensure_room(b.shared, game.clients.size());
  for (size_t slot = 0; slot < game.clients.size(); ++slot) {
    if (game.clients[slot].free) continue;
    b.sent.emplace_back(slot, client_snapshot(game, slot, capture));
  }
  return b.sent;
}

size_t add_client(ServerGame& game, uint64_t player) {
  for (size_t i = 0; i < game.clients.size(); ++i) {
    if (game.clients[i].free) {
      game.clients[i] = ClientSlot{.player = player};
      return i;
    }
  }
  game.clients.push_back(ClientSlot{.player = player});
  return game.clients.size() - 1;
}

void remove_player(ServerGame& game, size_t slot_index) {
  if (slot_index >= game.clients.size() || game.clients[slot_index].free) return;
  ClientSlot& slot = game.clients[slot_index];
  slot.free = true;
  slot.baseline_count = 0;
  for (Baseline& b : slot.baselines) release_baseline(b, game.buffers);
  slot.future_inputs.clear();
  players::retire(game.sim, sim::PlayerRow(slot.player));
}

void unique_name(ServerGame& game, size_t slot_index, std::string_view requested) {
  const uint64_t row = game.clients.at(slot_index).player;
  std::string base = sanitize(requested, MAX_NAME_CHARS);
  if (base.empty()) base = "Player";
  std::string candidate = base;
  for (uint64_t n = 2; name_taken(game, row, candidate); ++n) candidate = base + std::to_string(n);
  if (row < game.sim.players.size()) game.sim.players[sim::PlayerRow(row)].name = std::move(candidate);
}

}  // namespace server
