// 16 and 64 team bots on the demo level, made by the server's game and played for a simulated minute first: the
// member tick per member (whole, and its own part before the individual step) and the member's radio, on the views
// the bot phase built; items per second count members.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bots/attach/attach.h"
#include "bots/team/member.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_level.h"
#include "server/game.h"
#include "sim/sim.h"

namespace {

std::unique_ptr<sim::Sim> team_game(size_t bots) {
  bot_api::set_team_bots(true);
  auto s = std::make_unique<sim::Sim>(server::new_game(gamemaker::demo_level_or_stop(), bots));
  s->start_countdown = 0;
  s->round_running = true;
  for (int i = 0; i < 60 * 30; ++i) sim::tick(*s);
  return s;
}

template <class Work>
void each_member(sim::Sim& s, int64_t& count, Work work) {
  for (auto& [row, controller] : s.controllers) {
    auto* m = dynamic_cast<bots::TeamMember*>(controller.get());
    const auto slot = s.bot_slots.find(row);
    if (m == nullptr || slot == s.bot_slots.end()) continue;
    slot->second.view.view_cache.filled = false;
    work(*m, slot->second.view);
    ++count;
  }
}

void BM_MemberTick(benchmark::State& state) {
  auto s = team_game(static_cast<size_t>(state.range(0)));
  std::vector<sim::ControlInput> out;
  int64_t members = 0;
  for (auto _ : state) {
    each_member(*s, members, [&](bots::TeamMember& m, sim::BotView& v) { team::tick(m, v, out); });
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(members);
}
BENCHMARK(BM_MemberTick)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_MemberTickBeforeTheStep(benchmark::State& state) {
  auto s = team_game(static_cast<size_t>(state.range(0)));
  moves::StepContext ctx;
  int64_t members = 0;
  for (auto _ : state) {
    each_member(*s, members, [&](bots::TeamMember& m, sim::BotView& v) { team::member_context(m, v, ctx); });
    benchmark::DoNotOptimize(&ctx);
  }
  state.SetItemsProcessed(members);
}
BENCHMARK(BM_MemberTickBeforeTheStep)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_MemberRadio(benchmark::State& state) {
  auto s = team_game(static_cast<size_t>(state.range(0)));
  int64_t members = 0;
  for (auto _ : state) {
    each_member(*s, members, [&](bots::TeamMember& m, sim::BotView& v) {
      auto call = team::radio(m, v);
      benchmark::DoNotOptimize(call);
    });
  }
  state.SetItemsProcessed(members);
}
BENCHMARK(BM_MemberRadio)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
