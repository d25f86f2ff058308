// The two attaches. Both build the shared world first, so that start-up, not the first tick, waits for the
// navigation data; each side's factory holds its own reference to that world.
#include "bots/attach/attach.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "bots/team/member.h"
#include "bots/team/lone_factory.h"
#include "bots/body/world.h"
#include "sim/level.h"

namespace bot_api {
namespace {

// The two process-wide flags of the bots' play: TEAM_BOTS, written once before the game, and whether the notice
// of team play was printed.
std::atomic<bool> team_bots_flag{true};
std::atomic<bool> notice_printed{false};

template <class Maker>
void attach_with(sim::Sim& sim, Maker make) {
  std::shared_ptr<body::BodyWorld> world = body::new_world(sim.level);
  const std::string level = sim.level.world.level;
  for (const sim::Side side : {sim::Side::One, sim::Side::Two}) {
    std::unique_ptr<sim::ControllerFactory> earlier = std::exchange(sim.factories[side], make(level, 0, world));
    earlier.reset();  // an earlier factory goes at once, with what it owns
  }
}

}  // namespace

void set_team_bots(bool team) { team_bots_flag.store(team); }
bool team_bots() { return team_bots_flag.load(); }

void attach_bots(sim::Sim& sim) {
  if (team_bots()) {
    attach_team_bots(sim);
    return;
  }
  attach_with(sim, bots::new_lone_factory);
}

void attach_team_bots(sim::Sim& sim) {
  if (!notice_printed.exchange(true)) {
    std::fputs(fmt::format("bots {}: team bots on both sides\n", BOTS_VERSION).c_str(), stderr);
  }
  attach_with(sim, bots::new_team_factory);
}

}  // namespace bot_api
