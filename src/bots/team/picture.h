// The side's picture of where it has been hurt: attacks on members and radio-reported vehicles add threat to the
// flags near them (once per event id and second), team-mates who vanished between two close passes count as
// deaths, and the deaths of the last 20 s give up to four spots the members keep away from.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "bots/body/path_graph.h"
#include "bots/team/team.h"
#include "sim/bot_view.h"

namespace bots {

// How an attack weighs in the picture.
enum class ThreatKind : uint8_t { Foot = 0, Armour = 1, Vehicle = 2, Air = 3 };

}  // namespace bots

namespace picture {

inline constexpr float THREAT_REACH_M = 150.0f;     // an event adds to the flags nearer than this
inline constexpr float EVENT_PRESENCE = 0.03406f;   // per unit of weight, at the flag itself
inline constexpr float DEATH_PRESENCE = 0.3406f;    // a death, at the flag itself
inline constexpr double DEATH_PASS_S = 0.1;         // a mate missing from a pass this close to the last one died
inline constexpr double DEATH_MEMORY_S = 20.0;
inline constexpr float DEATH_SPOT_M = 10.0f;        // deaths closer than this make one spot
inline constexpr size_t DEATH_SPOTS = 4;

using DeathSpot = std::optional<body::GroundPoint>;  // (x, z)

// Counts an event (an attacker's player index, or 1048576 + a radio reporter's) at most once per whole second.
void note_event(bots::Picture& picture, double time, uint64_t id, bots::Vec3 position, bots::ThreatKind kind);

// One death pass per simulation time: the mates of the last pass missing from this one died where last seen.
void note_deaths(bots::Team& team, const sim::BotView& view);

// The death spots of the last 20 s, in the order found; the remaining slots empty.
std::array<DeathSpot, DEATH_SPOTS> death_spots(const bots::Team& team, double time);

}  // namespace picture
