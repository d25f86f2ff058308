// The side's operations that team think and the match code own, in the forms the member tick calls until they
// land: the side's plan (team think and its input), the records of attacks, deaths, calls, claims and air targets,
// and the spawn choice. Each answers its empty form (nothing found, nothing changed) except the members' kits and
// attackers (note_member), the think input and the interim think, which gives every member a squad role toward the
// nearest flag the side does not hold.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "bots/body/path_graph.h"
#include "bots/individual/life.h"
#include "bots/plans/records.h"
#include "bots/team/team.h"
#include "sim/bot_view.h"

namespace bots {

// An attack as the picture takes it.
enum class ThreatKind : uint8_t { Foot = 0, Armour = 1, Vehicle = 2, Air = 3 };

// The life's last damage: who, from where, how far.
struct DamageRecord {
  uint64_t attacker = 0;
  Vec3 position{};
  float range = 0;
};

}  // namespace bots

namespace team {

// The life's last-damage record; the life keeps none yet, so none.
std::optional<bots::DamageRecord> last_damage(const life::Life& life);

void note_member(bots::Team& team, const sim::BotView& view, std::optional<bots::DamageRecord> attacker);
// (target id, position) of the member's bomb target; none.
std::optional<std::pair<uint64_t, bots::Vec3>> bomb_target(bots::Team& team, double now, uint64_t player,
                                                           bots::Vec3 vehicle, std::span<const bots::Vec3> flags,
                                                           const sim::BotView& view);
std::optional<bots::Vec3> ground_target(bots::Team& team, double now, bots::Vec3 vehicle, const sim::BotView& view);
void update_calls(bots::Team& team, uint64_t player, double now, bool aboard);
std::optional<uint64_t> piloted_aircraft(const bots::Team& team, uint64_t player);
// The vehicles the side's rides claim for the player: eight slots, EMPTY_SLOT where none.
std::array<uint64_t, 8> ride_vehicles(const bots::Team& team, uint64_t player);
std::optional<float> nearest_follower(const bots::Team& team, uint64_t player, bots::Vec3 vehicle,
                                      std::span<const sim::PlayerView> players);
// Opens a crew call for the vehicle with the candidates; true when one was opened.
bool open_call(bots::Team& team, double now, uint64_t vehicle, std::span<const uint64_t> seats,
               std::span<const uint64_t> candidates);
// Sends the first fitting candidate to the requester; true when a claim was made.
bool claim_medic(bots::Team& team, double now, uint64_t requester, std::span<const uint64_t> candidates);
// The kit role byte of the player's kit as the side knows it; none when unknown.
std::optional<uint8_t> kit_role_of(const bots::Team& team, uint64_t player);
sim::SpawnChoice choose_spawn(bots::Team& team, const sim::SpawnView& view);

// The side's snapshot for team think, written into `input` in place.
void think_input(const sim::BotView& view, bots::ThinkInput& input, std::vector<bot_api::SoldierView>& objects,
                 std::vector<bot_api::FlagView>& flags);

}  // namespace team

namespace picture {

void note_deaths(bots::Team& team, const sim::BotView& view);
std::array<std::optional<body::GroundPoint>, 4> death_spots(const bots::Team& team, double now);
void note_event(bots::Picture& picture, double time, uint64_t id, bots::Vec3 position, bots::ThreatKind kind);

}  // namespace picture

namespace think {

// One think of the side: until team think lands, pairs the mates in player order (a Leader, then one Follow of
// it) toward the nearest flag the side does not hold (the nearest flag when it holds them all).
void team_think(bots::Team& team, double now, const bots::ThinkInput& input, const bots::WorldView& world);

}  // namespace think
