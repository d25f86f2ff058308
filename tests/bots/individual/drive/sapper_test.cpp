// The sapper on the demo level: an engineer of side 1 (kit 3: repair pack, explosive packs, detonator, mines) with
// the level's control points as the round starts them (base 1 side 1's, base 2 side 2's, the village and the island
// nobody's), empty cars made by the object factory, the mine plan's draws counted against the published generator,
// and the spot selections on the level's terrain and water.
#include "bots/individual/sapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/unicode.h"
#include "bots/individual/supply.h"
#include "drive_game.h"

namespace {

using drive_test::Game;
using drive_test::OPEN_X;
using drive_test::OPEN_Z;
using drive_test::Side;
using drive_test::Vec3;
using sapper::Phase;
using sapper::SapperState;

constexpr uint64_t ENGINEER = 3;

// Player 0 is the engineer under test, player 1 a team-mate and player 2 an enemy. `state` and the
// life parts last from one step to the next, while `view` is a picture of the game from the last
// `next()`. After moving a body or removing an object, a test must call `next()` before it steps,
// or the sapper judges the old scene.
struct Sapper : ::testing::Test {
  Game g{{{Side::One, ENGINEER}, {Side::One, 0}, {Side::Two, 0}}};
  SapperState state;
  life::VehicleTuning tuning;
  life::FireState fire;
  std::vector<body::WorldPoint> way;
  life::WalkRecord walk;
  life::VehicleState vehicle;
  sapper::Objective objective;
  uint8_t toggle = 0;
  std::vector<sim::ControlInput> out;
  sim::BotView view;

  // The others are parked before the first view is taken, so the engineer starts with nobody near
  // the open spot. The view comes last because the tests read `view.position` and `view.time`
  // straight away.
  void SetUp() override {
    g.park_others();
    g.place(0, OPEN_X, OPEN_Z);
    next();
  }
  // Taking a view moves the game on by a thirtieth of a second, so 30 calls make a second of
  // `view.time`.
  void next() { view = g.view(0); }
  // The parts are put together again for the step, but they stand on the fixture's own members.
  // That is how a test finds the step's weapon request in `fire`, its list in `vehicle` and its
  // flag in `objective` afterwards.
  sapper::LifeParts parts() {
    return sapper::LifeParts{tuning, drive_test::world(), fire, way, walk, vehicle, objective, toggle, false};
  }
  // Clearing `out` first means it holds just this step's inputs. A test that wants to see whether
  // existing inputs survive must call `sapper::step` itself.
  bool step(bool engaged = false) {
    out.clear();
    return sapper::step(state, view, parts(), engaged, out);
  }
  Vec3 flag(size_t i) const { return g.sim.conquest->control_points[i].position; }
  // Runs `seconds` of game ticks, the sapper stepping in each.
  void run(double seconds) {
    // The cast drops the fraction: `run(1.05)` is 31.5 ticks and so runs 31, just past one second.
    for (int i = 0; i < static_cast<int>(seconds * 30); ++i) {
      next();
      step();
    }
  }
};

TEST_F(Sapper, TheBerlinTuningKeepsTheSapperSilentInEveryPhase) {
  tuning = life::vehicle_tuning("berlin");
  for (uint32_t p = 0; p <= 7; ++p) {
    SCOPED_TRACE(sapper::name(Phase(p)));
    state = {};
    state.phase = Phase(p);
    // A spot and a deadline still ahead give the phases something to work on, so silence here
    // comes from the tuning and not from an empty state. The input already in `out` would show a
    // clear as well as an append: its size must stay 1.
    state.data.spots = {{OPEN_X, OPEN_Z}};
    state.data.until = view.time + 10;
    out = {{life::INPUT_FIRE, 1}};
    EXPECT_FALSE(sapper::step(state, view, parts(), false, out));
    EXPECT_EQ(state.phase, Phase(p));
    EXPECT_EQ(out.size(), 1u);
    // Even the scan clock stays unset, so the tuning is checked before any scan is booked.
    EXPECT_EQ(state.next_scan, 0.0);
  }
}

// An empty car 10 m from the engineer, both next to a control point.
TEST_F(Sapper, AnEmptyCarByAnEnemyFlagIsAPackTargetByAnOwnOrNeutralFlagNot) {
  struct Case {
    size_t flag;
    bool target;
  } cases[] = {{1, true}, {0, false}, {2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    const Vec3 f = flag(c.flag);
    g.place(0, f.x + 30, f.z + 30);
    const sim::ObjectRow car = g.vehicle("Willys", f.x + 30, f.z + 40);
    state = {};
    next();
    EXPECT_FALSE(step()) << "a scan keeps nothing of the tick";
    EXPECT_EQ(state.phase, Phase::Idle) << "the first scan has no speeds";
    // The first scan has no earlier positions to tell speeds from. The 31 ticks reach a later
    // scan, which can see that the car stands still and choose it.
    run(1.05);
    EXPECT_EQ(state.phase == Phase::StalkVehicle && state.data.target == car.value, c.target)
        << sapper::name(state.phase);
    // The car is taken out of the game, or it would still stand on the map as a possible target in
    // the next case.
    g.sim.control_objects[car].removed = true;
  }
}

TEST_F(Sapper, AScanAfterAPauseOfThreeSecondsOrMoreFindsNoTarget) {
  const Vec3 f = flag(1);
  g.place(0, f.x + 30, f.z + 30);
  g.vehicle("Willys", f.x + 30, f.z + 40);
  next();
  step();
  // 100 ticks are 3.33 s, past the three-second limit. The next scan then counts as a first one
  // and finds nothing, and it takes the further second of `run` to pick the car.
  for (int i = 0; i < 100; ++i) next();  // 3.3 s without a step
  step();
  EXPECT_EQ(state.phase, Phase::Idle);
  run(1.05);
  EXPECT_EQ(state.phase, Phase::StalkVehicle);
}

TEST_F(Sapper, AStalkedTargetThatIsGoneIsLeftAloneAndTheSapperGivesUp) {
  const Vec3 f = flag(1);
  g.place(0, f.x + 30, f.z + 30);
  // The car stands 30 m from the engineer, so the step after the choice still has a way to walk
  // and returns true.
  const sim::ObjectRow car = g.vehicle("Willys", f.x + 30, f.z + 60);
  next();
  step();
  run(1.05);
  ASSERT_EQ(state.phase, Phase::StalkVehicle);
  next();
  EXPECT_TRUE(step()) << "walking to the car";
  g.sim.control_objects[car].removed = true;
  next();
  EXPECT_FALSE(step());
  EXPECT_EQ(state.phase, Phase::Idle);
  EXPECT_TRUE(life::contains_row(vehicle.leave_alone, car.value));
  ASSERT_TRUE(fire.request);
  EXPECT_EQ(fire.request->slot, life::SLOT_MAIN);
  EXPECT_EQ(fire.request->until, view.time + 0.2);
}

TEST_F(Sapper, TheRouteIsMinedFortyToEightyFiveMetresFromTheOwnFlagByPlayerIndex) {
  // The distance is 40 m plus 15 m for the index's remainder by four: index 3 gives 85, index 4
  // starts again at 40, and index 6 gives 40 + 2 * 15 = 70.
  const float expected[] = {40, 55, 70, 85, 40, 55, 70};
  for (uint64_t p = 0; p < 7; ++p) EXPECT_EQ(sapper::route_metres(p), expected[p]);
  // A route from the enemy's flag (first) to the own flag (last): 30 m, a repeated point, then 60 m.
  const std::vector<body::GroundPoint> route{{0, 100}, {0, 40}, {0, 40}, {30, 40}};
  // The 70 m are measured back from the last point: 30 m from (30, 40) to (0, 40), nothing for the
  // repeated point, then 40 m up the last leg to (0, 80). The whole route is 90 m, which is why 91
  // finds no point. The repeated point has no length and must not spoil the direction.
  const std::optional<sapper::Ambush> at = sapper::route_point(route, sapper::route_metres(6));
  ASSERT_TRUE(at);
  EXPECT_FLOAT_EQ(at->point[0], 0);
  EXPECT_FLOAT_EQ(at->point[1], 80);
  EXPECT_FLOAT_EQ(at->direction[1], 1) << "away from the own flag";
  EXPECT_FALSE(sapper::route_point(route, 91)) << "too short";
}

TEST_F(Sapper, WithoutAnEnemyFlagThePlanFallsBackToIdleWithTheStillInput) {
  // With the owners all on the bot's side the plan has no flag to start a route from.
  for (sim::ControlPointState& c : g.sim.conquest->control_points) c.owner = Side::One;
  next();
  state.phase = Phase::PlanFlagMines;
  EXPECT_TRUE(step());
  EXPECT_EQ(state.phase, Phase::Idle);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].input, life::INPUT_LOOK_X);
  EXPECT_EQ(out[0].value, 0.0f);
  state.phase = Phase::PlanFlagMines;
  EXPECT_FALSE(step(true)) << "engaged: nothing";
}

TEST_F(Sapper, ThePlanMinesTheWayFromTheEnemyFlagOnTheTankGrid) {
  state.phase = Phase::PlanFlagMines;
  // Set to 1 beforehand so that the plan's change to 0 can be seen.
  vehicle.aircraft_ok = 1;
  // The way search may be answered some ticks after it is asked for, so the plan gets up to 30
  // ticks. Until then it keeps the tick, returning true.
  for (int i = 0; i < 30 && state.phase == Phase::PlanFlagMines; ++i) {
    EXPECT_TRUE(step());
    next();
  }
  ASSERT_EQ(state.phase, Phase::LayMines);
  EXPECT_EQ(state.spot_chosen, 1);
  EXPECT_EQ(vehicle.aircraft_ok, 0);
  ASSERT_TRUE(objective.flag);
  EXPECT_FALSE(state.data.spots.empty());
  EXPECT_LE(state.data.spots.size(), 4u);
  // Nearest the bot first.
  const auto d = [&](body::GroundPoint p) { return std::hypot(p[0] - view.position.x, p[1] - view.position.z); };
  EXPECT_LE(d(state.data.spots.front()), d(state.data.spots.back()));
}

// The row has four places less the mines already laid, 5.5 m apart and centred on the track, so
// the first offset is -5.5 * (n - 1) / 2: -8.25 for four, -5.5 for three and 0 for one. It runs
// across the direction, here along z, so x stays that of the track.
TEST_F(Sapper, TrackSpotsAreCentredAndOneMineLaidLeavesThree) {
  struct Case {
    uint32_t laid;
    std::vector<float> offsets;
  } cases[] = {{0, {-8.25f, -2.75f, 2.75f, 8.25f}}, {1, {-5.5f, 0, 5.5f}}, {3, {0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.laid);
    std::vector<body::GroundPoint> spots;
    const body::GroundPoint track{OPEN_X + 40, OPEN_Z};
    sapper::track_spots(track, {1, 0}, c.laid, view, spots);
    ASSERT_EQ(spots.size(), c.offsets.size());
    std::vector<float> got;
    for (const body::GroundPoint& p : spots) {
      EXPECT_FLOAT_EQ(p[0], track[0]);
      got.push_back(p[1] - track[1]);
    }
    // Sorted because the offsets are under test here, not the order in which the spots come.
    std::sort(got.begin(), got.end());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.offsets[i], 1e-3);
  }
}

TEST_F(Sapper, MineSpotsSelections) {
  std::vector<bot_api::FlagView> flags;
  bot_api::flag_views(view, flags);
  std::vector<size_t> enemy;
  sapper::enemy_flags(flags, view, enemy);
  ASSERT_EQ(enemy.size(), 1u) << "base 2 only";
  for (bot_api::FlagView& f : flags) f.owner = Side::One;
  sapper::enemy_flags(flags, view, enemy);
  EXPECT_TRUE(enemy.empty());
  // Two at one distance: the first.
  flags[1].owner = flags[2].owner = Side::Two;
  // Flag 2 is mirrored through flag 0 from flag 1, which puts both at the same ground distance
  // from it. The tie must go to flag 1; the result is an index into `flags`, not a place in
  // `enemy`, which holds 1 and 2.
  flags[2].position = {2 * flags[0].position.x - flags[1].position.x, 0, 2 * flags[0].position.z - flags[1].position.z};
  sapper::enemy_flags(flags, view, enemy);
  ASSERT_EQ(enemy.size(), 2u);
  EXPECT_EQ(sapper::nearest_flag(flags, enemy, flags[0].position), 1u);
  // An empty range, and a row that runs into the basin keeps only the dry spots.
  std::vector<body::GroundPoint> spots;
  const float water = static_cast<float>(g.sim.level.world.water_level);
  sapper::mine_spots(false, {OPEN_X, OPEN_Z}, {1, 0}, 2, 2, view, water, spots);
  EXPECT_TRUE(spots.empty());
  // Spots lie 16 m apart along the direction and alternate 2.5 m to either side of it: number 3 is
  // at x + 48, z - 2.5.
  sapper::mine_spots(true, {OPEN_X, OPEN_Z}, {1, 0}, 0, 4, view, water, spots);
  EXPECT_EQ(spots.size(), 4u);
  for (size_t i = 0; i < spots.size(); ++i) {
    EXPECT_FLOAT_EQ(spots[i][0], OPEN_X + 16.0f * i);
    EXPECT_FLOAT_EQ(spots[i][1], OPEN_Z + (i % 2 == 0 ? 2.5f : -2.5f));
  }
  // From the shore into deep water: the wet spots are dropped.
  std::optional<body::GroundPoint> wet;
  for (float x = 0; x < 2048 && !wet; x += 8) {
    for (float z = 0; z < 2048 && !wet; z += 8) {
      const std::optional<float> h = body::terrain_height(g.sim.level, x, z);
      if (h && *h < water - 3) wet = body::GroundPoint{x, z};
    }
  }
  ASSERT_TRUE(wet);
  spots.clear();
  // The row begins at the deep point itself, so a single dropped spot is enough to bring the count
  // below four.
  sapper::mine_spots(false, *wet, {1, 0}, 0, 4, view, water, spots);
  EXPECT_LT(spots.size(), 4u);
}

TEST_F(Sapper, ThePlanDrawsOnlyWithAUsableLandmine) {
  // Slot 7 is usable and slots 0 and 10 are not, and the weapon's name is matched without regard
  // to case. A usable mine costs one draw, and a second follows if there is a ground vehicle on
  // the map.
  struct Case {
    uint64_t slot;
    std::string_view name;
    bool ground;
    int draws;
  } cases[] = {{7, "LandMine", true, 2}, {7, "LANDMINE", true, 2}, {0, "LandMine", true, 0},
               {10, "LandMine", true, 0}, {7, "LandMine", false, 1}};
  g.vehicle("Willys", OPEN_X + 30, OPEN_Z);  // a ground vehicle of nobody's
  next();
  const sim::BotView real = view;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.slot) + " " + std::string(c.name) + (c.ground ? "" : " no ground vehicles"));
    sim::BotView v = real;
    for (sim::WeaponSummary& w : v.weapons) {
      if (base::ascii_iequals(w.name, "landmine")) w.item_index = c.slot, w.name = c.name;
    }
    if (!c.ground) {
      // The vehicles are removed from the game itself, not from the copied view, and are not put
      // back. This case must therefore stay last, or later ones would lose their ground vehicle
      // too.
      for (uint64_t r = 0; r < g.sim.control_objects.size(); ++r) {
        const std::optional<bot_api::SoldierView> o = bot_api::soldier_view(v, sim::ObjectRow(r));
        if (o && (o->kind == craft::VehicleKind::Tank || o->kind == craft::VehicleKind::Car ||
                  o->kind == craft::VehicleKind::Walker)) {
          g.sim.control_objects[sim::ObjectRow(r)].removed = true;
        }
      }
    }
    SapperState s;
    life::RandomStream random{.state = 99};
    sapper::init(s, v, random, tuning);
    // A draw moves the stream's state by a fixed step, so the count follows from the two states
    // alone, whatever values were drawn.
    EXPECT_EQ(drive_test::draws_between(99, random.state), c.draws);
    if (c.draws == 0) {
      EXPECT_EQ(s.phase, Phase::Idle);
    }
    if (!c.ground) {
      EXPECT_EQ(s.no_flag_mines, 1);
    }
  }
}

// Both limits are strict: the bot stops below 8 m/s and below 70 m, so 7.9 and 69.5 pass while 8
// and 70 do not.
TEST_F(Sapper, AVehicleAtEightMetresASecondOrSeventyMetresFromTheSpotDoesNotStop) {
  const sim::ObjectRow car = g.vehicle("Willys", OPEN_X, OPEN_Z);
  g.seat(0, car);
  next();
  ASSERT_TRUE(view.seat);
  struct Case {
    float speed, metres;
    bool stops;
  } cases[] = {{8, 10, false}, {7.9f, 10, true}, {0, 70, false}, {0, 69.5f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.speed) + " m/s, " + std::to_string(c.metres) + " m");
    sim::SeatView seat = *view.seat;
    seat.velocity = {0, 0, c.speed};
    state = {};
    state.phase = Phase::LayMines;
    state.data.spots = {{seat.position.x + c.metres, seat.position.z}};
    // 5 is a marker: it must survive when the bot drives on, and become 100 s from now when it
    // stops.
    state.board_after = 5;
    EXPECT_EQ(sapper::leave_check(state, view, seat), c.stops);
    EXPECT_EQ(state.board_after, c.stops ? view.time + 100 : 5.0);
  }
}

TEST_F(Sapper, AMateNearThePacksKeepsTheDetonatorQuiet) {
  const Vec3 packs{OPEN_X + 20, g.ground(OPEN_X + 20, OPEN_Z) + 1, OPEN_Z};
  g.place(2, packs.x + 2, packs.z);  // an enemy on the packs
  struct Case {
    bool mate;
    bool fires;
  } cases[] = {{false, true}, {true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mate);
    // The mate stands 5 m from the packs in one case and 320 m away in the other. The enemy stays
    // 2 m from them in both, so the mate alone decides.
    g.place(1, c.mate ? packs.x - 5 : OPEN_X - 300, packs.z);
    next();
    sim::BotView v = view;
    // The weapon name is changed in a copy of the view, which spares the test the ticks of a real
    // weapon change.
    v.weapon_name = "Detonator";
    state = {};
    state.phase = Phase::WalkOff;
    state.data.packs_at = packs;
    state.data.started = v.time;
    state.armed = 1;
    out.clear();
    EXPECT_TRUE(sapper::step(state, v, parts(), false, out));
    EXPECT_EQ(state.phase == Phase::Detonate, c.fires);
    EXPECT_EQ(!out.empty() && out.back().input == life::INPUT_FIRE, c.fires);
    EXPECT_EQ(state.armed, c.fires ? 0u : 1u);
  }
}

}  // namespace

namespace {

// The rows of the sapper's state table that a phase's clock, its spot list or its packs decide, one step each from
// the phase as the sapper leaves it.
TEST_F(Sapper, ThePhasesEndByTheirClocksSpotsAndPacks) {
  // No `next()` is called in the loop, so the rows are judged at this one time and a phase's age
  // is set by moving `started` back.
  const double t = view.time;
  const body::GroundPoint here{view.position.x, view.position.z};
  struct Case {
    const char* row;
    Phase from;
    double started_ago;
    uint8_t spot_chosen;
    std::vector<body::GroundPoint> spots;
    uint32_t packs_placed;
    float packs_away;  // ground distance of the packs (WalkOff) or the spot (GoToPackSpot) from the bot
    Phase to;
    bool result;       // the step hands a list on
    uint32_t armed;
  } cases[] = {
      {"spots done, a route spot chosen", Phase::LayMines, 1, 1, {}, 0, 0, Phase::GoToPackSpot, true, 0},
      {"spots done otherwise", Phase::LayMines, 1, 0, {}, 0, 0, Phase::Idle, false, 0},
      {"mines for 140 s", Phase::LayMines, 141, 0, {{here[0] + 40, here[1]}}, 0, 0, Phase::Idle, false, 0},
      {"to the pack spot for 70 s", Phase::GoToPackSpot, 71, 0, {}, 0, 40, Phase::Idle, false, 0},
      {"at the pack spot", Phase::GoToPackSpot, 1, 0, {}, 0, 1, Phase::PlacePacks, true, 0},
      {"packs for 6 s, none placed", Phase::PlacePacks, 7, 0, {}, 0, 0, Phase::WalkOff, true, 0},
      {"three packs placed in the life", Phase::PlacePacks, 1, 0, {}, 3, 0, Phase::WalkOff, true, 1},
      {"15 s still near the packs", Phase::WalkOff, 16, 0, {}, 1, 5, Phase::Idle, false, 1},
      {"30 s away from the packs", Phase::WalkOff, 31, 0, {}, 1, 20, Phase::Idle, false, 0},
      {"the detonator's 0.3 s", Phase::Detonate, 0, 0, {}, 1, 0, Phase::Idle, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    state = {};
    // A request left from an earlier row would otherwise satisfy the check for the main weapon
    // below.
    fire.request.reset();
    state.phase = c.from;
    state.data.started = t - c.started_ago;
    state.data.spots = c.spots;
    state.spot_chosen = c.spot_chosen;
    state.spot_ahead = {here[0] + 12, here[1]};
    state.packs_placed = c.packs_placed;
    state.armed = c.from == Phase::WalkOff ? 1 : 0;
    state.data.spot = {here[0] + c.packs_away, here[1]};
    // The same distance goes into the spot and the packs' place; the row's phase decides which of
    // them counts.
    state.data.packs_at = {view.position.x + c.packs_away, view.position.y, view.position.z};
    state.data.remaining = 1;
    // The deadline is exactly now, so the Detonate row also checks that a clock ends at its time
    // and not a tick later.
    state.data.until = t;
    EXPECT_EQ(step(), c.result);
    EXPECT_EQ(state.phase, c.to) << sapper::name(state.phase);
    EXPECT_EQ(state.armed, c.armed);
    if (c.to == Phase::Idle) {
      ASSERT_TRUE(fire.request) << "the main weapon asked for";
      EXPECT_EQ(fire.request->slot, life::SLOT_MAIN);
    }
    if (c.to == Phase::GoToPackSpot) {
      EXPECT_EQ(state.data.spot, state.spot_ahead);
    }
  }
}

TEST_F(Sapper, ArmedPacksWithAnEnemyNearThemSendTheBotOffToFireThem) {
  const sim::Vec3 packs{view.position.x + 30, view.position.y, view.position.z};
  g.place(2, packs.x + 5, packs.z);
  next();
  state.armed = 1;
  state.armed_at = packs;
  EXPECT_FALSE(step());
  EXPECT_EQ(state.phase, Phase::WalkOff);
  EXPECT_EQ(state.data.packs_at, packs);
  // The armed check books its next run half a second ahead instead of repeating on the following
  // tick.
  EXPECT_EQ(state.next_armed_check, view.time + 0.5);
}

// Half a minute of waiting by armed packs while the enemy stays out of their reach ends the ambush: the armed
// check does not send the bot back to wait, or it would stand there for as long as the enemy lingers.
TEST_F(Sapper, AWaitByThePacksEndsAfterHalfAMinuteAndDoesNotStartAgain) {
  const sim::Vec3 packs{view.position.x + 30, view.position.y, view.position.z};
  g.place(2, packs.x + 20, packs.z);  // near enough to wait for, too far to fire at
  next();
  state.armed = 1;
  state.armed_at = packs;
  EXPECT_FALSE(step());
  ASSERT_EQ(state.phase, Phase::WalkOff);
  // Moving the start back 31 s passes the half-minute limit without running the ticks. Giving up
  // also clears `armed`, and that is what keeps the armed check from starting the wait again.
  state.data.started = view.time - 31;
  EXPECT_FALSE(step());
  EXPECT_EQ(state.phase, Phase::Idle);
  EXPECT_EQ(state.armed, 0u);
  // 30 ticks are one second, long enough for the half-second armed check to come due again while
  // the enemy still stands there.
  for (int i = 0; i < 30; ++i) {
    next();
    step();
    ASSERT_NE(state.phase, Phase::WalkOff) << "tick " << i;
  }
}

}  // namespace
