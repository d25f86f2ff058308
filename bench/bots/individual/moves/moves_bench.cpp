// The move step's cost per member: 16 and 64 team bots of a server game on the demo level, 40 s into the round,
// each stepped again as a leader sent to the village on the view the bot phase built for it, the clock moving a tick a round. The life step
// alone on the same views gives the part of the move step that is its own.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "bots/attach/stand_in.h"
#include "bots/individual/life.h"
#include "bots/individual/moves/moves.h"
#include "bots/params/params.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_level.h"
#include "server/game.h"

namespace {

struct Member {
  std::unique_ptr<life::Life> life;
  moves::MoveState state;
  moves::StepMarks marks;
  moves::SlotState slot;
  moves::StepContext context;  // leads, goes for the village
};

struct Members {
  sim::Sim sim;
  params::BotParams params;
  std::vector<sim::BotView> views;
  std::vector<Member> members;
  std::vector<std::unique_ptr<life::Life>> lone;  // the same lives stepped by the life step alone
  std::vector<sim::ControlInput> out;
};

Members& members(size_t bots) {
  static std::map<size_t, Members*> made;
  Members*& m = made[bots];
  if (m) return *m;
  m = new Members{server::new_game(gamemaker::demo_level_or_stop(), bots)};
  m->sim.start_countdown = 0;
  m->sim.round_running = true;
  for (int t = 0; t < 40 * 30; ++t) sim::tick(m->sim, false);
  const std::shared_ptr<body::BodyWorld> world = bots::shared_world(*m->sim.factories.at(sim::Side::One));
  for (const auto& [row, slot] : m->sim.bot_slots) {
    if (!slot.view.soldier) continue;
    m->views.push_back(slot.view);
    m->members.push_back(Member{.life = life::new_life(life::LevelTuning{}, world, row.value, 0)});
    m->members.back().context.orders = bots::Orders{.role = {.tag = bots::RoleTag::Leader}, .goal = bots::flag_goal(2)};
    m->lone.push_back(life::new_life(life::LevelTuning{}, world, row.value, 0));
  }
  return *m;
}

void round(Members& m, bool with_step) {
  for (size_t i = 0; i < m.views.size(); ++i) {
    sim::BotView& v = m.views[i];
    v.time += 1.0 / 30;
    v.view_cache.filled = false;
    if (with_step) {
      Member& b = m.members[i];
      moves::step(m.out,
                  moves::Member{.life = *b.life, .step_state = b.state, .step_marks = b.marks, .params = m.params,
                                .switches = moves::MEMBER_SWITCHES, .skill = 1, .slot_state = b.slot},
                  v, b.context);
    } else {
      life::tick(*m.lone[i], v, m.out);
    }
  }
}

void run(benchmark::State& state, bool with_step) {
  Members& m = members(static_cast<size_t>(state.range(0)));
  for (int warm = 0; warm < 60; ++warm) round(m, with_step);
  for (auto _ : state) round(m, with_step);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(m.views.size()));
  state.counters["us_per_member"] = benchmark::Counter(
      static_cast<double>(state.iterations() * m.views.size()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_MoveStep(benchmark::State& state) { run(state, true); }
void BM_LifeStepAlone(benchmark::State& state) { run(state, false); }

BENCHMARK(BM_MoveStep)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LifeStepAlone)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
