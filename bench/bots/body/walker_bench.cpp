// The walking body's cost per bot: the walker's step and the walking inputs (pitch, steering, ladder, link jump,
// stall handling) of 64 bots of a server game on the demo level, each on the view the bot phase built for it after
// 40 s of walking (half toward the village, half toward the walking course), the clock moving a tick a round.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "bots/attach/stand_in.h"
#include "bots/body/walker.h"
#include "bots/individual/walk_inputs.h"
#include "bots/individual/walk_stall.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_level.h"
#include "server/game.h"
#include "support/walking_controller.h"

namespace {

// Runs a server game until its bots are walking, copies out their views, and then times one round
// of walking code over the copies. walkers() does the set-up once; walk_round() serves the bots in
// turn, from the walker's step through the inputs to the stall handling. The game is not ticked
// after the set-up, so walk_round() itself moves a view's clock but not its position.
constexpr size_t BOTS = 64;

// views, walkers and rngs run in parallel: index i is the same bot in all three.
struct Walkers {
  sim::Sim sim;
  std::shared_ptr<body::BodyWorld> world;
  std::vector<sim::BotView> views;
  std::vector<walker::WalkerState> walkers;
  std::vector<uint64_t> rngs;
  std::vector<sim::ControlInput> list, out;
  std::vector<bot_api::SoldierView> soldiers;
};

Walkers& walkers() {
  static Walkers* w = [] {
    auto* made = new Walkers{server::new_game(gamemaker::demo_level_or_stop(), BOTS)};
    made->sim.start_countdown = 0;
    made->sim.round_running = true;
    made->world = bots::shared_world(*made->sim.factories.at(sim::Side::One));
    auto plan = std::make_shared<walk_tests::WalkPlan>();
    plan->world = made->world;
    plan->by_side[sim::Side::One] = {walk_tests::WalkGoal{.point = {1024, 35, 1024}, .radius = 10}};
    plan->by_side[sim::Side::Two] = {walk_tests::WalkGoal{.point = {888, 20, 702}, .radius = 10}};
    walk_tests::install_walkers(made->sim, plan);
    // 1200 ticks at 30 a second, run before the copying below so that the views come from bots
    // under way.
    for (int t = 0; t < 40 * 30; ++t) sim::tick(made->sim, false);
    for (const auto& [row, slot] : made->sim.bot_slots) {
      // A bot without a soldier at this moment is left out, so there may be fewer than 64 views;
      // the counters therefore use views.size().
      if (!slot.view.soldier) continue;
      made->views.push_back(slot.view);
      made->walkers.emplace_back();
      walker::start(made->walkers.back(), slot.view);
      made->rngs.push_back(row.value + 1);
    }
    return made;
  }();
  return *w;
}

void walk_round(Walkers& w, double dt) {
  for (size_t i = 0; i < w.views.size(); ++i) {
    sim::BotView& v = w.views[i];
    v.time += dt;
    // These goals must match the plan's in walkers(), or the step would be asked for another way
    // than the bots walked.
    const sim::Vec3 goal = v.team == sim::Side::One ? sim::Vec3{1024, 35, 1024} : sim::Vec3{888, 20, 702};
    const std::optional<body::GroundPoint> point =
        walker::step(w.walkers[i], v, w.rngs[i], *w.world, 1, goal, 10, 1, 0);
    w.list.clear();
    w.list.push_back({life::INPUT_MOUSE_LOOK_Y, life::climb_pitch(w.walkers[i], v).look});
    const sim::Vec3 f = walker::facing(v);
    std::optional<body::GroundPoint> offset;
    // A ground point is x and z, so index 1 pairs with position.z: the point (1030, 1020) seen
    // from x 1024, z 1024 gives the offset (6, -4).
    if (point) offset = body::GroundPoint{(*point)[0] - v.position.x, (*point)[1] - v.position.z};
    life::steer_inputs({f.x, f.z}, offset, w.list);
    life::ladder_inputs(w.walkers[i], v, w.list);
    life::link_jump(w.walkers[i], v, *w.world, w.list);
    life::walk_fight_step(w.walkers[i], v, w.rngs[i], v.player.value, point, point.has_value(), true, w.list, w.out,
                          w.soldiers);
  }
}

void BM_WalkerStepAndInputs(benchmark::State& state) {
  Walkers& w = walkers();
  for (int warm = 0; warm < 60; ++warm) walk_round(w, 1.0 / 30);
  for (auto _ : state) {
    walk_round(w, 1.0 / 30);
    benchmark::DoNotOptimize(w.list.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * w.views.size()));
  state.counters["bots"] = static_cast<double>(w.views.size());
  // An inverted rate is the time per item: 10 rounds of 64 bots in 1.28 ms give 1.28 ms / 640, or
  // 2 us per bot.
  state.counters["us_per_bot"] = benchmark::Counter(static_cast<double>(state.iterations() * w.views.size()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                    benchmark::Counter::OneK::kIs1000);
}
BENCHMARK(BM_WalkerStepAndInputs)->Unit(benchmark::kMicrosecond);

}  // namespace
