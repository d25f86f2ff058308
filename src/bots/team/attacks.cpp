// The member's kit and attacker reports. An attacker seen in a vehicle is an air, armour or other vehicle threat
// by the vehicle's kind; one in a vehicle out of sight is a vehicle threat; anyone else is on foot. The contact
// list keeps one entry per attacker, refreshed while the member's damage record stays.
#include "bots/team/attacks.h"

#include "bots/api/kit_role.h"

namespace team {

using bots::ThreatKind;
using craft::VehicleKind;

ThreatKind threat_of(VehicleKind kind) {
  switch (kind) {
    case VehicleKind::Plane:
    case VehicleKind::Helicopter:
    case VehicleKind::Airship: return ThreatKind::Air;
    case VehicleKind::Tank:
    case VehicleKind::Walker: return ThreatKind::Armour;
    case VehicleKind::Fixed:
    case VehicleKind::Ship:
    case VehicleKind::Submarine:
    case VehicleKind::Car:
    case VehicleKind::Other: return ThreatKind::Vehicle;
  }
  return ThreatKind::Vehicle;
}

void note_member(bots::Team& team, const sim::BotView& view, const std::optional<bots::DamageRecord>& attacker,
                 bot_api::SoldierView& object) {
  const uint64_t player = view.player.value;
  team.kits[player] = view.kit;
  if (!view.weapons.empty() && !team.kit_roles.contains(view.kit)) {
    team.kit_roles.emplace(view.kit, static_cast<uint8_t>(bot_api::kit_role(view.weapons)));
  }
  if (!attacker) return;
  ThreatKind kind = ThreatKind::Foot;
  uint8_t in_vehicle = 0;
  for (const sim::PlayerView& v : bot_api::player_views(view)) {
    if (v.player.value != attacker->attacker || !v.in_vehicle) continue;
    in_vehicle = 1;
    kind = ThreatKind::Vehicle;
    if (v.vehicle_known && bot_api::soldier_view(view, v.vehicle, object)) kind = threat_of(object.kind);
    break;
  }
  picture::note_event(team.picture, view.time, attacker->attacker, attacker->position, kind);
  for (bots::Contact& c : team.contacts) {
    if (c.id != attacker->attacker) continue;
    c.time = view.time;
    c.position = attacker->position;
    c.in_vehicle = in_vehicle;
    return;
  }
  team.contacts.push_back(bots::Contact{.time = view.time, .id = attacker->attacker, .position = attacker->position,
                                        .in_vehicle = in_vehicle});
}

uint8_t kit_role_of(const bots::Team& team, uint64_t player) {
  return bots::kit_role_of(player, team.kits, team.kit_roles).value_or(NO_KIT_ROLE);
}

}  // namespace team
