// Players of the demo game played through their keys, as several clients at once: each joins with the kit he
// asks for, the spawn pass makes his soldier and the contact pass lands him, and every tick each player's keys go
// in as the server writes a client's before the whole tick runs. Walking and driving to a point are the keys a
// player would press: turn with the mouse (or the wheel) until facing it, then push forward.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "game/entry/entry.h"
#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "physics/anim/soldier_motion.h"
#include "replica/capture.h"
#include "sim/level.h"
#include "sim/sim.h"

namespace sim::testing {

// Keys held for one tick: {input slot, value}; every other slot is absent, as in a client's packet.
using Keys = std::vector<std::pair<uint64_t, float>>;

// The key that takes up item n of a soldier's kit: c_PIMenuSelect1 (14) is item 1.
inline uint64_t item_key(int item) { return static_cast<uint64_t>(13 + item); }

class DemoPlayers {
 public:
  // A round of `level` that runs from the first tick, as the server's new game makes one without a start delay.
  explicit DemoPlayers(const Level& level) : sim(Sim::create(level, 1.0 / 30)) {
    sim.round_running = true;
    start_round(sim);
  }

  // A human of `team` with the kit he asked for, his soldier spawned and (with `land`) standing on the ground.
  PlayerRow join(Side team, uint64_t kit = 0, bool land = true) {
    const PlayerRow p = players::join(sim, team);
    sim.players[p].kit = players::clamp_kit(sim, team, kit);
    joined_.push_back(p);
    for (int i = 0; i < 300 && !(sim.players[p].in_play && sim.players[p].soldier); ++i) tick();
    EXPECT_TRUE(sim.players[p].in_play && sim.players[p].soldier) << "player " << p.value << " spawned";
    for (int i = 0; i < 120 && land && !standing(p); ++i) tick();
    EXPECT_TRUE(!land || standing(p)) << "player " << p.value << " landed";
    return p;
  }

  // Keys the player holds in the next tick (a player given none sends an empty packet).
  void hold(PlayerRow p, Keys keys) { keys_[p.value] = std::move(keys); }

  // One tick of the whole game with every joined player's keys.
  void tick() {
    for (PlayerRow p : joined_) {
      inputs_.clear();
      const auto it = keys_.find(p.value);
      if (it != keys_.end()) {
        for (auto [slot, value] : it->second) inputs_.push_back(ControlInput{.input = slot, .value = value});
      }
      replica::apply_inputs(sim, p.value, inputs_);
    }
    keys_.clear();
    sim::tick(sim);
  }
  void run(int ticks) {
    for (int i = 0; i < ticks; ++i) tick();
  }
  // Ticks with these keys held each time.
  void press(PlayerRow p, const Keys& keys, int ticks = 1) {
    for (int i = 0; i < ticks; ++i) {
      hold(p, keys);
      tick();
    }
  }

  ObjectRow soldier(PlayerRow p) const { return *sim.players[p].soldier; }
  ControlObject& object(PlayerRow p) { return sim.control_objects[soldier(p)]; }
  Vec3 at(PlayerRow p) const { return sim.control_objects[soldier(p)].mover.body.position; }
  float hit_points(PlayerRow p) const { return sim.control_objects[soldier(p)].armour->hit_points; }
  // The row he moves: his vehicle while he sits in one, else his soldier.
  ObjectRow moving(PlayerRow p) const {
    const ControlObject& s = sim.control_objects[soldier(p)];
    return s.in_vehicle ? *s.in_vehicle : soldier(p);
  }

  // On the ground and out of the landing: the soldier body part touches the ground.
  bool standing(PlayerRow p) const {
    if (!sim.players[p].soldier) return false;
    for (const MoverPart& part : sim.control_objects[soldier(p)].mover.parts) {
      if (part.soldier_body) return part.contact.landed;
    }
    return false;
  }

  // The keys that walk (or drive) the player towards `goal` on x and z: turn until roughly facing it, then push
  // forward; within `slow_within` metres a walker walks and a driver lets the throttle go.
  Keys towards(PlayerRow p, Vec3 goal, float slow_within = 0) const {
    const ObjectRow row = moving(p);
    const BodyState& b = sim.control_objects[row].mover.body;
    const bool driving = row != soldier(p);
    const Vec3 facing{b.orientation[6], 0, b.orientation[8]};
    Vec3 d = goal - b.position;
    d.y = 0;
    const float dist = std::sqrt(base::dot(d, d));
    const float side = facing.z * d.x - facing.x * d.z;
    const float ahead = dist > 0 ? base::dot(facing, d) / dist : 1.0f;
    float turn = dist > 0 ? std::clamp(side / dist * 2.0f, -1.0f, 1.0f) : 0.0f;
    if (ahead < 0) turn = side >= 0 ? 1.0f : -1.0f;
    if (driving) {
      // The wheel turns the jeep while it rolls; the throttle stays open while it faces roughly the right way.
      const float throttle = dist < slow_within ? 0.0f : (ahead > 0.3f ? 1.0f : 0.4f);
      return {{anim::INPUT_YAW, turn}, {anim::INPUT_THROTTLE, throttle}};
    }
    const float forward = ahead > 0.7f ? 1.0f : 0.0f;
    return {{anim::INPUT_LOOK_X, turn}, {anim::INPUT_THROTTLE, forward},
            {anim::INPUT_WALK, dist < slow_within ? 1.0f : 0.0f}};
  }

  // Walks (or drives) each player to his goal together, within `within` metres on x and z, in at most `ticks`
  // ticks; a player who has arrived stops and waits for the others. True when all arrived.
  bool go(const std::vector<std::pair<PlayerRow, Vec3>>& goals, int ticks, float within = 0.6f) {
    for (int t = 0; t < ticks; ++t) {
      bool all = true;
      for (const auto& [p, goal] : goals) {
        if (distance_xz(p, goal) > within) {
          all = false;
          hold(p, towards(p, goal, 4 * within));
        }
      }
      if (all) return true;
      tick();
    }
    return false;
  }
  // Ticks with no keys held, so that everybody comes to a stop where he is.
  void settle(int ticks = 60) {
    for (int t = 0; t < ticks; ++t) tick();
  }

  float distance_xz(PlayerRow p, Vec3 to) const {
    Vec3 d = sim.control_objects[moving(p)].mover.body.position - to;
    d.y = 0;
    return std::sqrt(base::dot(d, d));
  }

  // Presses the use key for one tick and lets it go for another.
  void use(PlayerRow p) {
    press(p, {{entry::INPUT_USE, 1.0f}});
    tick();
  }

  Sim sim;

 private:
  std::vector<PlayerRow> joined_;
  std::map<uint64_t, Keys> keys_;
  std::vector<ControlInput> inputs_;
};

}  // namespace sim::testing
