// The move step's trace lines, byte for byte: the action line with its optional fields, the wounded and sit
// lines, the me line's fields of a bot on foot, and the move label and way suffix of the still trace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "bots/individual/inputs.h"
#include "member_fixture.h"

namespace {

using moves::MoveKind;
using moves_test::Bot;
using moves_test::ViewGame;

// Built on the first call and shared by the cases that need a view. Each of them edits its own
// BotView variable and leaves the game as it was, so no case depends on another having run first.
ViewGame& game() {
  static ViewGame g;
  return g;
}

TEST(ActionLine, PrintsTheKindsAndTheSituationsOptionalFields) {
  moves::MoveSituation s{.has_enemy = 1, .enemy_m = 42.9f, .health = 0.456f};
  // Metres are cut to whole numbers while health is rounded to two places: 42.9 prints 42, but
  // 0.456 prints 0.46. Fields whose flag is left unset print None.
  EXPECT_EQ(moves::action_line(12.345, 7, MoveKind::GoToGoal, MoveKind::Fight, s),
            "action t=12.3 p=7 GoToGoal -> Fight health 0.46 enemy Some(42) wounded None medic None damaged None\n");
  // The negative distance tells cutting toward zero from rounding down: -3.7 must print -3, not
  // -4.
  moves::MoveSituation care{.medic_known = 1, .medic_m = 15.5f, .repair_known = 1, .repair_m = -3.7f,
                            .wounded_known = 1, .wounded_m = 12.0f, .wounded_health = 0.45f, .health = 1.0f};
  EXPECT_EQ(moves::action_line(3.0, 12, MoveKind::Heal, MoveKind::FindMedic, care),
            "action t=3.0 p=12 Heal -> FindMedic health 1.00 enemy None wounded Some((12, 0.45)) medic Some(15) "
            "damaged Some(-3)\n");
  // A plain cast of either distance to a 32-bit integer is undefined in C++, so these values hold
  // the conversion to a fixed result at its edges.
  moves::MoveSituation odd{.has_enemy = 1, .enemy_m = NAN, .repair_known = 1, .repair_m = 1e12f, .health = 0.0f};
  EXPECT_EQ(moves::action_line(0.0, 0, MoveKind::Fight, MoveKind::Retreat, odd),
            "action t=0.0 p=0 Fight -> Retreat health 0.00 enemy Some(0) wounded None medic None damaged "
            "Some(2147483647)\n")
      << "NaN whole metres print 0, too large ones the extreme";
}

TEST(WoundedLine, PrintsTheStoredSituationAndTheHeldCover) {
  Bot b(3);
  sim::BotView v = game().view(0);
  // The view is player 0's, so its index is changed to agree with Bot b(3) and the expected p=3.
  v.player = sim::PlayerRow(3);
  v.time = 40.0;
  v.health = 0.25f;
  b.state.kind = MoveKind::TakeCover;
  // Offset along x alone, so the distance is 9.9 m wherever the player stands; it prints as 9, and
  // a small float error cannot change that.
  b.state.enemy.cover = sim::Vec3{v.position.x + 9.9f, v.position.y, v.position.z};
  b.life->break_contact = true;
  const moves::MoveSituation s{.has_enemy = 1, .enemy_m = 31, .since_seen = 2.4f, .urgent = 0};
  moves::Member m = b.member();
  EXPECT_EQ(moves::wounded_line(m, v, s),
            "wounded t=40 p=3 TakeCover health 0.25 urgent false enemy Some(31) since 2 medic None cover Some(9) "
            "break true inside false\n");
  // Here the cover prints as a point, not a distance. The point depends on where the demo puts the
  // player, so the expected text is built from it, each coordinate cut toward zero. The same
  // since_seen of 2.4 keeps its decimal here but prints as 2 in the wounded line.
  EXPECT_EQ(moves::sit_line(m, s),
            fmt::format("   sit urgent false enemy Some(31) since 2.4 no_cover false medic None cover Some([{}, {}, "
                        "{}]) retreat None\n",
                        static_cast<int32_t>(b.state.enemy.cover->x), static_cast<int32_t>(b.state.enemy.cover->y),
                        static_cast<int32_t>(b.state.enemy.cover->z)));
}

TEST(MeLine, PrintsAMemberOnFoot) {
  Bot b(0);
  sim::BotView v = game().view(0);
  v.position = {100.7f, 20.2f, -30.9f};
  v.time = 1.5;
  v.health = 1.0f;
  moves::MoveOrders orders;
  orders.role = bots::Role{.tag = bots::RoleTag::Follow, .id = 2};
  orders.drive_word = 3;
  b.state.kind = MoveKind::GoToGoal;
  // The axes print in list order by input number, so the expected text also fixes throttle as 3
  // and look x as 4.
  const std::vector<sim::ControlInput> out{{life::INPUT_THROTTLE, 1.0f}, {life::INPUT_LOOK_X, -0.25f}};
  moves::Member m = b.member();
  EXPECT_EQ(moves::me_line(m, v, orders, out),
            "me t=1.5 pos [100, 20, -30] own vehicle None Follow(2) GoToGoal health 1.00 seat None inside None "
            "gives_up None go_round None veh None wait 0.0 outside 3 escort None step None path 0 next None run None "
            "flight None axes [(3, 1.0), (4, -0.25)]\n");
}

TEST(StillLabel, NamesTheKindAndTheHeldThreatsCause) {
  moves::MoveState st;
  st.kind = MoveKind::TakeCover;
  EXPECT_EQ(moves::move_label(st, 10.0), "TakeCover");
  st.enemy.threat = moves::Threat{.state = moves::ThreatState::Found, .until = 11.0, .source = moves::SpotCause::ShotHeard};
  EXPECT_EQ(moves::move_label(st, 10.0), "TakeCover+ShotHeard");
  // The end time is exclusive: a threat held until 11.0 has already lost its suffix at 11.0.
  EXPECT_EQ(moves::move_label(st, 11.0), "TakeCover") << "expired";
  st.enemy.threat.source = moves::SpotCause::Heard;
  // An Unknown threat still names its cause while its time runs.
  st.enemy.threat.state = moves::ThreatState::Unknown;
  EXPECT_EQ(moves::move_label(st, 10.0), "TakeCover+Heard");
}

// Conditions are added one by one and none is cleared, so the order of the steps proves the
// precedence: rest hides queued, and queued hides turn.
TEST(StillLabel, TheSuffixFollowsTheWayState) {
  Bot b(0);
  sim::BotView v = game().view(0);
  v.time = 5.0;
  const std::vector<sim::ControlInput> turning{{life::INPUT_LOOK_X, 0.6f}};
  // A look input of exactly 0.5 does not count as turning.
  const std::vector<sim::ControlInput> straight{{life::INPUT_LOOK_X, 0.5f}};
  EXPECT_EQ(moves::way_suffix(*b.life, v, straight), ":nopath");
  b.life->walker.way = {{1, 2, 3}};
  EXPECT_EQ(moves::way_suffix(*b.life, v, straight), "");
  EXPECT_EQ(moves::way_suffix(*b.life, v, turning), ":turn");
  b.life->walker.retry_goal = body::GroundPoint{1, 3};
  EXPECT_EQ(moves::way_suffix(*b.life, v, turning), ":queued");
  // Half a second after the view's time of 5.0, so the rest is still running.
  b.life->walker.wake_at = 5.5;
  EXPECT_EQ(moves::way_suffix(*b.life, v, turning), ":rest");
}

}  // namespace
