// The move step's four position searches, searches per second over the views of 16 bots in play on the demo
// level: the hide spot against a threat 40 m off, the shot source, the visible enemy and the retreat point.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bots/individual/moves/searches.h"
#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_level.h"
#include "sim/sim.h"

namespace {

constexpr size_t BOTS = 16;

// Adds nothing to the control inputs, makes no radio call and picks no spawn point, so the bots do
// nothing of their own while the sim still builds a view for each slot.
struct Reader final : sim::BotController {
  void tick(sim::BotView& view, std::vector<sim::ControlInput>&) override { benchmark::DoNotOptimize(view.eye); }
  std::optional<sim::RadioCall> radio(sim::BotView&) override { return std::nullopt; }
  sim::SpawnChoice spawn_choice(sim::SpawnView&) override { return {}; }
};
struct ReaderFactory final : sim::ControllerFactory {
  std::unique_ptr<sim::BotController> make_controller(sim::PlayerRow) override { return std::make_unique<Reader>(); }
};

// The views are copies taken once after the warm-up, so the sim is not ticked again and the
// searches see a frozen scene. The sim is declared first and so destroyed last, after the views
// taken from it.
struct Game {
  std::unique_ptr<sim::Sim> sim;
  std::vector<sim::BotView> views;
  moves::SearchLists lists;

  Game() : sim(std::make_unique<sim::Sim>(sim::Sim::create(gamemaker::demo_level_or_stop(), 1.0 / 30))) {
    sim->round_running = true;
    sim::start_round(*sim);
    // Both sides need a factory, since the players below are added without naming a side.
    sim->factories.emplace(sim::Side::One, std::make_unique<ReaderFactory>());
    sim->factories.emplace(sim::Side::Two, std::make_unique<ReaderFactory>());
    for (size_t i = 0; i < BOTS; ++i) players::add_player(*sim, sim::Side::None, true);
    sim->bot_target = BOTS;
    // 300 ticks of 1/30 s are 10 s of play, time for bots to spawn before their views are copied.
    for (int t = 0; t < 300; ++t) sim::tick(*sim);
    for (const auto& [row, slot] : sim->bot_slots) {
      // A slot without a soldier has no place to search from, so fewer than 16 views may remain.
      if (slot.view.soldier) views.push_back(slot.view);
    }
  }
};

template <class Search>
void run(benchmark::State& state, Search search) {
  Game g;
  // Without this check the modulus below would divide by zero.
  if (g.views.empty()) {
    state.SkipWithError("no bot in play");
    return;
  }
  size_t i = 0;
  for (auto _ : state) {
    // Takes the views in turn, so the result averages over different places: with 16 views, i = 16
    // comes back to view 0.
    sim::BotView& v = g.views[i++ % g.views.size()];
    benchmark::DoNotOptimize(search(v, g.lists));
  }
  state.SetItemsProcessed(state.iterations());  // searches
}

void BM_HideSpot(benchmark::State& state) {
  run(state, [](const sim::BotView& v, moves::SearchLists&) {
    // The threat is put 40 m away along negative x at the bot's own height, so it is relative to
    // each view and not a fixed place on the level.
    return moves::hide_spot(v, sim::Vec3{v.position.x - 40, v.position.y, v.position.z});
  });
}
BENCHMARK(BM_HideSpot);

void BM_ShotSource(benchmark::State& state) {
  run(state, [](const sim::BotView& v, moves::SearchLists& lists) { return moves::shot_source(v, 150, 0, lists); });
}
BENCHMARK(BM_ShotSource);

void BM_VisibleEnemy(benchmark::State& state) {
  run(state, [](const sim::BotView& v, moves::SearchLists& lists) { return moves::visible_enemy(v, 2000, lists); });
}
BENCHMARK(BM_VisibleEnemy);

void BM_RetreatPoint(benchmark::State& state) {
  // Uses the same made-up threat as the hide spot benchmark. The lists come from the Game and are
  // passed to each search again, so they outlive a single call.
  run(state, [](const sim::BotView& v, moves::SearchLists& lists) {
    return moves::retreat_point(v, sim::Vec3{v.position.x - 40, v.position.y, v.position.z}, 60, lists);
  });
}
BENCHMARK(BM_RetreatPoint);

}  // namespace
