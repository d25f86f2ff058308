// Sending and hearing radio messages. The log is in tick order, so a listener's walk from the newest entry stops
// at the first entry older than its window and never reads further back.
#include "game/radio/radio_log.h"

#include <cmath>
#include <compare>

namespace radio {
namespace {

constexpr size_t HEARD_NAME_ROOM = 32;  // more than the catalogue's longest name ("LOCAL_GO_FOR_ENEMY_FLAG")

// Stays squared so no root is taken; any radius compared with it must be squared too, as 2500
// stands for 50 m.
float distance2(sim::Vec3 a, sim::Vec3 b) {
  const sim::Vec3 d = a - b;
  return base::dot(d, d);
}

// The player's soldier when he has one and is in play.
std::optional<sim::ObjectRow> speaking_soldier(const sim::Sim& sim, sim::PlayerRow player) {
  // Indexes the row directly, so callers check that the player exists first.
  const sim::Player& p = sim.players[player];
  if (!p.soldier || !p.in_play) return std::nullopt;
  return p.soldier;
}

// Appending at the current tick keeps the log in tick order, which both heard_since walks rely on.
// Team and position are copied in, so a speaker who later moves or changes side does not alter who
// hears the entry.
bool log_entry(sim::Sim& sim, sim::PlayerRow player, RadioMessage message, std::optional<uint64_t> target) {
  const std::optional<sim::ObjectRow> soldier = speaking_soldier(sim, player);
  if (!soldier) return false;
  sim.radio_log.entries.push_back(sim::RadioEntry{.sender = soldier,
                                                  .target = target,
                                                  .message = std::move(message),
                                                  .tick = sim.tick,
                                                  .player = player,
                                                  .team = sim.players[player].team,
                                                  .position = sim.control_objects[*soldier].mover.body.position});
  return true;
}

}  // namespace

// Every failed lookup along player, soldier and vehicle falls back to OnFoot, so this result does
// not prove that the player exists.
VehicleClass vehicle_class(const sim::Sim& sim, sim::PlayerRow player) {
  if (!sim.players.contains(player)) return VehicleClass::OnFoot;
  const std::optional<sim::ObjectRow> soldier = sim.players[player].soldier;
  if (!soldier || !sim.control_objects.contains(*soldier)) return VehicleClass::OnFoot;
  const std::optional<sim::ObjectRow> vehicle = sim.control_objects[*soldier].in_vehicle;
  if (!vehicle || !sim.control_objects.contains(*vehicle)) return VehicleClass::OnFoot;
  bool wing = false;
  bool floating = false;
  // All parts are scanned before deciding, so the part order does not matter: a craft with both a
  // wing and a float is Winged, and menu 6 item 7 gives it BAIL_OUT, not ABANDON_SHIP.
  for (const sim::CraftPart& part : sim.control_objects[*vehicle].mover.craft.parts) {
    wing = wing || part.kind == sim::CraftPartKind::Wing;
    floating = floating || part.kind == sim::CraftPartKind::FloatingBundle;
  }
  if (wing) return VehicleClass::Winged;
  if (floating) return VehicleClass::Floating;
  return VehicleClass::Vehicle;
}

bool send(sim::Sim& sim, sim::PlayerRow player, uint32_t menu, uint32_t item) {
  const auto said = message_name(menu, item, vehicle_class(sim, player));
  if (!said) return false;
  // Menu 4 item 2 arrives as point 1, while item 4 carries no point; the 0 passed then is only a
  // filler that send_order replaces with the nearest point.
  if (const Order* order = std::get_if<Order>(&*said)) {
    return send_order(sim, player, order->point.has_value(), order->point.value_or(0));
  }
  // Needed because vehicle_class accepts an unknown player as OnFoot, while log_entry indexes the
  // row.
  if (!sim.players.contains(player)) return false;
  return log_entry(sim, player, std::get<RadioMessage>(*said), std::nullopt);
}

bool closer_control_point(const sim::ConquestState& conquest, sim::Vec3 speaker, uint64_t a, uint64_t b) {
  const float da = distance2(conquest.control_points.at(a).position, speaker);
  const float db = distance2(conquest.control_points.at(b).position, speaker);
  // The total order gives a definite answer even for NaN, and equal distances yield false.
  return std::strong_order(da, db) < 0;
}

bool send_order(sim::Sim& sim, sim::PlayerRow player, bool explicit_point, uint64_t point) {
  if (!sim.players.contains(player) || !sim.conquest) return false;
  const sim::ConquestState& conquest = *sim.conquest;
  const sim::Player& p = sim.players[player];
  if (!explicit_point) {
    if (!p.soldier || conquest.control_points.empty()) return false;
    const sim::Vec3 at = sim.control_objects[*p.soldier].mover.body.position;
    point = 0;
    // Starts from point 0 and moves only to a strictly nearer one, so equally near points resolve
    // to the lowest index.
    for (uint64_t i = 1; i < conquest.control_points.size(); ++i) {
      if (closer_control_point(conquest, at, i, point)) point = i;
    }
  }
  // The menu does not know how many points the level has: item 6 names point 5, which a level with
  // three points refuses here.
  if (point >= conquest.control_points.size()) return false;
  // Any owner other than the speaker's side, including none, makes the order ATTACK.
  const bool own = conquest.control_points[static_cast<size_t>(point)].owner == p.team;
  // Dereferenced below without a check, which holds only while the catalogue keeps team names at
  // both numbers.
  auto message = catalogue(RadioScope::Team, own ? DEFEND : ATTACK);
  return log_entry(sim, player, *message, point);
}

std::vector<HeardMessage> heard_since(const sim::Sim& sim, uint64_t since, float radius2, const Listener& listener) {
  std::vector<HeardMessage> heard;
  const auto& log = sim.radio_log.entries;
  for (auto it = log.rbegin(); it != log.rend(); ++it) {
    const sim::RadioEntry& e = *it;
    // An entry made exactly at `since` is still heard.
    if (e.tick < since) break;
    if (e.player == listener.player) continue;
    // Local voice carries to both sides and is measured from where the speaker stood when he
    // spoke, not from where he is now.
    const bool hears = e.message.scope == RadioScope::Local ? distance2(e.position, listener.position) <= radius2
                                                             : e.team == listener.team;
    if (!hears) continue;
    heard.push_back(HeardMessage{.target = e.target,
                                 .message = e.message,
                                 .player = e.player,
                                 .team = e.team,
                                 .position = e.position,
                                 .age_s = static_cast<double>(sim.tick - e.tick) * sim.dt});
  }
  return heard;
}

void heard_room(std::vector<HeardMessage>& room, size_t n) {
  // Reserving first spares the loop repeated regrowth of the vector; messages already in the room
  // are left as they are.
  room.reserve(n);
  while (room.size() < n) room.emplace_back().message.name.reserve(HEARD_NAME_ROOM);
}

// Applies the same hearing rules as the overload above, so the two must change together. Only the
// first `count` messages are current: if two are heard in a room of five, the last three still
// hold older calls' data.
size_t heard_since(const sim::Sim& sim, uint64_t since, float radius2, const Listener& listener,
                   std::vector<HeardMessage>& room) {
  size_t count = 0;
  const auto& log = sim.radio_log.entries;
  for (auto it = log.rbegin(); it != log.rend(); ++it) {
    const sim::RadioEntry& e = *it;
    if (e.tick < since) break;
    if (e.player == listener.player) continue;
    const bool hears = e.message.scope == RadioScope::Local ? distance2(e.position, listener.position) <= radius2
                                                             : e.team == listener.team;
    if (!hears) continue;
    if (count == room.size()) {
      // A new entry has room for any catalogue name at once, so that the entry takes every name it later holds
      // without growing.
      room.emplace_back().message.name.reserve(HEARD_NAME_ROOM);
    }
    // Taken after any growth, since emplace_back may move the messages and leave an earlier
    // reference dangling.
    HeardMessage& h = room[count++];
    // A reused slot still holds an old message, so every field must be overwritten, an empty
    // target included.
    h.target = e.target;
    // Copies the text into the storage the slot already has, so a name that fits allocates
    // nothing.
    h.message.name.assign(e.message.name);
    h.message.number = e.message.number;
    h.message.scope = e.message.scope;
    h.player = e.player;
    h.team = e.team;
    h.position = e.position;
    h.age_s = static_cast<double>(sim.tick - e.tick) * sim.dt;
  }
  return count;
}

}  // namespace radio
