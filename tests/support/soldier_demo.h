// A joined player's soldier on the demo level, run through the whole tick: the spawn pass makes him from his
// template with his kit, the contact pass lands him on the ground, and his keys reach him as the server writes a
// client's inputs. The soldier's step, movement and animation are then what the game does with those keys.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_level.h"
#include "physics/anim/soldier_motion.h"
#include "replica/capture.h"
#include "sim/anim/machine.h"
#include "sim/sim.h"

namespace sim::testing {

inline constexpr float SOLDIER_DT = 1.0f / 30.0f;

// Keys held for one tick: {input slot, value}; every other slot is absent, as in a client's packet.
using Held = std::vector<std::pair<uint64_t, float>>;

class SoldierOnDemoGround : public ::testing::Test {
 protected:
  void SetUp() override { start(); }

  // A fresh game as the server's new game makes one with no start delay (the round runs from the first tick, so
  // the soldiers' clocks run), one joined player of side one with the kit he asked for, his soldier spawned, no
  // keys sent yet.
  void join(uint64_t kit = 0) {
    sim_ = std::make_unique<Sim>(Sim::create(gamemaker::demo_level_or_stop(), SOLDIER_DT));
    sim_->round_running = true;
    start_round(*sim_);
    player_ = players::join(*sim_, Side::One);
    sim_->players[player_].kit = players::clamp_kit(*sim_, Side::One, kit);
    for (int i = 0; i < 300 && !sim_->players[player_].in_play; ++i) sim::tick(*sim_);
    ASSERT_TRUE(sim_->players[player_].in_play && sim_->players[player_].soldier);
    ASSERT_TRUE(object().soldier_anim);
  }

  // The same once he stands, his keys sent.
  void start(uint64_t kit = 0) {
    join(kit);
    settle();
  }

  // Ticks without keys until he stands on the ground: the contact pass has landed him and his lower body has
  // played its landing out.
  void settle() {
    for (int t = 0; t < 300 && !(touch().landed && lower_name() == "Lb_Stand"); ++t) tick({});
    ASSERT_TRUE(touch().landed) << "the contact pass lands him on the ground";
    ASSERT_EQ(lower_name(), "Lb_Stand");
  }

  // Takes him up and sets him down `above` metres over the ground at (x, z), at rest; with `land` he is then
  // ticked until he stands there.
  void place_at(float x, float z, float above = 1.0f, bool land = true) {
    body().position = Vec3{x, ground().height_normal(x, z).height_m + above, z};
    body().velocity = Vec3{};
    if (land) settle();
  }

  // One tick of the whole game with these keys written into the soldier as the server writes a client's.
  void tick(const Held& held) {
    keys_.clear();
    for (auto [slot, value] : held) keys_.push_back(ControlInput{.input = slot, .value = value});
    replica::apply_inputs(*sim_, player_.value, keys_);
    sim::tick(*sim_);
  }

  // Walks towards `goal` (x and z), turning with the mouse and pushing forward once roughly facing it, with the
  // mouse's y held at `look_y`, until `done` holds or `ticks` ran out; true when `done` held.
  bool walk_to(Vec3 goal, float look_y, int ticks, const std::function<bool()>& done, bool slow = false) {
    for (int i = 0; i < ticks; ++i) {
      if (done()) return true;
      const Vec3 facing{body().orientation[6], 0, body().orientation[8]};
      Vec3 d = goal - body().position;
      d.y = 0;
      const float dist = std::sqrt(base::dot(d, d));
      const float side = facing.z * d.x - facing.x * d.z;
      const float ahead = dist > 0 ? base::dot(facing, d) / dist : 1.0f;
      float turn = dist > 0 ? std::clamp(side / dist * 2.0f, -1.0f, 1.0f) : 0.0f;
      if (ahead < 0) turn = side >= 0 ? 1.0f : -1.0f;
      const float forward = ahead > 0.7f ? 1.0f : 0.0f;
      tick({{anim::INPUT_LOOK_X, turn},
            {anim::INPUT_LOOK_Y, look_y},
            {anim::INPUT_THROTTLE, forward},
            {anim::INPUT_WALK, slow ? 1.0f : 0.0f}});
    }
    return done();
  }

  ControlObject& object() { return sim_->control_objects[*sim_->players[player_].soldier]; }
  SoldierAnim& soldier() { return *object().soldier_anim; }
  BodyState& body() { return object().mover.body; }
  // The soldier body part's contact record, as the last contact pass and soldier step left it.
  ContactAccumulator& touch() {
    for (MoverPart& p : object().mover.parts) {
      if (p.soldier_body) return p.contact;
    }
    ADD_FAILURE() << "no soldier body part";
    return object().mover.parts.front().contact;
  }
  // The walking velocity the soldier's lower body handed on this tick.
  Vec3 walked() { return touch().walk_velocity; }
  const world::Ground& ground() { return sim_->level.world; }
  // The direction he faces on the ground, in degrees about the vertical (0 along +z, 90 along +x).
  float heading_deg() { return std::atan2(body().orientation[6], body().orientation[8]) * 57.29578f; }
  float ground_below() { return ground().height_normal(body().position.x, body().position.z).height_m; }

  std::string lower_name() {
    const SoldierAnim& s = soldier();
    return s.lower.state ? anim::state(*s.machine, *s.lower.state).name : "";
  }
  std::string upper_name() {
    const SoldierAnim& s = soldier();
    return s.upper.state ? anim::state(*s.machine, *s.upper.state).name : "";
  }

  std::unique_ptr<Sim> sim_;
  PlayerRow player_{0};
  std::vector<ControlInput> keys_;
};

}  // namespace sim::testing
