// Ten thousand ticks of a round whose bots press random keys with random values, absurd ones among them (huge,
// infinite, not a number): every soldier's body and animation channels stay finite throughout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_level.h"
#include "sim/bot_view.h"

namespace sim {
namespace {

// Moves the caller's state on by a fixed step and returns a scrambled copy of it, so equal seeds
// give equal sequences; the unsigned arithmetic may wrap freely.
uint64_t splitmix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
  return z ^ (z >> 31);
}

struct MashingBot : BotController {
  // The seed depends on the player row alone, so each bot mashes its own keys and a failing run
  // draws the same ones again: row 0 starts from 3, row 1 from 104732.
  explicit MashingBot(PlayerRow p) : state(p.value * 104729 + 3) {}
  uint64_t state;
  void tick(BotView&, std::vector<ControlInput>& out) override {
    static constexpr float ODD[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                    std::numeric_limits<float>::quiet_NaN(), 1e30f, -1e30f, 0.0005f};
    for (uint64_t i = 0; i < 8; ++i) {
      // One draw serves the whole key press, cut up by shifts: the low four bits decide whether
      // the value is an odd one (1 in 16), bits from 8 up pick which, bits from 16 up give an
      // ordinary value, bits from 40 up the slot. A remainder of 0 gives -2.0, 4000 gives 2.0.
      // Slots may repeat within the eight.
      const uint64_t r = splitmix(state);
      const float value = r % 16 == 0 ? ODD[(r >> 8) % 6] : static_cast<float>((r >> 16) % 4001) / 1000.0f - 2.0f;
      out.push_back({(r >> 40) % INPUT_SLOTS, value});
    }
  }
  std::optional<RadioCall> radio(BotView&) override { return std::nullopt; }
  SpawnChoice spawn_choice(SpawnInput&) override { return SpawnChoice{}; }
};

struct MashingFactory : ControllerFactory {
  std::unique_ptr<BotController> make_controller(PlayerRow p) override { return std::make_unique<MashingBot>(p); }
};

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST(SoldierFinite, TenThousandTicksOfRandomKeysKeepEverySoldierFinite) {
  Sim sim = Sim::create(gamemaker::demo_level_or_stop(), 1.0 / 30);
  sim.round_running = true;
  sim.bot_target = 8;
  sim.factories.emplace(Side::One, std::make_unique<MashingFactory>());
  sim.factories.emplace(Side::Two, std::make_unique<MashingFactory>());
  start_round(sim);
  uint64_t soldier_ticks = 0;
  for (uint64_t t = 1; t <= 10000; ++t) {
    tick(sim);
    for (const ControlObject& o : sim.control_objects) {
      // Rows that hold no soldier, or a removed one, are neither checked nor counted.
      if (!o.soldier_anim || o.removed) continue;
      ++soldier_ticks;
      const BodyState& b = o.mover.body;
      const SoldierAnim& a = *o.soldier_anim;
      bool ok = finite(b.position) && finite(b.velocity) && finite(b.accel) && finite(b.spin_accel);
      for (float v : b.orientation) ok = ok && std::isfinite(v);
      for (const anim::AnimChannel* c : {&a.lower, &a.upper}) {
        ok = ok && std::isfinite(c->phase) && std::isfinite(c->blend) && std::isfinite(c->anim_speed) &&
             std::isfinite(c->resume_phase) && std::isfinite(c->time_left);
      }
      ok = ok && std::isfinite(a.look_yaw) && std::isfinite(a.look_pitch) && std::isfinite(a.drift_yaw) &&
           std::isfinite(a.drift_pitch);
      for (const MoverPart& p : o.mover.parts) ok = ok && finite(p.contact.walk_velocity);
      // Stops at the first bad soldier, so the message names the tick where the value first
      // showed.
      ASSERT_TRUE(ok) << "tick " << t << ", " << o.template_name << " at " << b.position.x << ' ' << b.position.y
                      << ' ' << b.position.z;
    }
  }
  // Without this the test would pass with nobody spawned; the bound asks for more than one soldier
  // a tick on average.
  EXPECT_GT(soldier_ticks, 10000u) << "soldiers were in play";
}

}  // namespace
}  // namespace sim
