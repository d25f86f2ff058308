// What a bot sees of its own soldier through the tick: its stance from the lower-body state and its eye frame.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_level.h"
#include "sim/bot_view.h"

namespace sim {
namespace {

// A bot that crouches from its 60th call on and remembers what it saw last.
struct CrouchingBot : BotController {
  std::vector<BotView>* seen;
  explicit CrouchingBot(std::vector<BotView>* s) : seen(s) {}
  void tick(BotView& view, std::vector<ControlInput>& out) override {
    seen->push_back(view);
    if (seen->size() < 60) return;
    out = {{29, 1.0f}};
  }
  std::optional<RadioCall> radio(BotView&) override { return std::nullopt; }
  SpawnChoice spawn_choice(SpawnInput&) override { return {}; }
};

struct Factory : ControllerFactory {
  std::vector<BotView>* seen;
  explicit Factory(std::vector<BotView>* s) : seen(s) {}
  std::unique_ptr<BotController> make_controller(PlayerRow) override { return std::make_unique<CrouchingBot>(seen); }
};

TEST(BotViewSoldier, StanceAndEyeFrameOfItsSoldier) {
  Sim sim = Sim::create(gamemaker::demo_level_or_stop(), 1.0 / 30);
  sim.round_running = true;
  sim.bot_target = 1;
  std::vector<BotView> seen;
  sim.factories.emplace(Side::One, std::make_unique<Factory>(&seen));
  sim.factories.emplace(Side::Two, std::make_unique<Factory>(&seen));
  start_round(sim);
  for (int t = 0; t < 400 && seen.size() < 100; ++t) tick(sim);
  ASSERT_GE(seen.size(), 100u) << "the bot's soldier played";
  const BotView& standing = seen[50];
  EXPECT_EQ(standing.stance, 0);
  EXPECT_GT(standing.eye.y, standing.position.y) << "a standing soldier's eye is over his body position";
  EXPECT_NEAR(standing.axes[4], 1.0f, 0.05f) << "looking level: the eye's up axis is the world's";
  EXPECT_EQ(seen.back().stance, 1) << "crouching";
  EXPECT_LT(seen.back().eye.y - seen.back().position.y, standing.eye.y - standing.position.y);
}

}  // namespace
}  // namespace sim
