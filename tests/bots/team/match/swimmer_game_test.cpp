// The swimmers of games of team bots on the demo conquest: a team bot on foot in the water makes for somewhere.
// None treads water in one place for long, whatever his step asks of him. The demo's carrier holds planes on its
// deck, above the reach of a swimmer under them: a bot that chose one to board from the water swam under its entry
// point and stood there, the use key pressed, until his choice ran out. An engineer swam to a helicopter sunk off
// the shore and stood beside it in the water, mending what the water wore down, until his task ran out. A medic
// who gives a wounded mate health in the water is about his task, not treading it: his stay starts afresh at every
// tick his patient's health rises, and counts again from the first tick it does not.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "bots/attach/attach.h"
#include "bots/individual/life.h"
#include "bots/team/member.h"
#include "server/game.h"
#include "sim/sim.h"
#include "support/bot_demo.h"

namespace {

constexpr uint64_t TWELVE_MINUTES = 12 * 60 * 30;
// A swimmer's body floats this far under the surface or deeper.
constexpr float SWIMMER_BELOW_M = 0.3f;
// Still: within this many metres of where the stay began ...
constexpr float STILL_M = 3.0f;
// ... for longer than this.
constexpr double STILL_S = 20.0;

struct Stay {
  sim::Vec3 from{};
  double since = 0;
  bool told = false;
};

// The member's activity, move choice and supply task, for the failure line.
std::string doing_of(const sim::Sim& s, sim::PlayerRow row) {
  const auto it = s.controllers.find(row);
  if (it == s.controllers.end()) return "?";
  const auto* member = dynamic_cast<const bots::TeamMember*>(it->second.get());
  if (!member || !member->life) return "?";
  const life::Life& l = *member->life;
  return "activity " + std::string(l.activity) + ", move " + std::string(moves::name(member->step_state.kind)) +
         ", supply task " + std::to_string(static_cast<int>(l.supply.task)) + " target " +
         std::to_string(l.supply.target);
}

// The mate the member is healing, when his supply task is a heal of a mate.
std::optional<uint64_t> patient_of(const sim::Sim& s, sim::PlayerRow row) {
  const auto it = s.controllers.find(row);
  if (it == s.controllers.end()) return std::nullopt;
  const auto* member = dynamic_cast<const bots::TeamMember*>(it->second.get());
  if (!member || !member->life || member->life->supply.task != life::SupplyTask::HealMate) return std::nullopt;
  return member->life->supply.target;
}

// The health share the bot's view last gave of that player; none when he is not a bot or his view is of an
// earlier tick (dead).
std::optional<float> health_of(const sim::Sim& s, uint64_t player) {
  const auto it = s.bot_slots.find(sim::PlayerRow(player));
  if (it == s.bot_slots.end() || !(it->second.view.time > s.time - 0.05)) return std::nullopt;
  return it->second.view.health;
}

struct Patient {
  uint64_t player = 0;
  float health = 0;
};

class Swimmers : public testing::TestWithParam<size_t> {};

TEST_P(Swimmers, NoTeamBotTreadsWaterInOnePlaceForLong) {
  auto level = bot_demo::load("conquest");
  bot_api::set_team_bots(true);
  server::ServerGame game{.sim = server::new_game(*level, GetParam())};
  game.sim.start_countdown = 0;
  game.sim.round_running = true;
  const float water = static_cast<float>(game.sim.level.world.water_level);
  std::map<uint64_t, Stay> stays;  // by player row, while the bot swims
  std::map<uint64_t, Patient> patients;  // by the medic's player row: his patient's health at the last tick
  uint64_t swim_ticks = 0;
  uint64_t still = 0;
  for (uint64_t i = 0; i < TWELVE_MINUTES && game.sim.round_over == sim::RoundOver::Running; ++i) {
    server::advance(game);
    for (const auto& [row, slot] : game.sim.bot_slots) {
      const sim::BotView& v = slot.view;
      // The view of this tick (a dead bot's view is not refreshed).
      const bool swims = v.time > game.sim.time - 0.05 && !v.seat && v.health > 0 &&
                         v.position.y < water - SWIMMER_BELOW_M;
      // Whether the bot heals a mate whose health rose since the last tick.
      bool gives = false;
      const std::optional<uint64_t> patient = patient_of(game.sim, row);
      const std::optional<float> health = patient ? health_of(game.sim, *patient) : std::nullopt;
      if (health) {
        const auto last = patients.find(row.value);
        gives = last != patients.end() && last->second.player == *patient && *health > last->second.health;
        patients[row.value] = Patient{.player = *patient, .health = *health};
      } else {
        patients.erase(row.value);
      }
      if (!swims) {
        stays.erase(row.value);
        continue;
      }
      ++swim_ticks;
      auto [it, added] = stays.try_emplace(row.value, Stay{.from = v.position, .since = v.time});
      Stay& s = it->second;
      if (gives || std::hypot(v.position.x - s.from.x, v.position.z - s.from.z) > STILL_M) {
        s = Stay{.from = v.position, .since = v.time};
        continue;
      }
      if (!s.told && v.time - s.since > STILL_S) {
        s.told = true;
        ++still;
        ADD_FAILURE() << "player " << row.value << " treads water at (" << v.position.x << ", " << v.position.z
                      << ") since t=" << s.since << " (now " << v.time << "), " << doing_of(game.sim, row);
      }
    }
  }
  EXPECT_EQ(still, 0u);
  EXPECT_GT(swim_ticks, 0u) << "some bot swam in the game";
  std::printf("%llu ticks of swimming bots\n", static_cast<unsigned long long>(swim_ticks));
}

// Team bots of the game: 20, and 32, where an engineer swam to a helicopter sunk off the shore and stood in the
// water mending it until his task ran out.
INSTANTIATE_TEST_SUITE_P(TeamBots, Swimmers, testing::Values(size_t{20}, size_t{32}),
                         [](const testing::TestParamInfo<size_t>& info) { return std::to_string(info.param); });

}  // namespace
