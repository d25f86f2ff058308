// A bot's fighting per bot and tick with 64 bots on the demo level: 32 soldiers of each side in two lines 60 m
// apart at base 1, spawned by the game. Full target choice (every call a full choice), tracking between choices,
// the aim step with the line-of-fire check, and the firing decision; each iteration serves all 64 bots, so the
// time per bot is the iteration's time over 64 (items per second counts bots).
#include <benchmark/benchmark.h>

#include <vector>

#include "bots/api/views.h"
#include "bots/individual/aim.h"
#include "bots/individual/fire.h"
#include "bots/individual/targets.h"
#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_level.h"
#include "physics/soldier/view.h"
#include "sim/sim.h"

namespace {

// Times the parts of a bot's fighting one by one on a battle line that stands still. Field spawns
// the soldiers through the game, moves them into place and writes their views by hand instead of
// taking them from the bot phase. The benchmarks share that one Field, so fire states and view
// times changed by one carry over to the next.
constexpr int BOTS = 64;

struct Field {
  sim::Sim sim = sim::Sim::create(gamemaker::demo_level_or_stop(), 1.0 / 30);
  std::vector<sim::BotView> views;
  std::vector<life::FireState> states;

  Field() {
    sim.round_running = true;
    sim::start_round(sim);
    std::vector<sim::PlayerRow> rows;
    for (int i = 0; i < BOTS; ++i) rows.push_back(players::join(sim, i % 2 ? sim::Side::Two : sim::Side::One));
    // 20 s of play for the spawns; the loop below stops the program if a player still has no
    // soldier, since the bodies are reached through it.
    for (int t = 0; t < 600; ++t) sim::tick(sim);
    for (int i = 0; i < BOTS; ++i) {
      const sim::Player& p = sim.players[rows[i]];
      if (!p.soldier) std::abort();
      sim::ControlObject& s = sim.control_objects[*p.soldier];
      // Even players stand at x 250 and odd ones at x 310, each pair sharing a z 3 m on from the
      // last: players 0 and 1 are at z 150, players 62 and 63 at z 243.
      s.mover.body.position = sim::Vec3{250.0f + 60.0f * (i % 2), 21, 150.0f + 3.0f * (i / 2)};
    }
    for (int i = 0; i < BOTS; ++i) {
      const sim::Player& p = sim.players[rows[i]];
      const sim::ControlObject& s = sim.control_objects[*p.soldier];
      // The eye is worked out from the moved body, so this has to follow the placing above.
      const soldier::EyeFrame eye = soldier::eye_frame(*s.soldier_anim, s.mover.body);
      views.push_back(sim::BotView{.player = rows[i], .rounds = 30, .spare_rounds = 60, .team = p.team,
                                   .soldier = p.soldier, .position = s.mover.body.position, .eye = eye.position,
                                   .axes = eye.axes, .sim = &sim, .time = sim.time});
      states.emplace_back();
      states.back().armour_filter = true;
    }
  }
};

Field& field() {
  // Built on the first call and kept, which also keeps sim at the address the views point to.
  static Field f;
  return f;
}

void BM_FullChoice(benchmark::State& state) {
  Field& f = field();
  life::RandomStream random{.state = 1};
  for (auto _ : state) {
    for (int i = 0; i < BOTS; ++i) {
      sim::BotView& v = f.views[i];
      life::FireState& s = f.states[i];
      // The views' time is well past 0, so a full choice is due on every call.
      s.next_scan = 0;
      const auto& views = bot_api::player_views(v);
      life::enemy_candidates(s, v, v.eye, views, s.lists.enemies);
      life::choose_target(s, v, random, v.eye, 150, s.lists.enemies);
    }
  }
  state.SetItemsProcessed(state.iterations() * BOTS);
}
BENCHMARK(BM_FullChoice)->Unit(benchmark::kMicrosecond);

void BM_Tracking(benchmark::State& state) {
  Field& f = field();
  life::RandomStream random{.state = 1};
  // One full choice for each bot before the timing, so that the loop starts from its result.
  for (int i = 0; i < BOTS; ++i) {
    f.states[i].next_scan = 0;
    life::choose_target(f.states[i], f.views[i], random, f.views[i].eye, 150, bot_api::player_views(f.views[i]));
  }
  for (auto _ : state) {
    for (int i = 0; i < BOTS; ++i) {
      sim::BotView& v = f.views[i];
      // Set 1 s ahead of the view's clock each time, so the next full choice never falls due and
      // only the tracking is timed.
      f.states[i].next_scan = v.time + 1;
      life::choose_target(f.states[i], v, random, v.eye, 150, bot_api::player_views(v));
    }
  }
  state.SetItemsProcessed(state.iterations() * BOTS);
}
BENCHMARK(BM_Tracking)->Unit(benchmark::kMicrosecond);

void BM_AimAndLineOfFire(benchmark::State& state) {
  Field& f = field();
  std::vector<sim::ControlInput> out;
  for (auto _ : state) {
    for (int i = 0; i < BOTS; ++i) {
      sim::BotView& v = f.views[i];
      life::FireState& s = f.states[i];
      out.clear();
      // The point lies 60 m straight ahead of the eye, the distance between the lines, whatever
      // target the state holds.
      const sim::Vec3 aim = v.eye + life::forward_of(v.axes) * 60.0f;
      const bool aimed = life::aim_at(s, out, v.axes, v.eye, aim, 8, 4);
      life::fire_check(s, v, aimed, aim, bot_api::player_views(v));
    }
  }
  state.SetItemsProcessed(state.iterations() * BOTS);
}
BENCHMARK(BM_AimAndLineOfFire)->Unit(benchmark::kMicrosecond);

void BM_FiringDecision(benchmark::State& state) {
  Field& f = field();
  life::RandomStream random{.state = 1};
  std::vector<sim::ControlInput> out;
  bool toggle = false;
  for (auto _ : state) {
    for (int i = 0; i < BOTS; ++i) {
      sim::BotView& v = f.views[i];
      out.clear();
      life::fire_at_target(f.states[i], v, random, toggle, out, weapons::ItemClass::Repeating, 60, true, 150);
      // Only this benchmark moves the views' clocks, one tick per bot and iteration, so waits
      // measured against the view's time can run out: 30 iterations make 1 s.
      v.time += 1.0 / 30;
    }
  }
  state.SetItemsProcessed(state.iterations() * BOTS);
}
BENCHMARK(BM_FiringDecision)->Unit(benchmark::kMicrosecond);

}  // namespace
