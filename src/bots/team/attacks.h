// What a member tells its side at the start of every tick: the kit it carries (the side's kit registry, which kit
// index each member carries and which role each kit plays) and who last hit it (a contact the whole side knows
// of, and an event in the side's picture). Runs with the side's lock held.
#pragma once

#include <cstdint>
#include <optional>

#include "bots/api/views.h"
#include "bots/team/picture.h"
#include "bots/team/team.h"
#include "sim/bot_view.h"

namespace team {

inline constexpr uint8_t NO_KIT_ROLE = 255;

}  // namespace team

namespace bots {

// The life's last damage: who, from where, how far.
struct DamageRecord {
  uint64_t attacker = 0;  // the attacker's player index
  Vec3 position{};        // where the damage came from
  float range = 0;
};

}  // namespace bots

namespace team {

// Registers the member's kit (and the kit's role the first time a member carries it), then, with an attacker,
// reports the attack to the picture and updates the attacker's contact. `object` is the member's room for the
// attacker's vehicle's view.
void note_member(bots::Team& team, const sim::BotView& view, const std::optional<bots::DamageRecord>& attacker,
                 bot_api::SoldierView& object);

// How an attacker seen in a vehicle of this kind weighs: aircraft are Air, tanks and walkers Armour, the rest
// Vehicle.
bots::ThreatKind threat_of(craft::VehicleKind kind);

// The role byte of the player's kit; 255 when the player or his kit is unknown.
uint8_t kit_role_of(const bots::Team& team, uint64_t player);

}  // namespace team
