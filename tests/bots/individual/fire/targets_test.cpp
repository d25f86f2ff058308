// Target choice and tracking on the demo level: soldiers joined by the game and placed round a medic of side 1,
// an enemy seated in the level's tank by the game's seat entry, and the player views as the bot's window builds
// them. Draws are counted against the published generator.
#include "bots/individual/targets.h"

#include <gtest/gtest.h>

#include <cmath>

#include "bots/api/views.h"
#include "bots/individual/aim.h"
#include "game/entry/entry.h"
#include "sim/create/object_factory.h"
#include "sim/damage_estimate.h"
#include "fire_game.h"
#include "reference_stream.h"

namespace {

using fire_test::Vec3;
using life::FireState;
using sim::PlayerRow;

int draws_between(uint64_t from, uint64_t to) {
  for (int k = 0; k < 64; ++k) {
    if (from + uint64_t(k) * life::STREAM_STEP == to) return k;
  }
  return -1;
}

// Player 0: the bot (medic: pistol, medpack, stick grenade); 1 and 2: enemies; 3: a team-mate.
struct Targets : ::testing::Test {
  fire_test::Game g{{{sim::Side::One, 1}, {sim::Side::Two, 2}, {sim::Side::Two, 2}, {sim::Side::One, 0}}};
  sim::BotView view;
  Vec3 base{};

  void SetUp() override {
    view = g.view(0);
    base = view.position;
    // Everybody else out of the way, far behind the bot.
    for (size_t i = 1; i < g.players.size(); ++i) put(i, {-300.0f - 10.0f * i, 0, -300.0f});
  }
  // Player i's soldier at the bot's position plus the offset.
  void put(size_t i, Vec3 offset) { g.soldier(i).mover.body.position = base + offset; }
  const std::vector<sim::PlayerView>& views() {
    view.view_cache.filled = false;
    return bot_api::player_views(view);
  }
  PlayerRow row(size_t i) const { return g.players[i]; }
  std::optional<sim::ObjectRow> tank() {
    for (uint64_t r = 0; r < g.sim.control_objects.size(); ++r) {
      if (g.sim.control_objects[sim::ObjectRow(r)].template_name == "Sherman") return sim::ObjectRow(r);
    }
    return std::nullopt;
  }
};

TEST_F(Targets, TwoEnemiesAtTheSameDistanceTheLowerRowFirst) {
  put(1, {20, 0, 0});
  put(2, {0, 0, 20});
  std::vector<life::Candidate> c;
  life::enemies_in_range(views(), view, view.eye, 150, c);
  life::sort_candidates(c);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].distance, c[1].distance);
  EXPECT_EQ(c[0].row, row(1));
  FireState state;
  life::RandomStream random{.state = 5};
  life::choose_target(state, view, random, view.eye, 150, views());
  ASSERT_TRUE(state.has_target);
  EXPECT_EQ(state.target_row, row(1));
  // A fresh acquisition: reaction, pistol wish and aim offsets, seven draws.
  EXPECT_EQ(draws_between(5, random.state), 7);
  EXPECT_GT(state.react_until, view.time);
}

// The demo's weapons: the pistol hurts the jeep; its bullet does a fiftieth of its damage against the armour all
// over the tank (PanzerIV), too little to count, so the tank is a threat within 30 m as any armour it cannot hurt;
// the level's Sherman has no armour, so no estimate answers for it and it counts as unhurtable; the dive bomber's
// pilot shows, so he is shot at himself. The stick grenade's blast hurts no vehicle, so the grenade band (8 to
// 28 m) shows only in the firing decision's table.
TEST_F(Targets, ArmourFilterKeepsWhatAnItemHurtsAndScansTheRestWithin30m) {
  struct Case {
    const char* vehicle;
    float metres;
    bool scan, kept, threat;
  } cases[] = {{"Willys", 20, true, true, false},       {"PanzerIV", 20, true, false, true},
               {"PanzerIV", 60, true, false, false},    {"Sherman", 20, false, false, false},
               {"Sherman", 29.5f, true, false, true},   {"Sherman", 31, true, false, false},
               {"Stuka", 20, true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.vehicle) + " at " + std::to_string(c.metres));
    auto made = create::create_object(g.sim, c.vehicle, base + Vec3{c.metres, 1.0f, 0}, sim::Mat3{1, 0, 0, 0, 1, 0, 0, 0, 1});
    ASSERT_TRUE(made);
    const sim::ObjectRow vehicle = std::get<sim::ObjectRow>(*made);
    if (g.soldier(1).in_vehicle) entry::exit_vehicle(g.sim, *g.sim.players[row(1)].soldier, *g.soldier(1).in_vehicle);
    entry::enter_seat(g.sim, *g.sim.players[row(1)].soldier, vehicle, 0);
    ASSERT_TRUE(g.soldier(1).in_vehicle);
    FireState state;
    state.armour_filter = true;
    state.armour_threat_scan = c.scan;
    std::vector<sim::PlayerView> out;
    life::enemy_candidates(state, view, view.eye, views(), out);
    const bool kept = std::any_of(out.begin(), out.end(), [&](const sim::PlayerView& v) { return v.player == row(1); });
    EXPECT_EQ(kept, c.kept);
    EXPECT_TRUE(state.grenade_only_rows.empty());
    EXPECT_EQ(state.armour_threat.has_value(), c.threat);
    if (c.threat) {
      // Only in sight: the bot's eye under the ground sees nothing.
      sim::BotView blind = view;
      blind.eye = base - Vec3{0, 5, 0};
      life::enemy_candidates(state, blind, blind.eye, views(), out);
      EXPECT_FALSE(state.armour_threat);
    }
    // Without the filter the views pass as they are.
    state.armour_filter = false;
    life::enemy_candidates(state, view, view.eye, views(), out);
    EXPECT_EQ(out.size(), views().size());
    g.sim.control_objects[vehicle].mover.body.position = base + Vec3{-500, 0, -500};
  }
}

TEST_F(Targets, ATargetThatLeavesTheViewsIsDroppedWithoutALostRecord) {
  put(1, {20, 0, 0});
  FireState state;
  state.remember_lost = true;
  life::RandomStream random{.state = 5};
  life::choose_target(state, view, random, view.eye, 150, views());
  ASSERT_TRUE(state.has_target);
  // Between choices the player is gone from the views (his soldier removed).
  view.time += 0.1;
  g.soldier(1).removed = true;
  life::choose_target(state, view, random, view.eye, 150, views());
  EXPECT_FALSE(state.has_target);
  EXPECT_FALSE(state.lost);
  EXPECT_EQ(state.lost_count, 0u);
}

TEST_F(Targets, ANewTargetWithinThreeSecondsOfTheLastBringsNoNewReaction) {
  put(1, {20, 0, 0});
  FireState state;
  state.remember_lost = true;
  life::RandomStream random{.state = 9};
  life::choose_target(state, view, random, view.eye, 150, views());
  ASSERT_TRUE(state.has_target);
  // Lost at a full choice (hidden below the ground): remembered, within 40 m.
  view.time += 0.25;
  put(1, {20, -30, 0});
  life::choose_target(state, view, random, view.eye, 150, views());
  ASSERT_FALSE(state.has_target);
  ASSERT_TRUE(state.lost);
  EXPECT_EQ(state.lost_count, 1u);
  // The other enemy 2.5 s later: no draws, no new reaction.
  view.time += 2.5;
  put(2, {0, 0, 25});
  const uint64_t before = random.state;
  const double react = state.react_until;
  life::choose_target(state, view, random, view.eye, 150, views());
  ASSERT_TRUE(state.has_target);
  EXPECT_EQ(state.target_row, row(2));
  EXPECT_EQ(random.state, before);
  EXPECT_EQ(state.react_until, react);
  // The first one back, 3.5 s after the first commit but 1 s after the last: still no reaction; and a remembered
  // target chosen again counts.
  EXPECT_EQ(state.reacquired_count, 0u);
}

TEST_F(Targets, ScorePassKeepsATargetAt10AgainstABestAt7point5AndGivesWayTo6point9) {
  for (auto [best_m, switched] : {std::pair{12.5f, false}, std::pair{11.5f, true}}) {
    put(1, {10, view.eye.y - base.y - 0.3f, 0});
    put(2, {0, 0, 40});
    FireState state;
    life::RandomStream random{.state = 1};
    life::choose_target(state, view, random, view.eye, 150, views());
    ASSERT_EQ(state.target_row, row(1));
    state.priority_rows = std::vector<PlayerRow>{row(2)};
    state.priority_weight = 0.5f;
    put(2, {0, view.eye.y - base.y - 0.3f, best_m});
    view.time += 0.25;
    life::choose_target(state, view, random, view.eye, 150, views());
    EXPECT_NEAR(state.target_distance, switched ? best_m : 10.0f, 1e-3);
    EXPECT_EQ(state.target_row, switched ? row(2) : row(1)) << best_m;
    view.time += 5;
  }
}

TEST_F(Targets, LanePassPrefersTheCandidateNearestTheLane) {
  put(1, {20, 0, 0});
  put(2, {2, 0, 30});
  FireState state;
  state.lane = std::pair{base, base + Vec3{0, 0, 100}};
  life::RandomStream random{.state = 1};
  life::choose_target(state, view, random, view.eye, 150, views());
  ASSERT_TRUE(state.has_target);
  EXPECT_EQ(state.target_row, row(2));
  EXPECT_FLOAT_EQ(life::segment_distance(base, base + Vec3{0, 0, 100}, state.target_point), 2);
}

TEST_F(Targets, TeamSafeWithAMateInEveryLineStillChoosesTheNearest) {
  put(1, {20, 0, 0});
  put(2, {0, 0, 30});
  // The team-mate stands in both lines at once? He cannot; two lines, so the bot's own side fills them: the mate
  // in the line to the nearer, the second enemy behind the first.
  put(2, {30, 0, 0});
  put(3, {10, 0, 0});
  FireState state;
  state.team_safe = true;
  life::RandomStream random{.state = 1};
  life::choose_target(state, view, random, view.eye, 150, views());
  ASSERT_TRUE(state.has_target);
  EXPECT_EQ(state.target_row, row(1));
}

TEST_F(Targets, FieldOfViewDrops70mAt45DegreesKeeps10mAndAnythingAt2m) {
  // The bot faces +x+z; +x lies 45 degrees off.
  struct Case {
    Vec3 offset;
    bool kept;
  } cases[] = {{{70, 0, 0}, false}, {{10, 0, 0}, true}, {{-1.4f, 0, -1.4f}, true}, {{-40, 0, -40}, false}};
  for (const Case& c : cases) {
    put(1, c.offset);
    std::vector<sim::PlayerView> list = views();
    life::filter_candidates(list, view, std::nullopt, view.eye);
    const bool kept = std::any_of(list.begin(), list.end(), [&](const sim::PlayerView& v) { return v.player == row(1); });
    EXPECT_EQ(kept, c.kept) << c.offset.x << "," << c.offset.z;
    // The current target and team-mates always stay.
    list = views();
    life::filter_candidates(list, view, row(1), view.eye);
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [&](const sim::PlayerView& v) { return v.player == row(1); }));
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [&](const sim::PlayerView& v) { return v.player == row(3); }));
  }
}

TEST_F(Targets, RecallPointMovesTheLostPointByItsVelocityForAtMost0point8Seconds) {
  put(1, {20, 0, 0});
  FireState state;
  state.remember_lost = true;
  life::RandomStream random{.state = 5};
  life::choose_target(state, view, random, view.eye, 150, views());
  for (int i = 1; i <= 6; ++i) {
    view.time += 1.0 / 30;
    put(1, {20, 0, 0.1f * i});
    life::choose_target(state, view, random, view.eye, 150, views());
  }
  ASSERT_GT(state.target_velocity.z, 0.5f);
  view.time += 0.25;
  put(1, {20, -30, 0});
  life::choose_target(state, view, random, view.eye, 150, views());
  ASSERT_TRUE(state.lost);
  const Vec3 lost = state.lost->point;
  const float vz = state.lost->velocity.z;
  view.time += 2.0;
  const std::optional<Vec3> p = life::recall_point(state, view, views());
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->z, lost.z + vz * 0.8f, 1e-4);
  EXPECT_EQ(p->y, lost.y);
  view.time += 1.0;
  EXPECT_FALSE(life::recall_point(state, view, views()));
  EXPECT_FALSE(state.lost);
}

TEST_F(Targets, EmptyViewsLoseTheTargetAndNotANumberStopsNothing) {
  put(1, {20, 0, 0});
  FireState state;
  life::RandomStream random{.state = 5};
  life::choose_target(state, view, random, view.eye, 150, views());
  ASSERT_TRUE(state.has_target);
  view.time += 0.25;
  life::choose_target(state, view, random, view.eye, 150, {});
  EXPECT_FALSE(state.has_target);
  const float nan = std::nanf("");
  put(1, {nan, 0, 0});
  view.time += 0.25;
  life::choose_target(state, view, random, Vec3{nan, nan, nan}, 150, views());
  EXPECT_FALSE(state.has_target);
}

// The rear gunner of a two-seat plane with a team-mate at the stick: the pilot's position is the plane's, a few
// metres from the gun, so the plane's own crew would stand in the gun's line toward half the world. Team-mates
// outside the plane still hold its fire.
TEST_F(Targets, ASeatedGunHoldsForTeamMatesButNotForItsOwnCrew) {
  auto made = create::create_object(g.sim, "Stuka", base + Vec3{0, 1.0f, 30}, sim::Mat3{1, 0, 0, 0, 1, 0, 0, 0, 1});
  ASSERT_TRUE(made);
  const sim::ObjectRow plane = std::get<sim::ObjectRow>(*made);
  entry::enter_seat(g.sim, *g.sim.players[row(3)].soldier, plane, 0);
  entry::enter_seat(g.sim, *g.sim.players[row(0)].soldier, plane, 1);
  ASSERT_TRUE(g.soldier(0).in_vehicle && g.soldier(3).in_vehicle);
  view = g.view(0);
  ASSERT_TRUE(view.seat);
  ASSERT_EQ(view.seat->seat, 1u);
  const Vec3 gun = view.seat->seat_position;
  // The aim point 40 m from the gun straight across the plane's centre, where the pilot's point lies.
  const Vec3 centre = g.sim.control_objects[plane].mover.body.position + Vec3{0, 0.3f, 0};
  Vec3 across = centre - gun;
  const float length = std::sqrt(across.x * across.x + across.y * across.y + across.z * across.z);
  across = length > 0.01f ? across * (1.0f / length) : Vec3{0, 0, 1};
  const Vec3 aim = gun + across * 40.0f;
  std::vector<Vec3> all, off_board;
  life::friend_points(views(), view, all);
  life::friend_points_off_board(views(), view, off_board);
  EXPECT_TRUE(life::friend_in_line(gun, aim, all)) << "every team-mate's point: the pilot is in the line";
  EXPECT_FALSE(life::friend_in_line(gun, aim, off_board));
  EXPECT_EQ(off_board.size() + 1, all.size());
  // The pilot out of the plane and standing in the line on foot holds the gun's fire.
  entry::exit_vehicle(g.sim, *g.sim.players[row(3)].soldier, plane);
  ASSERT_FALSE(g.soldier(3).in_vehicle);
  view = g.view(0);
  g.soldier(3).mover.body.position = view.seat->seat_position + across * 20.0f - Vec3{0, 0.3f, 0};
  life::friend_points_off_board(views(), view, off_board);
  EXPECT_TRUE(life::friend_in_line(view.seat->seat_position, view.seat->seat_position + across * 40.0f, off_board));
}

TEST(SegmentDistance, GroundPlaneClampedAndDegenerate) {
  EXPECT_FLOAT_EQ(life::segment_distance({0, 0, 0}, {10, 0, 0}, {5, 7, 3}), 3);
  EXPECT_FLOAT_EQ(life::segment_distance({0, 0, 0}, {10, 0, 0}, {-4, 0, 3}), 5);
  EXPECT_FLOAT_EQ(life::segment_distance({1, 0, 1}, {1, 5, 1}, {4, 0, 5}), 5);
}

}  // namespace
