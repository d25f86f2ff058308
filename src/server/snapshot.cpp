// One client's snapshot: the difference of this step's capture against the baseline the client acknowledged,
// completed with its own objects' exact state, the radio log and chat since the baseline and its counters, then cut
// to the byte budget. Every decision uses the exact encoded sizes, so the payload is encoded once, at the end, and
// never exceeds `packet_bytes` unless the client's own soldier's inputs alone do.
#include "server/game.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "sim/replica/delta.h"
#include "sim/replica/encoding.h"

namespace server {

namespace {

inline constexpr uint64_t EVENT_WINDOW_TICKS = 60;  // without a baseline, events and chat of this many ticks
inline constexpr int64_t FRAME_BYTES = 25;          // what the payload's frame may add to the size passes
inline constexpr float FAR_STEP = 0.05f;            // priority a far object gains per snapshot
inline constexpr float VIEW_MARGIN_M = 20.0f;

struct Candidate {
  uint32_t row = 0;
  std::optional<replica::ObjectDelta> object;
  std::vector<std::pair<uint32_t, std::optional<replica::ReplicaInputs>>> inputs;
  size_t cost = 0;
};

bool motion_only(const replica::ObjectDelta& d) {
  return !d.template_name && !d.team && !d.seat && !d.serial && !d.hit_points && !d.vehicle && !d.hidden;
}

size_t input_cost(const std::pair<uint32_t, std::optional<replica::ReplicaInputs>>& item) {
  return replica::inputs_list_size({item}) - replica::inputs_list_size({});
}

size_t name_cost(const std::pair<uint32_t, std::string>& item) {
  return replica::names_list_size({item}) - replica::names_list_size({});
}

size_t chat_cost(const replica::ChatLine& line) {
  return replica::chat_list_size({line}) - replica::chat_list_size({});
}

const replica::Replica* find_baseline(const ClientSlot& slot) {
  if (!slot.ack) return nullptr;
  for (const replica::Replica& b : slot.baselines) {
    if (b.tick == *slot.ack) return &b;
  }
  return nullptr;
}

replica::OwnObjectState own_state(const sim::ControlObject& o) {
  const sim::BodyState& body = o.mover.body;
  replica::OwnObjectState s{.position = body.position, .orientation = body.orientation, .velocity = body.velocity,
                            .spin = body.spin};
  s.part_angles.reserve(o.mover.craft.parts.size());
  for (const sim::CraftPart& part : o.mover.craft.parts) {
    s.part_angles.push_back(sim::part_angles(part));
    if (const sim::EnginePart* engine = sim::engine_of(part)) s.engines.push_back(engine->state);
  }
  return s;
}

// Events of the radio log after `since`, oldest first.
std::vector<replica::SnapshotEvent> events_after(const sim::Sim& sim, uint64_t since) {
  const auto& entries = sim.radio_log.entries;
  size_t first = entries.size();
  while (first > 0 && entries[first - 1].tick > since) --first;
  std::vector<replica::SnapshotEvent> out;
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
  return out;
}

}  // namespace

std::vector<uint8_t> client_snapshot(ServerGame& game, size_t slot_index, const replica::Replica& current) {
  ClientSlot& slot = game.clients[slot_index];
  const sim::Sim& sim = game.sim;
  const replica::Replica* baseline = find_baseline(slot);
  replica::ReplicaDelta delta = replica::diff(current, baseline);
  delta.inputs_step = slot.inputs_step;
  const uint64_t t = current.tick;
  const uint64_t since = baseline ? baseline->tick : (t > EVENT_WINDOW_TICKS ? t - EVENT_WINDOW_TICKS : 0);
  std::vector<replica::SnapshotEvent> events = events_after(sim, since);
  delta.radio_seq = slot.radio_seq;
  const bool has_player = slot.player < sim.players.size();
  const int64_t side = has_player ? static_cast<int64_t>(sim.players[sim::PlayerRow(slot.player)].team) : -1;
  std::vector<replica::ChatLine> chat;
  for (const ChatEntry& entry : game.chat_log) {
    if (entry.tick > since && (entry.team == 0 || static_cast<int64_t>(entry.team) == side)) {
      chat.push_back(replica::ChatLine{.tick = entry.tick, .text = entry.text});
    }
  }
  delta.chat_seq = slot.chat_seq;

  // Own rows: the soldier and the vehicle it sits in.
  std::vector<uint32_t> own;
  if (has_player) {
    const sim::Player& p = sim.players[sim::PlayerRow(slot.player)];
    if (p.soldier && !p.vacated && sim.control_objects.contains(*p.soldier)) {
      own.push_back(static_cast<uint32_t>(p.soldier->value));
      if (auto v = sim.control_objects[*p.soldier].in_vehicle) own.push_back(static_cast<uint32_t>(v->value));
    }
  }
  for (uint32_t row : own) delta.own_objects.emplace_back(row, own_state(sim.control_objects[sim::ObjectRow(row)]));

  // Budget.
  const size_t base_objects = baseline ? baseline->objects.size() : 0;
  const bool was_catching_up = baseline ? baseline->catching_up : true;
  slot.priorities.resize(sim.control_objects.size(), 0.0f);
  auto objects = std::move(delta.objects);
  auto players = std::move(delta.players);
  auto names = std::move(delta.names);
  auto inputs = std::move(delta.inputs);
  auto placed = std::move(delta.placed);
  auto placed_gone = std::move(delta.placed_gone);
  delta.objects.clear(); delta.players.clear(); delta.names.clear(); delta.inputs.clear();
  delta.placed = placed;
  delta.placed_gone = placed_gone;
  const int64_t fixed = static_cast<int64_t>(replica::delta_size(delta));
  delta.placed.clear(); delta.placed_gone.clear();
  int64_t room = static_cast<int64_t>(game.packet_bytes) - (static_cast<int64_t>(base_objects / 8) + fixed) - FRAME_BYTES;
  auto priority = [&](uint32_t row) -> float& {
    if (row >= slot.priorities.size()) slot.priorities.resize(row + 1, 0.0f);
    return slot.priorities[row];
  };
  auto is_own = [&](uint32_t row) { return std::find(own.begin(), own.end(), row) != own.end(); };

  std::vector<replica::ObjectDelta> fresh, changed;
  std::map<uint32_t, Candidate> candidates;
  for (auto& item : objects) {
    const size_t cost = replica::item_size(item);
    if (item.row >= base_objects) {
      fresh.push_back(std::move(item));
    } else if (is_own(item.row)) {
      if (static_cast<int64_t>(cost) <= room) {
        room -= static_cast<int64_t>(cost);
        priority(item.row) = 0;
        delta.objects.push_back(std::move(item));
      } else {
        delta.deferred_objects.push_back(item.row);
      }
    } else if (motion_only(item)) {
      Candidate& c = candidates[item.row];
      c.row = item.row;
      c.cost += cost;
      c.object = std::move(item);
    } else {
      changed.push_back(std::move(item));
    }
  }
  std::vector<std::pair<uint32_t, std::optional<replica::ReplicaInputs>>> loose;
  for (auto& item : inputs) {
    std::optional<sim::ObjectRow> soldier;
    if (item.first < sim.players.size()) soldier = sim.players[sim::PlayerRow(item.first)].soldier;
    if (soldier && is_own(static_cast<uint32_t>(soldier->value))) {
      room -= static_cast<int64_t>(input_cost(item));
      delta.inputs.push_back(std::move(item));
    } else if (soldier && soldier->value < base_objects) {
      Candidate& c = candidates[static_cast<uint32_t>(soldier->value)];
      c.row = static_cast<uint32_t>(soldier->value);
      c.cost += input_cost(item);
      c.inputs.push_back(std::move(item));
    } else {
      loose.push_back(std::move(item));
    }
  }

  int64_t allowance = was_catching_up ? room : std::min<int64_t>(room, static_cast<int64_t>(2 * game.packet_bytes / 3));
  auto fits = [&](size_t cost) { return static_cast<int64_t>(cost) <= std::min(allowance, room); };
  auto charge = [&](size_t cost) { room -= static_cast<int64_t>(cost); allowance -= static_cast<int64_t>(cost); };

  // Events and chat, whole ticks at a time.
  std::vector<std::pair<uint64_t, size_t>> timed;
  for (const auto& e : events) timed.emplace_back(e.tick, replica::event_size(e));
  for (const auto& c : chat) timed.emplace_back(c.tick, chat_cost(c));
  std::sort(timed.begin(), timed.end());
  delta.events_until = t;
  for (size_t i = 0; i < timed.size();) {
    size_t j = i, group = 0;
    while (j < timed.size() && timed[j].first == timed[i].first) group += timed[j++].second;
    if (!fits(group)) {
      delta.events_until = timed[i].first - 1;
      break;
    }
    charge(group);
    i = j;
  }
  for (auto& e : events) if (e.tick <= delta.events_until) delta.events.push_back(std::move(e));
  for (auto& c : chat) if (c.tick <= delta.events_until) delta.chat.push_back(std::move(c));

  // Changed objects, starting at a place that moves on with every snapshot.
  if (!changed.empty()) std::rotate(changed.begin(), changed.begin() + static_cast<ptrdiff_t>(t % changed.size()), changed.end());
  for (auto& item : changed) {
    const size_t cost = replica::item_size(item);
    if (fits(cost)) {
      charge(cost);
      priority(item.row) = 0;
      delta.objects.push_back(std::move(item));
    } else {
      delta.deferred_objects.push_back(item.row);
    }
  }
  bool incomplete = false;
  std::optional<uint32_t> last_new;
  for (auto& item : fresh) {
    const size_t cost = replica::item_size(item);
    if (!fits(cost)) {
      incomplete = true;
      break;
    }
    charge(cost);
    priority(item.row) = 0;
    last_new = item.row;
    delta.objects.push_back(std::move(item));
  }
  if (incomplete) {
    delta.object_count = std::min<uint32_t>(delta.object_count, last_new ? *last_new + 1 : static_cast<uint32_t>(base_objects));
  }
  if (!players.empty()) std::rotate(players.begin(), players.begin() + static_cast<ptrdiff_t>(t % players.size()), players.end());
  for (auto& entry : players) {
    const size_t cost = replica::player_entry_size(entry);
    const bool beyond = entry.second.soldier && *entry.second.soldier >= delta.object_count;
    if (beyond || !fits(cost)) {
      delta.deferred_players.push_back(entry.first);
      incomplete = true;
      continue;
    }
    charge(cost);
    delta.players.push_back(std::move(entry));
  }
  std::sort(delta.players.begin(), delta.players.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::sort(delta.deferred_players.begin(), delta.deferred_players.end());
  for (auto& entry : names) {
    const size_t cost = name_cost(entry);
    if (fits(cost)) { charge(cost); delta.names.push_back(std::move(entry)); } else { incomplete = true; }
  }
  for (auto& entry : placed) {
    const size_t cost = replica::placed_size(entry);
    if (fits(cost)) { charge(cost); delta.placed.push_back(std::move(entry)); } else { incomplete = true; }
  }
  for (uint32_t row : placed_gone) {
    const size_t cost = replica::placed_gone_size(row);
    if (fits(cost)) { charge(cost); delta.placed_gone.push_back(row); }
  }
  delta.catching_up = incomplete && was_catching_up;
  for (auto& item : loose) {
    std::optional<sim::ObjectRow> soldier;
    if (item.first < sim.players.size()) soldier = sim.players[sim::PlayerRow(item.first)].soldier;
    if (soldier && soldier->value >= delta.object_count) continue;
    const size_t cost = input_cost(item);
    if (fits(cost)) { charge(cost); delta.inputs.push_back(std::move(item)); }
  }

  // Priorities of the candidates for the shared room.
  std::vector<Candidate> pool;
  for (auto& [row, c] : candidates) pool.push_back(std::move(c));
  if (own.empty()) {
    for (const Candidate& c : pool) priority(c.row) += 1.0f;
  } else {
    const sim::ControlObject& eye = sim.control_objects[sim::ObjectRow(own.back())];
    const sim::BodyState& eye_body = eye.mover.body;
    const replica::Vec3 dir{eye_body.orientation[6], eye_body.orientation[7], eye_body.orientation[8]};
    const float reach = game.view_distance_m + VIEW_MARGIN_M;
    std::vector<Candidate> kept;
    for (Candidate& c : pool) {
      const sim::ControlObject& o = sim.control_objects[sim::ObjectRow(c.row)];
      const sim::Vec3 at = o.mover.body.position;
      const float dx = at.x - eye_body.position.x, dy = at.y - eye_body.position.y, dz = at.z - eye_body.position.z;
      const float d2 = dx * dx + dy * dy + dz * dz;
      const float d = std::sqrt(d2);
      float& p = priority(c.row);
      if (d > reach) {
        p += FAR_STEP;
      } else {
        const sim::Vec3 v = o.mover.body.velocity;
        const float v2 = v.x * v.x + v.y * v.y + v.z * v.z;
        const float ahead = (dx * dir.x + dy * dir.y + dz * dir.z) / std::max(d, 0.001f);
        p += std::min(1.0f, v2 / 1600.0f) + ((1.0f - d / reach) + (ahead >= 0.5f ? 1.0f : 0.0f));
      }
      if (p < 1.0f && d2 > reach * reach) {
        if (c.object) delta.deferred_objects.push_back(c.row);
        continue;
      }
      kept.push_back(std::move(c));
    }
    pool = std::move(kept);
  }
  std::stable_sort(pool.begin(), pool.end(), [&](const Candidate& a, const Candidate& b) {
    return std::strong_order(slot.priorities[b.row], slot.priorities[a.row]) < 0;
  });
  for (Candidate& c : pool) {
    if (static_cast<int64_t>(c.cost) <= room) {
      room -= static_cast<int64_t>(c.cost);
      priority(c.row) = 0;
      if (c.object) delta.objects.push_back(std::move(*c.object));
      for (auto& in : c.inputs) delta.inputs.push_back(std::move(in));
    } else if (c.object) {
      delta.deferred_objects.push_back(c.row);
    }
  }
  std::sort(delta.objects.begin(), delta.objects.end(), [](auto& a, auto& b) { return a.row < b.row; });
  std::sort(delta.inputs.begin(), delta.inputs.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::sort(delta.deferred_objects.begin(), delta.deferred_objects.end());

  slot.baselines.push_back(replica::apply(baseline, delta));
  if (slot.baselines.size() > MAX_BASELINES) slot.baselines.pop_front();
  auto payload = replica::encode(delta);
  if (!payload) {
    std::fputs("a delta encodes\n", stderr);
    std::abort();
  }
  return std::move(*payload);
}

}  // namespace server
