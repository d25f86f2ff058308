// What a bot sees of one tick, built by the bot phase for each bot it asks: its own player and soldier, what the
// soldier holds and sees from, the vehicle and seat it sits in, the time, and a read-only reference to the whole Sim
// for the bots' own queries. The phase keeps one view per bot and rebuilds it in place every tick, its lists keeping
// their room and its cache emptied; texts are views into the Sim's records and live as long as the tick. A dead bot
// choosing where to spawn gets a spawn input: its side's spawn groups, the flags, the players and the objects.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "sim/craft.h"
#include "sim/rows.h"
#include "sim/vectors.h"

namespace sim {

struct Sim;

// One weapon of a bot's soldier as its view lists it: the held weapon first, then its weapon list.
struct WeaponSummary {
  uint64_t item_index = 0;  // the firearm template's "itemindex", a negative one as 0
  std::string_view name;    // the firearm template's name
};

// The rounds of the same weapon.
struct AmmoSummary {
  uint32_t in_magazine = 0;  // the first magazine; 0 without magazines
  uint32_t spare = 0;        // the further magazines together
};

// One weapon mounted at the bot's seat of its vehicle.
struct PartView {
  uint64_t fire_input = 8;   // the input that fires it: 8 ("c_PIFire") or 23 ("c_PIAltFire")
  uint32_t in_magazine = 0;
  uint32_t spare = 0;
  float velocity = 0;        // projectile speed [m/s]
  float rate = 0;            // "roundoffire"
  bool no_velocity = false;  // velocity <= 0
  bool endless = false;      // "magsize" negative
};

// The vehicle a bot's soldier sits in, and its seat there.
struct SeatView {
  std::string_view name;        // the vehicle's template name
  std::vector<PartView> parts;  // the weapons of the bot's seat, in the vehicle's order
  ObjectRow vehicle;
  uint64_t seat = 0;
  Vec3 position{};
  Mat3 rotation{};              // the vehicle's, column by column
  Vec3 velocity{};
  Mat3 seat_rotation{};         // the camera part of the seat, in the world; the vehicle's own without one
  Vec3 seat_position{};
  float drive_sign = 0;         // craft::lift_throttle_sign: -1, 0 or +1
  bool driving = false;
  bool wing_flag = false;       // a ground vehicle that can also float
  uint8_t alt_fire = 0;         // 0 no "c_PIAltFire" weapon; 1 only ones without speed; 2 one with speed
  craft::VehicleKind kind = craft::VehicleKind::Fixed;
};

// Another player as a bot knows him (bot_api::player_views).
struct PlayerView {
  bool vehicle_known = false;          // he sits in a vehicle and the bot knows it
  ObjectRow vehicle;                   // meaningful only when in_vehicle
  bool friendly = false;               // same side as the bot
  uint64_t kit = 0;
  std::optional<float> health;         // team-mates only
  std::optional<Vec3> gun_position;    // his soldier, seated at a seat that shows him
  PlayerRow player;
  Side team = Side::None;
  Vec3 position{};                     // his vehicle's when he sits in one, else his soldier's
  bool in_vehicle = false;

  friend bool operator==(const PlayerView&, const PlayerView&) = default;
};

// The cache of bot_api::player_views: the list it built last and the key it built it for.
struct PlayerViewCache {
  bool filled = false;
  PlayerRow player;
  Side team = Side::None;
  Vec3 eye{};
  std::vector<PlayerView> list;
};

struct BotView {
  // The soldier's weapons: the held one (when he holds one), then his weapon list, and their rounds.
  std::vector<WeaponSummary> weapons;
  std::vector<AmmoSummary> ammo;
  std::optional<std::string_view> weapon_name;  // the held weapon's firearm template
  std::optional<SeatView> seat;                 // while the soldier sits in a vehicle
  PlayerRow player;
  uint64_t kit = 0;
  uint32_t rounds = 0;        // the held weapon's first magazine
  uint32_t spare_rounds = 0;  // its further magazines together
  uint64_t stance = 0;        // 1 crouching, 2 lying, 0 otherwise
  Side team = Side::None;
  // The soldier; absent in a spawn view.
  std::optional<ObjectRow> soldier;
  Vec3 position{};
  Vec3 eye{};    // the eye point
  Mat3 axes{};   // the eye frame's axes, column by column: right, up, forward
  Vec3 velocity{};
  float health = 1.0f;  // hit points over their maximum, 0 to 1; 1 without hit points or a maximum
  Vec3 fire_point{};    // where the held weapon's projectile starts; the eye without one
  bool fire_once = false;
  const Sim* sim = nullptr;  // the whole game, read-only, for this call only
  double time = 0;           // simulation seconds
  mutable PlayerViewCache view_cache;  // filled by bot_api::player_views; emptied at each build
  float dt = 0;              // tick length, seconds
  mutable std::vector<craft::PartPose> poses;  // room for the questions the views ask of vehicles
};

// A spawn group of the bot's side as a bot choosing its spawn sees it.
struct SpawnPointView {
  uint64_t id = 0;        // the spawn group id
  uint64_t spawners = 0;  // its spawn points
  Vec3 position{};        // their mean position; (0, 0, 0) without any
  uint8_t open = 0;       // 1 when one of its spawn points is usable for a bot now
  uint8_t marked = 0;     // 1 when one of its spawn points seats a bot on spawn
};

// An object of the world as a bot choosing its spawn sees it.
struct SpawnObjectView {
  ObjectRow row;
  Vec3 position{};
};

// What a bot waiting to spawn is handed to choose its spawn group and kit. The spawn pass keeps one, refilled in
// place for each choice, so its lists keep their room.
struct SpawnInput {
  std::vector<SpawnPointView> points;    // every spawn group of the bot's side, by ascending id
  std::vector<Vec3> flags;               // the control points' positions, in their order
  std::vector<PlayerView> players;       // the other active players with a soldier in play, in row order
  std::vector<SpawnObjectView> objects;  // every object standing in the world, in row order
  PlayerRow player;
  double time = 0;         // simulation seconds
  uint64_t kit_count = 1;  // kits of the bot's side [>= 1]
  Side team = Side::None;
};

// The name the spawn choice's input had before it carried the side's spawn points.
using SpawnView = SpawnInput;

}  // namespace sim
