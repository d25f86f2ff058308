// A member its side leaves Free plays as a lone bot, but the move step still gives it the pilot fields it gives
// every member in a vehicle: the order-given flag and the dogfight and VTOL flags from its switches. Only the
// airship flag stays off for it, so a Free pilot flies an airship through the plane's body.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "game/entry/entry.h"
#include "gamemaker/level_transports.h"
#include "member_fixture.h"

namespace {

using moves_test::Bot;
using moves_test::ViewGame;

// Seats a bot of the aircraft's side in its pilot seat by the game's seat entry and ticks once, so that its slot
// keeps a view from the seat; answers the player.
std::optional<uint64_t> seated(ViewGame& g, std::string_view craft, double x, double z, sim::Side side) {
  sim::Sim& s = *g.sim;
  std::optional<sim::ObjectRow> vehicle;
  for (uint64_t r = 0; r < s.control_objects.size(); ++r) {
    const sim::ObjectRow row(r);
    if (!s.control_objects.contains(row)) continue;
    const sim::ControlObject& o = s.control_objects[row];
    if (!o.removed && o.template_name == craft &&
        std::hypot(o.mover.body.position.x - x, o.mover.body.position.z - z) < 5.0) {
      vehicle = row;
    }
  }
  if (!vehicle) return std::nullopt;
  for (uint64_t p = 0; p < s.players.size(); ++p) {
    const sim::Player& player = s.players[sim::PlayerRow(p)];
    if (player.team != side || !player.soldier || s.control_objects[*player.soldier].in_vehicle) continue;
    const sim::Vec3 at = s.control_objects[*vehicle].mover.body.position;
    g.place(p, {at.x + 3.0f, at.y + 1.0f, at.z});
    entry::enter_seat(s, *player.soldier, *vehicle, 0);
    sim::tick(s);
    return p;
  }
  return std::nullopt;
}

struct Case {
  std::string name;
  std::string_view craft;
  double x, z;
  sim::Side side;
  bots::RoleTag role;
  bool vtol_switch;
  bool airship_mode;  // expected
};

TEST(FreePilot, AFreeMemberGetsThePilotFieldsWithoutTheAirshipFlag) {
  const std::vector<Case> cases{
      {"Free in the jet", gamemaker::DEMO_VTOL_PLANE, gamemaker::DEMO_HARRIER_X_M, gamemaker::DEMO_HARRIER_Z_M,
       sim::Side::Two, bots::RoleTag::Free, true, false},
      {"Free in the jet, VTOL switched off", gamemaker::DEMO_VTOL_PLANE, gamemaker::DEMO_HARRIER_X_M,
       gamemaker::DEMO_HARRIER_Z_M, sim::Side::Two, bots::RoleTag::Free, false, false},
      {"Free in the airship", gamemaker::DEMO_AIRSHIP, gamemaker::DEMO_AIRSHIP_X_M, gamemaker::DEMO_AIRSHIP_Z_M,
       sim::Side::One, bots::RoleTag::Free, true, false},
      {"a leader in the airship", gamemaker::DEMO_AIRSHIP, gamemaker::DEMO_AIRSHIP_X_M, gamemaker::DEMO_AIRSHIP_Z_M,
       sim::Side::One, bots::RoleTag::Leader, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewGame g(8);
    const std::optional<uint64_t> p = seated(g, c.craft, c.x, c.z, c.side);
    ASSERT_TRUE(p) << "a bot of its side sits in it";
    sim::BotView v = g.view(*p);
    ASSERT_TRUE(v.seat);
    ASSERT_EQ(v.seat->seat, 0u);
    Bot b(*p, g.world());
    b.switches.vtol = c.vtol_switch;
    b.switches.dogfight = false;
    moves::StepContext context;
    context.orders.role = bots::Role{.tag = c.role, .id = *p};
    std::vector<sim::ControlInput> out;
    moves::step(out, b.member(), v, context);
    const pilot::PilotState& pilot = b.life->pilot;
    EXPECT_TRUE(pilot.order_given);
    EXPECT_EQ(pilot.vtol_allowed, c.vtol_switch);
    EXPECT_FALSE(pilot.dogfight_allowed);
    EXPECT_EQ(pilot.airship_mode, c.airship_mode);
    EXPECT_FALSE(out.empty()) << "the life step flew it";
  }
}

}  // namespace
