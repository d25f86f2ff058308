// One client's snapshot: the difference of this step's capture against the baseline the client acknowledged
// (shared with every client holding the same baseline), completed with its own objects' exact state, the radio
// log and chat since the baseline and its counters, then cut to the byte budget. Every decision uses the exact
// encoded sizes, so the payload is encoded once, at the end, and never exceeds `packet_bytes` unless the client's
// own soldier's inputs alone do. The lists are views into the difference and the capture, kept in the slot.
#include "server/game.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdio>
#include <cstdlib>

#include "base/list_room.h"
#include "replica/encoding.h"
#include "replica/quantise.h"

namespace server {

namespace {

inline constexpr uint64_t EVENT_WINDOW_TICKS = 60;  // without a baseline, events and chat of this many ticks
inline constexpr int64_t FRAME_BYTES = 25;          // what the payload's frame may add to the size passes
inline constexpr float FAR_STEP = 0.05f;            // priority a far object gains per snapshot
inline constexpr float VIEW_MARGIN_M = 20.0f;

bool motion_only(const replica::ObjectChange& d) {
  return !d.template_name && !d.team && !d.seat && !d.serial && !d.hit_points && !d.vehicle && !d.hidden;
}

// The baseline the client acknowledged, searched from the oldest; empty when it names none of them. `capture`
// is the ring's capture that the baseline is, or that it patches.
replica::HeldBaseline find_baseline(const ClientSlot& slot, const SnapshotBuffers& b, std::optional<size_t>& capture) {
  capture.reset();
  if (!slot.ack) return {};
  const size_t ring = slot.baselines.size();
  for (size_t k = 0; k < slot.baseline_count; ++k) {
    const Baseline& entry = slot.baselines[(slot.baseline_next + ring - slot.baseline_count + k) % ring];
    if (entry.tick != *slot.ack) continue;
    if (entry.own) return {.replica = b.replicas[*entry.own].get()};
    const replica::Replica& shared = b.captures[*entry.capture];
    if (shared.tick != entry.tick) {
      std::fputs("a baseline's capture has left the ring\n", stderr);
      std::abort();
    }
    capture = entry.capture;
    return {.replica = &shared, .patch = entry.patch ? b.patches[*entry.patch].get() : nullptr, .lasting = true};
  }
  return {};
}

// Gives back the room of the baselines older than the client's acknowledgement: it only ever rises, so the client
// can never name them again. Held this way, a client's patches and Replicas are the few it may still name, and the
// one the next snapshot takes is one this client left a step or two ago, still warm, instead of the oldest of a
// ring of them.
void release_passed(ClientSlot& slot, SnapshotBuffers& b) {
  if (!slot.ack) return;
  const size_t ring = slot.baselines.size();
  while (slot.baseline_count > 0) {
    Baseline& oldest = slot.baselines[(slot.baseline_next + ring - slot.baseline_count) % ring];
    if (oldest.tick >= *slot.ack) break;
    release_baseline(oldest, b);
    --slot.baseline_count;
  }
}

replica::Diff& pool_diff(SnapshotBuffers& b) {
  if (b.diffs_used == b.diffs.size()) b.diffs.push_back(std::make_unique<replica::Diff>());
  return *b.diffs[b.diffs_used++];
}

// The difference against the baseline: one per capture in the ring (or none) for all the clients that hold it or
// a patch of it, with a patch's rows compared again in a difference of the client's own; one of its own for a
// client whose baseline is its own.
const replica::Diff& difference(SnapshotBuffers& b, const replica::Replica& current,
                                const replica::HeldBaseline& baseline, std::optional<size_t> capture) {
  std::optional<uint64_t> key;
  const bool shared = !baseline || capture;
  if (baseline) key = baseline.replica->tick;
  const replica::Diff* found = nullptr;
  if (shared) {
    for (const auto& [tick, index] : b.shared) {
      if (tick == key) found = b.diffs[index].get();
    }
  }
  if (!found) {
    const size_t index = b.diffs_used;
    replica::Diff& d = pool_diff(b);
    replica::diff_into(d, current, baseline.replica);
    if (shared) b.shared.emplace_back(key, index);
    found = &d;
  }
  if (!baseline.patch) return *found;
  replica::Diff& own = pool_diff(b);
  replica::patch_diff_into(own, *found, current, *baseline.patch, &b.memo);
  return own;
}

// The orientation goes row by row, as the quaternion of the object's item is packed; the object stores its
// rotation column by column.
void own_state(const sim::ControlObject& o, replica::OwnObjectState& s) {
  const sim::BodyState& body = o.mover.body;
  s.position = body.position;
  s.orientation = replica::rows_of(body.orientation);
  s.velocity = body.velocity;
  s.spin = body.spin;
  s.part_angles.clear();
  s.engines.clear();
  for (const sim::CraftPart& part : o.mover.craft.parts) {
    s.part_angles.push_back(sim::part_angles(part));
    if (const sim::EnginePart* engine = sim::engine_of(part)) s.engines.push_back(engine->state);
  }
}

// Events of the radio log after `since`, oldest first.
void events_after(const sim::Sim& sim, uint64_t since, std::vector<replica::SnapshotEvent>& out) {
  const auto& entries = sim.radio_log.entries;
  size_t first = entries.size();
  while (first > 0 && entries[first - 1].tick > since) --first;
  out.clear();
  for (size_t i = first; i < entries.size(); ++i) {
    const sim::RadioEntry& e = entries[i];
    replica::SnapshotEvent ev{.tick = e.tick, .player = static_cast<uint32_t>(e.player.value),
                              .team = static_cast<uint32_t>(std::max<int64_t>(0, static_cast<int64_t>(e.team))),
                              .arg = static_cast<uint8_t>(e.message.scope), .code = static_cast<uint8_t>(e.message.number),
                              .position = e.position};
    if (e.sender) ev.object = static_cast<uint32_t>(e.sender->value);
    if (e.target) ev.other = static_cast<uint32_t>(*e.target);
    out.push_back(ev);
  }
}

// The order of the shared room: highest priority first, row order among equal priorities (the floats' total
// order), as a heap's "less".
bool after(const Candidate& a, const Candidate& b) {
  const auto o = std::strong_order(a.priority, b.priority);
  return o < 0 || (o == 0 && a.order > b.order);
}

}  // namespace

void release_baseline(Baseline& baseline, SnapshotBuffers& b) {
  if (baseline.own) b.free_replicas.push_back(*baseline.own);
  if (baseline.patch) {
    b.patches[*baseline.patch]->clear();
    b.free_patches.push_back(*baseline.patch);
  }
  baseline.capture.reset();
  baseline.patch.reset();
  baseline.own.reset();
}

std::span<const uint8_t> client_snapshot(ServerGame& game, size_t slot_index, size_t capture) {
  ClientSlot& slot = game.clients[slot_index];
  SnapshotScratch& s = slot.scratch;
  SnapshotBuffers& buffers = game.buffers;
  const replica::Replica& current = buffers.captures[capture];
  const sim::Sim& sim = game.sim;
  std::optional<size_t> baseline_capture;
  const replica::HeldBaseline baseline = find_baseline(slot, buffers, baseline_capture);
  const replica::Diff& diff = difference(buffers, current, baseline, baseline_capture);
  replica::DeltaView delta{.tick = diff.tick, .base_tick = diff.base_tick, .conquest = diff.conquest,
                           .player_count = diff.player_count, .object_count = diff.object_count,
                           .inputs_step = slot.inputs_step, .events_until = diff.tick, .radio_seq = slot.radio_seq,
                           .chat_seq = slot.chat_seq, .ctf = diff.ctf, .placed = diff.placed,
                           .placed_gone = diff.placed_gone, .round = diff.round, .settings = diff.settings};
  // Room for every list at the size of the tables behind it, so that the lists below never grow in a steady game.
  const size_t objects = current.objects.size(), players = current.players.size();
  base::ensure_room(s.objects, objects + 2);
  for (auto* list : {&s.fresh, &s.changed}) base::ensure_room(*list, objects + 2);
  for (auto* list : {&s.deferred_objects, &s.placed_gone}) base::ensure_room(*list, std::max(objects, diff.placed_gone.size()));
  base::ensure_room(s.candidates, objects);
  base::ensure_room(s.by_row, objects);
  base::ensure_room(s.candidate_of_row, objects);
  base::ensure_room(s.candidate_inputs, players);
  for (auto* list : {&s.deferred_players, &s.player_rows}) base::ensure_room(*list, players);
  base::ensure_room(s.players_order, players);
  base::ensure_room(s.players, players);
  base::ensure_room(s.names, players);
  base::ensure_room(s.inputs, players);
  base::ensure_room(s.loose, players);
  base::ensure_room(s.placed, current.placed.size());
  base::ensure_room(s.chat, MAX_CHAT_LOG);
  const uint64_t t = current.tick;
  const uint64_t since = baseline ? baseline.replica->tick : (t > EVENT_WINDOW_TICKS ? t - EVENT_WINDOW_TICKS : 0);
  events_after(sim, since, s.events);
  const bool has_player = slot.player < sim.players.size();
  const int64_t side = has_player ? static_cast<int64_t>(sim.players[sim::PlayerRow(slot.player)].team) : -1;
  s.chat.clear();
  for (const ChatEntry& entry : game.chat_log) {
    if (entry.tick > since && (entry.team == 0 || static_cast<int64_t>(entry.team) == side)) {
      s.chat.push_back(replica::ChatView{.tick = entry.tick, .text = entry.text});
    }
  }

  // Own rows: the soldier and the vehicle it sits in.
  uint32_t own[2] = {};
  size_t owns = 0;
  if (has_player) {
    const sim::Player& p = sim.players[sim::PlayerRow(slot.player)];
    if (p.soldier && !p.vacated && sim.control_objects.contains(*p.soldier)) {
      own[owns++] = static_cast<uint32_t>(p.soldier->value);
      if (auto v = sim.control_objects[*p.soldier].in_vehicle) own[owns++] = static_cast<uint32_t>(v->value);
    }
  }
  if (s.own.size() < 2) s.own.resize(2);
  for (size_t k = 0; k < owns; ++k) {
    s.own[k].first = own[k];
    own_state(sim.control_objects[sim::ObjectRow(own[k])], s.own[k].second);
  }
  delta.own_objects = std::span<const replica::OwnEntry>(s.own.data(), owns);

  // Budget.
  const size_t base_objects = baseline ? baseline.replica->objects.size() : 0;
  const bool was_catching_up = baseline ? baseline.catching_up() : true;
  slot.priorities.resize(sim.control_objects.size(), 0.0f);
  const int64_t fixed = static_cast<int64_t>(replica::delta_size(delta));
  delta.placed = {};
  delta.placed_gone = {};
  int64_t room = static_cast<int64_t>(game.packet_bytes) - (static_cast<int64_t>(base_objects / 8) + fixed) - FRAME_BYTES;
  // The rows of players left out travel as a packed id set, which may take a hundred bytes with hundreds of
  // players. Room for the largest such set (every entry left out) is held back until the players are chosen, and
  // what the actual set does not need is handed back then: no choice made before can find the room gone.
  s.player_rows.clear();
  for (const auto& entry : diff.players) s.player_rows.push_back(entry.first);
  const int64_t empty_set = static_cast<int64_t>(replica::packed_size({}));
  const int64_t held_for_deferred = static_cast<int64_t>(replica::packed_size(s.player_rows)) - empty_set;
  room -= held_for_deferred;
  auto priority = [&](uint32_t row) -> float& {
    if (row >= slot.priorities.size()) slot.priorities.resize(row + 1, 0.0f);
    return slot.priorities[row];
  };
  auto weight = [&](uint32_t entry) -> size_t { return diff.object_sizes[entry]; };
  auto is_own = [&](uint32_t row) { return std::find(own, own + owns, row) != own + owns; };

  s.objects.clear();
  s.fresh.clear();
  s.changed.clear();
  s.deferred_objects.clear();
  s.deferred_players.clear();
  s.candidates.clear();
  s.candidate_inputs.clear();
  s.candidate_of_row.assign(current.objects.size(), -1);
  auto candidate = [&](uint32_t row) -> Candidate& {
    int32_t& index = s.candidate_of_row[row];
    if (index < 0) {
      index = static_cast<int32_t>(s.candidates.size());
      s.candidates.push_back(Candidate{.row = row});
    }
    return s.candidates[static_cast<size_t>(index)];
  };
  for (uint32_t entry = 0; entry < diff.objects.size(); ++entry) {
    const replica::ObjectChange& item = *diff.objects[entry];
    const size_t cost = weight(entry);
    if (item.row >= base_objects) {
      s.fresh.push_back(entry);
    } else if (is_own(item.row)) {
      if (static_cast<int64_t>(cost) <= room) {
        room -= static_cast<int64_t>(cost);
        priority(item.row) = 0;
        s.objects.push_back(&item);
      } else {
        s.deferred_objects.push_back(item.row);
      }
    } else if (motion_only(item)) {
      Candidate& c = candidate(item.row);
      c.cost += cost;
      c.object = &item;
    } else {
      s.changed.push_back(entry);
    }
  }
  s.inputs.clear();
  s.loose.clear();
  auto input_size = [&](const replica::InputsEntry* item) -> size_t {
    return diff.input_sizes[static_cast<size_t>(item - diff.inputs.data())];
  };
  for (const replica::InputsEntry& item : diff.inputs) {
    std::optional<sim::ObjectRow> soldier;
    if (item.first < sim.players.size()) soldier = sim.players[sim::PlayerRow(item.first)].soldier;
    if (soldier && is_own(static_cast<uint32_t>(soldier->value))) {
      room -= static_cast<int64_t>(input_size(&item));
      s.inputs.push_back(&item);
    } else if (soldier && soldier->value < base_objects) {
      Candidate& c = candidate(static_cast<uint32_t>(soldier->value));
      c.cost += input_size(&item);
      const auto link = static_cast<int32_t>(s.candidate_inputs.size());
      s.candidate_inputs.emplace_back(&item, -1);
      if (c.last_input >= 0) {
        s.candidate_inputs[static_cast<size_t>(c.last_input)].second = link;
      } else {
        c.first_input = link;
      }
      c.last_input = link;
    } else {
      s.loose.push_back(&item);
    }
  }

  int64_t allowance = was_catching_up ? room : std::min<int64_t>(room, static_cast<int64_t>(2 * game.packet_bytes / 3));
  auto fits = [&](size_t cost) { return static_cast<int64_t>(cost) <= std::min(allowance, room); };
  auto charge = [&](size_t cost) { room -= static_cast<int64_t>(cost); allowance -= static_cast<int64_t>(cost); };

  // Events and chat, whole ticks at a time.
  s.timed.clear();
  for (const auto& e : s.events) s.timed.emplace_back(e.tick, replica::event_size(e));
  for (const auto& c : s.chat) s.timed.emplace_back(c.tick, replica::chat_entry_size(c));
  std::sort(s.timed.begin(), s.timed.end());
  for (size_t i = 0; i < s.timed.size();) {
    size_t j = i, group = 0;
    while (j < s.timed.size() && s.timed[j].first == s.timed[i].first) group += s.timed[j++].second;
    if (!fits(group)) {
      delta.events_until = s.timed[i].first - 1;
      break;
    }
    charge(group);
    i = j;
  }
  std::erase_if(s.events, [&](const replica::SnapshotEvent& e) { return e.tick > delta.events_until; });
  std::erase_if(s.chat, [&](const replica::ChatView& c) { return c.tick > delta.events_until; });
  delta.events = s.events;
  delta.chat = s.chat;

  // Changed objects, starting at a place that moves on with every snapshot.
  if (!s.changed.empty()) {
    std::rotate(s.changed.begin(), s.changed.begin() + static_cast<ptrdiff_t>(t % s.changed.size()), s.changed.end());
  }
  for (uint32_t entry : s.changed) {
    const replica::ObjectChange* item = diff.objects[entry];
    const size_t cost = weight(entry);
    if (fits(cost)) {
      charge(cost);
      priority(item->row) = 0;
      s.objects.push_back(item);
    } else {
      s.deferred_objects.push_back(item->row);
    }
  }
  bool incomplete = false;
  std::optional<uint32_t> last_new;
  for (uint32_t entry : s.fresh) {
    const replica::ObjectChange* item = diff.objects[entry];
    const size_t cost = weight(entry);
    if (!fits(cost)) {
      incomplete = true;
      break;
    }
    charge(cost);
    priority(item->row) = 0;
    last_new = item->row;
    s.objects.push_back(item);
  }
  if (incomplete) {
    delta.object_count = std::min<uint32_t>(delta.object_count, last_new ? *last_new + 1 : static_cast<uint32_t>(base_objects));
  }
  s.players_order.clear();
  for (const replica::PlayerEntry& entry : diff.players) s.players_order.push_back(&entry);
  if (!s.players_order.empty()) {
    std::rotate(s.players_order.begin(),
                s.players_order.begin() + static_cast<ptrdiff_t>(t % s.players_order.size()), s.players_order.end());
  }
  s.players.clear();
  for (const replica::PlayerEntry* entry : s.players_order) {
    const size_t cost = replica::player_entry_size(*entry);
    const bool beyond = entry->second.soldier && *entry->second.soldier >= delta.object_count;
    if (beyond || !fits(cost)) {
      s.deferred_players.push_back(entry->first);
      incomplete = true;
      continue;
    }
    charge(cost);
    s.players.push_back(entry);
  }
  std::sort(s.players.begin(), s.players.end(), [](auto* a, auto* b) { return a->first < b->first; });
  std::sort(s.deferred_players.begin(), s.deferred_players.end());
  room += held_for_deferred - (static_cast<int64_t>(replica::packed_size(s.deferred_players)) - empty_set);
  s.names.clear();
  for (const replica::NameEntry& entry : diff.names) {
    const size_t cost = replica::name_entry_size(entry);
    if (fits(cost)) { charge(cost); s.names.push_back(&entry); } else { incomplete = true; }
  }
  s.placed.clear();
  for (const replica::ReplicaPlaced* entry : diff.placed) {
    const size_t cost = replica::placed_size(*entry);
    if (fits(cost)) { charge(cost); s.placed.push_back(entry); } else { incomplete = true; }
  }
  s.placed_gone.clear();
  for (uint32_t row : diff.placed_gone) {
    const size_t cost = replica::placed_gone_size(row);
    if (fits(cost)) { charge(cost); s.placed_gone.push_back(row); }
  }
  delta.catching_up = incomplete && was_catching_up;
  for (const replica::InputsEntry* item : s.loose) {
    std::optional<sim::ObjectRow> soldier;
    if (item->first < sim.players.size()) soldier = sim.players[sim::PlayerRow(item->first)].soldier;
    if (soldier && soldier->value >= delta.object_count) continue;
    const size_t cost = input_size(item);
    if (fits(cost)) { charge(cost); s.inputs.push_back(item); }
  }

  // Priorities of the candidates for the shared room, in row order: read off the table of rows rather than
  // sorted (a row has one candidate at most).
  s.by_row.clear();
  for (const int32_t index : s.candidate_of_row) {
    if (index >= 0) s.by_row.push_back(s.candidates[static_cast<size_t>(index)]);
  }
  std::swap(s.candidates, s.by_row);
  std::vector<Candidate>& pool = s.candidates;
  if (owns == 0) {
    for (const Candidate& c : pool) priority(c.row) += 1.0f;
  } else {
    const sim::ControlObject& eye = sim.control_objects[sim::ObjectRow(own[owns - 1])];
    const sim::BodyState& eye_body = eye.mover.body;
    const replica::Vec3 dir{eye_body.orientation[6], eye_body.orientation[7], eye_body.orientation[8]};
    const float reach = game.view_distance_m + VIEW_MARGIN_M;
    std::erase_if(pool, [&](const Candidate& c) {
      const auto& [at, v] = buffers.motions[c.row];
      const float dx = at.x - eye_body.position.x, dy = at.y - eye_body.position.y, dz = at.z - eye_body.position.z;
      const float d2 = dx * dx + dy * dy + dz * dz;
      const float d = std::sqrt(d2);
      float& p = priority(c.row);
      if (d > reach) {
        p += FAR_STEP;
      } else {
        const float v2 = v.x * v.x + v.y * v.y + v.z * v.z;
        const float ahead = (dx * dir.x + dy * dir.y + dz * dir.z) / std::max(d, 0.001f);
        p += std::min(1.0f, v2 / 1600.0f) + ((1.0f - d / reach) + (ahead >= 0.5f ? 1.0f : 0.0f));
      }
      if (p < 1.0f && d2 > reach * reach) {
        if (c.object) s.deferred_objects.push_back(c.row);
        return true;
      }
      return false;
    });
  }

  // The shared room, highest priority first. When everything fits, the order cannot matter; otherwise the
  // candidates come off a heap only until the room left is below the cheapest of them, and the rest are left out.
  auto take = [&](const Candidate& c) {
    room -= static_cast<int64_t>(c.cost);
    priority(c.row) = 0;
    if (c.object) s.objects.push_back(c.object);
    for (int32_t k = c.first_input; k >= 0; k = s.candidate_inputs[static_cast<size_t>(k)].second) {
      s.inputs.push_back(s.candidate_inputs[static_cast<size_t>(k)].first);
    }
  };
  size_t total = 0, cheapest = SIZE_MAX;
  for (size_t k = 0; k < pool.size(); ++k) {
    pool[k].priority = slot.priorities[pool[k].row];
    pool[k].order = static_cast<uint32_t>(k);
    total += pool[k].cost;
    cheapest = std::min(cheapest, pool[k].cost);
  }
  if (static_cast<int64_t>(total) <= room) {
    for (const Candidate& c : pool) take(c);
  } else {
    std::make_heap(pool.begin(), pool.end(), after);
    for (auto end = pool.end(); end != pool.begin(); --end) {
      if (room < static_cast<int64_t>(cheapest)) {
        for (auto it = pool.begin(); it != end; ++it) {
          if (it->object) s.deferred_objects.push_back(it->row);
        }
        break;
      }
      std::pop_heap(pool.begin(), end, after);
      const Candidate& c = *(end - 1);
      if (static_cast<int64_t>(c.cost) <= room) {
        take(c);
      } else if (c.object) {
        s.deferred_objects.push_back(c.row);
      }
    }
  }
  std::sort(s.objects.begin(), s.objects.end(), [](auto* a, auto* b) { return a->row < b->row; });
  std::sort(s.inputs.begin(), s.inputs.end(), [](auto* a, auto* b) { return a->first < b->first; });
  std::sort(s.deferred_objects.begin(), s.deferred_objects.end());

  delta.objects = s.objects;
  delta.players = s.players;
  delta.names = s.names;
  delta.inputs = s.inputs;
  delta.deferred_objects = s.deferred_objects;
  delta.deferred_players = s.deferred_players;
  delta.placed = s.placed;
  delta.placed_gone = s.placed_gone;

  // The client's next baseline: the capture itself when the snapshot carries the whole difference; the capture
  // with the rows it left out when it left out only rows; else its own.
  if (slot.baselines.size() < MAX_BASELINES + 1) slot.baselines.resize(MAX_BASELINES + 1);
  Baseline& next = slot.baselines[slot.baseline_next];
  const bool whole = s.objects.size() == diff.objects.size() && s.players.size() == diff.players.size() &&
                     s.names.size() == diff.names.size() && s.inputs.size() == diff.inputs.size() &&
                     s.placed.size() == diff.placed.size() && s.placed_gone.size() == diff.placed_gone.size() &&
                     delta.object_count == diff.object_count && s.deferred_objects.empty() &&
                     s.deferred_players.empty() && !delta.catching_up;
  const bool rows_only = delta.object_count == diff.object_count && s.placed.size() == diff.placed.size() &&
                         s.placed_gone.size() == diff.placed_gone.size();
  // The oldest baseline, no longer held, and those the client has passed.
  release_passed(slot, buffers);
  release_baseline(next, buffers);
  next.tick = t;
  if (whole) {
    next.capture = capture;
  } else if (rows_only) {
    if (buffers.free_patches.empty()) {
      buffers.free_patches.push_back(buffers.patches.size());
      buffers.patches.push_back(std::make_unique<replica::Patch>());
    }
    next.capture = capture;
    next.patch = buffers.free_patches.back();
    buffers.free_patches.pop_back();
    replica::Patch& patch = *buffers.patches[*next.patch];
    patch.prepare(current);
    replica::patch_from(patch, diff, delta, baseline);
  } else {
    if (buffers.free_replicas.empty()) {
      buffers.free_replicas.push_back(buffers.replicas.size());
      buffers.replicas.push_back(std::make_unique<replica::Replica>());
    }
    next.own = buffers.free_replicas.back();
    buffers.free_replicas.pop_back();
    replica::Replica& held = *buffers.replicas[*next.own];
    size_t parts = 0;
    for (const replica::ReplicaObject& o : current.objects) parts = std::max(parts, o.parts.size());
    replica::reserve_rows(held, objects, players, current.placed.size(), parts);
    if (baseline.patch) {
      replica::materialize(held, *baseline.replica, *baseline.patch);
      replica::apply_onto(held, delta);
    } else {
      replica::apply_into(held, baseline.replica, delta);
    }
  }
  slot.baseline_next = (slot.baseline_next + 1) % slot.baselines.size();
  slot.baseline_count = std::min(slot.baseline_count + 1, MAX_BASELINES);

  s.datagram.resize(1);
  s.datagram[0] = static_cast<uint8_t>(PacketType::Snapshot);
  if (!replica::encode_into(delta, s.datagram, 1)) {
    std::fputs("a delta encodes\n", stderr);
    std::abort();
  }
  return std::span<const uint8_t>(s.datagram).subspan(1);
}

}  // namespace server
