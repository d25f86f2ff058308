// The vehicles of the boat and air legs that team think plans in a game of 16 team bots on the demo conquest: each
// is one the leader can walk to, by the team's own view of the mesh when the leg is planned, ground within the
// vehicle's size and 6 m joined to his own; never a boat off the far shore or a helicopter on an island across the
// water, which would send him swimming after it. A bot ordered anew to drive a vehicle he left tries to board it.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <tuple>
#include <utility>

#include "bots/attach/attach.h"
#include "bots/plans/transport.h"
#include "bots/plans/trip.h"
#include "bots/team/member.h"
#include "bots/team/team.h"
#include "bots/team/world_view.h"
#include "server/game.h"
#include "sim/sim.h"
#include "support/bot_demo.h"

namespace {

using sim::Side;

constexpr uint64_t TWELVE_MINUTES = 12 * 60 * 30;

bots::SharedTeam& shared_team(sim::Sim& s, Side side) {
  auto* factory = dynamic_cast<bots::TeamFactory*>(s.factories.at(side).get());
  EXPECT_NE(factory, nullptr);
  return *factory->team();
}

const bots::Mate* mate_of(const bots::ThinkInput& input, uint64_t player) {
  for (const bots::Mate& m : input.mates)
    if (m.player == player) return &m;
  return nullptr;
}

const bots::VehicleRecord* vehicle_of(const bots::ThinkInput& input, uint64_t row) {
  for (const bots::VehicleRecord& v : input.vehicles)
    if (v.row == row) return &v;
  return nullptr;
}

// A bot's view and the bodies' world, for the team's view of the mesh.
struct AnyBot {
  const sim::BotView* view = nullptr;
  body::BodyWorld* world = nullptr;
};

AnyBot any_bot(sim::Sim& s) {
  for (auto& [row, slot] : s.bot_slots) {
    const auto it = s.controllers.find(row);
    if (it == s.controllers.end()) continue;
    if (auto* member = dynamic_cast<bots::TeamMember*>(it->second.get()); member && member->body_world)
      return AnyBot{.view = &slot.view, .world = member->body_world.get()};
  }
  return {};
}

TEST(LegVehicles, EveryBoatOrAircraftALegIsPlannedWithIsOneItsLeaderCanWalkTo) {
  auto level = bot_demo::load("conquest");
  bot_api::set_team_bots(true);
  server::ServerGame game{.sim = server::new_game(*level, 16)};
  game.sim.start_countdown = 0;
  game.sim.round_running = true;
  std::array<double, 2> last{-1, -1};
  // The vehicle leg each squad (by side and leader) had at the last think: its vehicle and when it began.
  std::map<std::pair<size_t, uint64_t>, std::pair<uint64_t, double>> held;
  std::vector<uint32_t> islands;
  uint64_t planned = 0;
  for (uint64_t i = 0; i < TWELVE_MINUTES && game.sim.round_over == sim::RoundOver::Running; ++i) {
    server::advance(game);
    for (size_t side = 0; side < 2; ++side) {
      bots::SharedTeam::Lock lock(shared_team(game.sim, side == 0 ? Side::One : Side::Two));
      const bots::Team& team = lock.team();
      if (team.next_think == last[side]) continue;
      const AnyBot bot = any_bot(game.sim);
      if (!bot.view || !bot.world) continue;  // no bot in play yet: this think is looked at later
      last[side] = team.next_think;
      const bots::ThinkInput& input = team.think_input;
      const team::MemberWorldView world(*bot.view, *bot.world, islands);
      for (const bots::Squad& squad : team.squads) {
        if (!squad.trip) continue;
        const trip::Leg& leg = trip::current_leg(*squad.trip);
        if (!trip::rides(leg) || squad.trip->leg_index != 0) continue;
        const std::pair<uint64_t, double> now{leg.vehicle, squad.trip->leg_started_at};
        auto [it, added] = held.try_emplace({side, squad.leader}, now);
        if (!added && it->second == now) continue;
        it->second = now;
        const bots::Mate* leader = mate_of(input, squad.leader);
        const bots::VehicleRecord* v = vehicle_of(input, leg.vehicle);
        if (!leader || !v || leader->in_vehicle == 1) continue;
        ++planned;
        EXPECT_EQ(world.nav_connected(leader->position, v->position, v->size + trip::BOARD_REACH_M),
                  bots::Connected::Yes)
            << "t=" << game.sim.time << " side " << side + 1 << " squad " << squad.leader << " at ("
            << leader->position.x << ", " << leader->position.z << ") given vehicle " << v->row << " at ("
            << v->position.x << ", " << v->position.z << ")";
      }
    }
  }
  EXPECT_GT(planned, 0u) << "team think planned boat or air legs";
  std::printf("%llu boat or air legs planned for a leader on foot\n", static_cast<unsigned long long>(planned));
}

// A bot whose squad's vehicle carried him to one goal and who left it there may be given it again for the next leg.
// An order to drive it, given anew to him on foot, is a new attempt: his first step under it holds no request to
// leave it made as he got out, which would keep him off it for the rest of the leg (a leader who left his
// helicopter at one goal walked on for the next across the water beside it).
TEST(LegVehicles, ABotOrderedAnewToDriveAVehicleHeLeftIsNotAskingToLeaveIt) {
  auto level = bot_demo::load("conquest");
  bot_api::set_team_bots(true);
  server::ServerGame game{.sim = server::new_game(*level, 16)};
  game.sim.start_countdown = 0;
  game.sim.round_running = true;
  std::map<uint64_t, bots::Role> last;  // by player row: the role of the last step
  uint64_t given = 0, anew = 0;
  for (uint64_t i = 0; i < TWELVE_MINUTES && game.sim.round_over == sim::RoundOver::Running; ++i) {
    server::advance(game);
    for (auto& [row, slot] : game.sim.bot_slots) {
      const auto it = game.sim.controllers.find(row);
      if (it == game.sim.controllers.end()) continue;
      const auto* member = dynamic_cast<const bots::TeamMember*>(it->second.get());
      if (!member || !member->team || slot.view.time < game.sim.time - 0.05) continue;
      bots::Role role;
      {
        bots::SharedTeam::Lock lock(*member->team);
        const auto o = lock.team().orders.find(row.value);
        if (o == lock.team().orders.end()) continue;
        role = o->second.role;
      }
      const bots::Role before = std::exchange(last[row.value], role);
      if (role.tag != bots::RoleTag::Drive || before == role || slot.view.seat) continue;
      ++given;
      const moves::RideState& ride = member->step_state.ride;
      const auto& leave = ride.leave_request;
      if (before.tag == bots::RoleTag::Leader) ++anew;
      // A request from an attempt that failed on foot keeps him off it; one made getting out of it does not.
      EXPECT_FALSE(leave && leave->value == role.id && ride.left_seated)
          << "t=" << game.sim.time << " player " << row.value << " ordered to drive " << role.id
          << " still asks to leave it";
    }
  }
  EXPECT_GT(given, 0u) << "some bot on foot was ordered to drive a vehicle";
  std::printf("%llu drive orders given to bots on foot, %llu of them to leaders\n",
              static_cast<unsigned long long>(given), static_cast<unsigned long long>(anew));
}

}  // namespace
