// What a bot sees of one tick, built by the tick for each bot it asks: its own player and soldier, the vehicle it
// sits in, the time, and a read-only reference to the whole Sim for the bots' own queries. A dead bot choosing
// where to spawn gets a spawn view: the groups its side may spawn at, its team-mates, and the same player fields
// without a soldier. Views live for one call and are dropped afterwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/rows.h"
#include "sim/vectors.h"

namespace sim {

struct Sim;

// One weapon of a bot's soldier as its view lists it: the held weapon first, then its weapon list.
struct WeaponSummary {
  uint64_t item_index = 0;  // the firearm template's "itemindex", a negative one as 0
  std::string name;         // the firearm template's name
};

// The vehicle a bot's soldier sits in.
struct BotVehicleView {
  ObjectRow vehicle;
  std::string template_name;
  uint64_t seat = 0;
  Mat3 rotation{};
  Vec3 position{};
  Vec3 velocity{};
  Mat3 seat_rotation{};  // the seat's part in the world; the vehicle's own frame while parts are not placed
  Vec3 seat_position{};
};

struct BotView {
  const Sim* sim = nullptr;  // the whole game, read-only, for this call only
  PlayerRow player;
  uint64_t kit = 0;
  Side team = Side::None;
  double time = 0;  // simulation seconds
  float dt = 0;     // tick length, seconds
  // The soldier; absent in a spawn view.
  std::optional<ObjectRow> soldier;
  Vec3 position{};
  Vec3 velocity{};
  float health = 1.0f;  // hit points over their maximum, 0 to 1; 1 without hit points
  std::optional<BotVehicleView> vehicle;
  uint8_t stance = 0;   // from the lower-body state: 1 crouching, 2 lying, 0 standing
  Mat3 eye_axes{};      // the soldier's eye frame: its axes (columns right, up, forward) and position, world
  Vec3 eye_position{};
};

// A spawn group the bot's side may spawn at, with the centre of its usable positions (of all its positions when
// none is usable now).
struct SpawnCandidate {
  uint64_t group = 0;
  Vec3 centre{};
};

// A team-mate in play, as a bot choosing its spawn sees him.
struct MateView {
  PlayerRow player;
  std::optional<ObjectRow> vehicle;  // the vehicle he sits in
  uint64_t kit = 0;
  float health = 1.0f;
  Side team = Side::None;
  Vec3 position{};  // his vehicle's when he sits in one
  bool seated = false;
};

struct SpawnView {
  BotView bot;  // without soldier or vehicle
  std::vector<SpawnCandidate> candidates;
  std::vector<MateView> mates;
};

}  // namespace sim
