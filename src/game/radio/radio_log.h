// The Sim's radio log: a player's message or order logged with his soldier's team and position of the moment,
// and what a listener hears of it since a tick: local messages within a radius, team messages from his own team,
// never his own, newest first.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "game/radio/messages.h"
#include "sim/sim.h"

namespace radio {

// True when a message was logged.
bool send(sim::Sim& sim, sim::PlayerRow player, uint32_t menu, uint32_t item);
// An ATTACK or DEFEND order about control point `point` (`explicit_point` clear: the one nearest the soldier).
bool send_order(sim::Sim& sim, sim::PlayerRow player, bool explicit_point, uint64_t point);

// What the speaker sits in, from the parts of his vehicle (a wing wins over a float).
VehicleClass vehicle_class(const sim::Sim& sim, sim::PlayerRow player);

// Whether control point `a` lies strictly nearer to `speaker` than `b` (squared 3-D distances, total order).
bool closer_control_point(const sim::ConquestState& conquest, sim::Vec3 speaker, uint64_t a, uint64_t b);

struct Listener {
  sim::PlayerRow player;
  sim::Side team = sim::Side::None;
  sim::Vec3 position{};
};

struct HeardMessage {
  std::optional<uint64_t> target;
  RadioMessage message;
  sim::PlayerRow player;
  sim::Side team = sim::Side::None;
  sim::Vec3 position{};
  double age_s = 0;  // (tick now - the entry's tick) × tick length
};

// The entries from tick `since` on, newest first, that the listener hears.
std::vector<HeardMessage> heard_since(const sim::Sim& sim, uint64_t since, float radius2, const Listener& listener);
// The same written into `room` from its start: the count heard. The room grows when needed and never shrinks, so
// its messages keep the texts' storage and a warm room takes no allocation.
size_t heard_since(const sim::Sim& sim, uint64_t since, float radius2, const Listener& listener,
                   std::vector<HeardMessage>& room);
// Makes `room` hold at least n messages, each with room for any catalogue name, so that a listener who first hears
// many messages at once minutes into the round allocates nothing for them.
void heard_room(std::vector<HeardMessage>& room, size_t n);

// The bots' window: 20 s back, local messages within 50 m.
inline constexpr double RECENT_S = 20.0;
inline constexpr float NEARBY_RADIUS2 = 2500.0f;

}  // namespace radio
