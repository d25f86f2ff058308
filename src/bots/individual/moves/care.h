// Team-mate care in the move step: the wounded mate a medic looks after, the medic a wounded bot looks for and the
// vehicle an engineer repairs. The tracked people and vehicles are refreshed every tick and searched anew twice a
// second; the Heal, FindMedic and Repair kinds read them and turn them into the life's orders and targets.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <vector>

#include "bots/api/views.h"
#include "bots/individual/life.h"
#include "bots/individual/moves/step_context.h"
#include "sim/bot_view.h"

namespace moves {


inline constexpr uint8_t KIT_MEDIC = 3;
inline constexpr uint8_t KIT_ENGINEER = 4;
inline constexpr double CARE_SEARCH_PERIOD_S = 0.5;
inline constexpr float WOUNDED_BELOW = 0.8f;          // a mate is wounded below this health
inline constexpr float BADLY_WOUNDED_BELOW = 0.5f;    // a medic's own search takes mates below this
inline constexpr float HEAL_REQUEST_M = 150.0f;
inline constexpr float HEAL_SEARCH_M = 60.0f;
inline constexpr float MEDIC_SEARCH_M = 120.0f;
inline constexpr float REPAIR_REQUEST_M = 70.0f;
inline constexpr float REPAIR_SEARCH_M = 60.0f;
inline constexpr float REPAIR_MAX_RADIUS_M = 25.0f;
inline constexpr float REPAIR_BELOW = 0.9f;           // a requested or noted vehicle is repaired below this
inline constexpr float REPAIR_OTHER_BELOW = 0.6f;     // any other driven one below this
inline constexpr double NOTED_NEUTRAL_S = 40.0;       // a noted neutral vehicle counts for this long
inline constexpr float MEDIC_WAIT_M = 8.0f;
inline constexpr double MEDIC_WAIT_S = 20.0;          // a medic that leaves its patient waiting so long ...
inline constexpr double MEDIC_IGNORE_S = 40.0;        // ... is ignored for this long
inline constexpr float CARE_TARGET_RADIUS_M = 3.0f;
inline constexpr float REPAIR_TARGET_MARGIN_M = 2.0f;

struct TrackedMate {
  sim::PlayerRow player;
  sim::Vec3 position{};
  float distance = 0;  // [m]
  float health = 0;
};

struct TrackedMedic {
  sim::PlayerRow player;
  sim::Vec3 position{};
  float distance = 0;
};

struct IgnoredMedic {
  sim::PlayerRow player;
  double until = 0;
};

struct RepairTarget {
  sim::ObjectRow row;
  sim::Vec3 position{};
  float distance = 0;
  float radius = 0;
};

// A vehicle an engineer noted as damaged while riding it.
struct NotedVehicle {
  sim::ObjectRow row;
  double time = 0;
};

struct CareState {
  std::optional<TrackedMate> wounded;
  std::optional<TrackedMedic> medic;
  std::optional<IgnoredMedic> ignored_medic;
  std::optional<double> medic_wait;      // since when the bot stands within 8 m of its medic
  uint8_t heal_requested = 0;            // the tracked mate was named by a heal request
  double next_care_search_at = -100;
  std::optional<RepairTarget> repair;
  std::optional<NotedVehicle> noted_vehicle;  // written by the riding rules
  std::vector<bot_api::SoldierView> objects;  // the repair search's views, refilled
};

// What the team tells the care searches this tick.
struct CareOrders {
  std::optional<uint64_t> heal_player;  // heal request: the player this medic is asked to heal
  uint8_t heal_requested = 0;           // copied into heal_requested with the request
  std::optional<uint64_t> repair_row;   // repair request: the vehicle this engineer is asked to repair
  PlayerSet medics;
};

// The care step of a bot on foot: refresh the tracked mate and medic, then, twice a second, search anew.
// `kit_role` is the bot's (255 unknown), `health_medic` its parameter.
void care_step(CareState& care, const sim::BotView& view, const CareOrders& orders, uint8_t kit_role,
               float health_medic);

// The kinds' targets. Heal and Repair also write the life's heal and repair orders.
std::optional<life::MoveTarget> heal_target(const CareState& care, life::Life& life);
std::optional<life::MoveTarget> repair_target(const CareState& care, life::Life& life);
// FindMedic, with the medic wait: a medic within 8 m for more than 20 s is ignored for 40 s.
std::optional<life::MoveTarget> medic_target(CareState& care, double now);

}  // namespace moves
