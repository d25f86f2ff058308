// A bot's fighting state: the target it holds and follows, the timing of its shots and bursts, its item requests,
// the reason it fires or holds fire this tick, and the settings the life and its actions choose. One record per
// life, created with the defaults below; the fighting operations (fire.h, targets.h, aim.h, air_gunner.h) read and
// write it, nothing else resets it. Reason texts are views into one static text, never copies.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "bots/individual/inputs.h"
#include "sim/bot_view.h"
#include "sim/rows.h"
#include "sim/skeleton.h"
#include "sim/vectors.h"

namespace life {

// The game's kit slots.
inline constexpr uint64_t SLOT_PISTOL = 2;
inline constexpr uint64_t SLOT_MAIN = 3;
inline constexpr uint64_t SLOT_GRENADE = 4;

// Why a bot fires or holds fire, stored once and run together; a state holds a view of one of them.
inline constexpr std::string_view REASON_TEXTS =
    "aimgrenadeemptytriggerrequestingchangingarmourreactionpausecycleno_classfriendwall_aheadwall_gunwall_eyewater";
namespace reason {
inline constexpr std::string_view AIM = REASON_TEXTS.substr(0, 3);
inline constexpr std::string_view GRENADE = REASON_TEXTS.substr(3, 7);
inline constexpr std::string_view EMPTY = REASON_TEXTS.substr(10, 5);
inline constexpr std::string_view TRIGGER = REASON_TEXTS.substr(15, 7);
inline constexpr std::string_view REQUESTING = REASON_TEXTS.substr(22, 10);
inline constexpr std::string_view CHANGING = REASON_TEXTS.substr(32, 8);
inline constexpr std::string_view ARMOUR = REASON_TEXTS.substr(40, 6);
inline constexpr std::string_view REACTION = REASON_TEXTS.substr(46, 8);
inline constexpr std::string_view PAUSE = REASON_TEXTS.substr(54, 5);
inline constexpr std::string_view CYCLE = REASON_TEXTS.substr(59, 5);
inline constexpr std::string_view NO_CLASS = REASON_TEXTS.substr(64, 8);
inline constexpr std::string_view FRIEND = REASON_TEXTS.substr(72, 6);
inline constexpr std::string_view WALL_AHEAD = REASON_TEXTS.substr(78, 10);
inline constexpr std::string_view WALL_GUN = REASON_TEXTS.substr(88, 8);
inline constexpr std::string_view WALL_EYE = REASON_TEXTS.substr(96, 8);
inline constexpr std::string_view WATER = REASON_TEXTS.substr(104, 5);  // the line of fire crosses the water's surface
}  // namespace reason

struct SlotRequest {
  uint64_t slot = 0;
  double until = 0;  // pressed every tick until this time [s]
};

struct TrackSample {
  sim::PlayerRow row;
  sim::Vec3 point{};
  double time = 0;
};

struct LostTarget {
  sim::PlayerRow row;
  double time = 0;
  sim::Vec3 point{};
  sim::Vec3 velocity{};
};

struct ArmourThreat {
  sim::PlayerRow row;
  sim::Vec3 position{};
};

struct SeenRow {
  sim::PlayerRow row;
  double time = 0;
};

enum class GunnerTag : uint64_t { Idle = 0, Tracking = 1, Off = 2 };

// The air gunner's track of one enemy aircraft.
struct GunnerTrack {
  GunnerTag tag = GunnerTag::Off;
  sim::PlayerRow row;
  double first_time = 0;       // the first sample [s]
  sim::Vec3 last_position{};
  double last_time = 0;        // the last sample [s]
  sim::Vec3 velocity{};        // smoothed [m/s]
};

// An enemy the target choice may pick: the enemy's position raised 0.3 m (or the free point of the passage probe).
struct Candidate {
  sim::PlayerRow row;
  float distance = 0;  // from the eye to the point [m]
  sim::Vec3 point{};
};

// The fighting's working lists, emptied and refilled by each operation that uses them, so that a bot that fights
// every tick allocates nothing once they have their room. They carry nothing from one call to the next.
struct FireLists {
  std::vector<sim::PlayerView> enemies;   // the views after the armour filter
  std::vector<Candidate> candidates;      // in range, by distance
  std::vector<Candidate> visible;         // those that passed the sight or passage test
  std::vector<sim::Vec3> mates;           // team-mates' points
  std::vector<std::string_view> guns;     // usable items, slot other than 4
  std::vector<std::string_view> grenades; // usable items of slot 4
  std::vector<sim::HitRecord> hull_hits;  // one vehicle's part hits of a line of fire
};

struct FireState {
  // The target (the target choice writes it).
  bool has_target = false;
  sim::PlayerRow target_row;
  sim::Vec3 target_point{};      // the point aimed at
  float target_distance = 0;     // from the eye [m]
  sim::Vec3 target_velocity{};   // smoothed velocity of the target point [m/s]
  double next_scan = 0;          // the next full choice [s]
  double last_acquired = -100;   // the last commit [s]
  double acquired_at = 0;        // the last fresh acquisition [s]
  std::optional<TrackSample> track;
  std::optional<LostTarget> lost;  // the last target lost within 40 m
  uint32_t lost_count = 0;
  uint32_t reacquired_count = 0;
  std::vector<sim::PlayerRow> grenade_only_rows;  // this tick's enemies in vehicles only grenades hurt
  std::optional<ArmourThreat> armour_threat;      // this tick's nearest unhurtable vehicle in sight within 30 m
  std::vector<SeenRow> seen_rows;                 // players seen in vehicles during the last 3 s
  sim::Vec3 aim_offset_point{0, 0.3f, 0};         // target position to aim point, in passage mode

  // Timing [s of simulation time].
  double react_until = 0;      // no shot before (the reaction after a new target)
  double next_shot = 0;        // end of the pause between bursts or shots
  double grenade_release = 0;  // a thrown grenade leaves the hand
  double alert_until = 0;      // a hit makes pauses short until then
  double wall_time = 0;        // a wall was last found

  // Trigger.
  uint32_t burst_left = 0;     // rounds still to fire in the burst
  uint32_t burst_rounds = 0;   // the magazine count at the start of the burst's last tick
  std::array<float, 2> aim_offset{};  // yaw, pitch added to the aim [deg]
  std::array<float, 2> aim_error{};   // yaw, pitch error of the last aim step [deg]

  // Item requests.
  std::optional<SlotRequest> request;
  std::optional<uint64_t> wanted_slot;  // a slot another part of the life wants held
  bool no_grenades = false;             // set once the bot holds gear other than a medical or repair pack
  bool pistol_wish = false;             // switch to the pistol once

  // Reasons.
  std::string_view reason;        // this tick's; one of the reason texts (or empty before the first)
  std::string_view held_reason;   // the line-of-fire check's
  bool reason_held = false;
  std::optional<double> blocked_since;  // the line of fire has been held since [s]
  std::optional<float> friend_block;    // side (-1 or +1) of a team-mate in the line, from the cone test

  // Settings of the firing.
  float reaction_time = 0.6f;   // [s]
  float aim_spread = 0.55f;     // [deg]
  float grenade_chance = 0.06f;
  float pause_scale = 1.0f;
  float burst_scale = 1.0f;
  bool wall_checks = false;
  bool careful = false;
  bool careful_friends = false;
  bool trained = false;
  bool pistol_fallback = false;
  bool grenade_delay = false;

  // Settings of the target choice.
  float close_range = 0;  // vehicles nearer than this first [m]; 0 off
  std::optional<std::vector<sim::PlayerRow>> priority_rows;
  float priority_weight = 0;
  bool prefer_unaware = false;
  std::optional<std::pair<sim::Vec3, sim::Vec3>> lane;
  bool passage_probe = false;
  bool team_safe = false;
  bool armour_filter = false;
  bool armour_threat_scan = false;
  bool remember_lost = false;
  bool field_of_view = false;

  GunnerTrack gunner_track;

  FireLists lists;
};

}  // namespace life
