// The still trace on a quiet bot's views tick by tick: standing time per key, short stops counted only after half
// a second of walking and when under 3 s, the pushing key, nothing while riding, and the "stillme" line's bytes.
// The ticks are 1/8 s here so that the 3 s bound falls on a tick exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bots/individual/moves/still_trace.h"

namespace {

constexpr double TICK_S = 0.125;

// Feeds one recorder tick by tick. The recorder, view and tick count persist between calls of go,
// so successive calls form one unbroken history.
struct QuietRun {
  fire_trace::FireRecorder recorder{7, 3};
  sim::BotView view;
  uint64_t tick = 0;

  QuietRun() {
    recorder.started = true;
    recorder.quiet = true;
    recorder.branch = "walk";
    view.dt = static_cast<float>(TICK_S);
    view.player = sim::PlayerRow{3};
  }
  // `ticks` ticks at `speed` (m/s along x) with these inputs.
  void go(int ticks, float speed, const std::vector<sim::ControlInput>& inputs = {},
          std::optional<uint64_t> me = std::nullopt) {
    for (int i = 0; i < ticks; ++i) {
      // The counter outlives the call, so time runs on without a gap from one go to the next; the
      // first tick is at 0.
      view.time = static_cast<double>(tick++) * TICK_S;
      view.velocity = sim::Vec3{speed, 0, 0};
      moves::still_trace(recorder, view, "GoToGoal", inputs, "", moves::StillWay{}, me);
    }
  }
};

// The 0.25 s case shows that a stop can also be too short to count. At the upper bound, 23 ticks
// give 2.875 s and count, while 24 give exactly 3.0 s and do not.
TEST(StillTrace, CountsShortStopsAfterWalkingUnderTheirKey) {
  struct Case {
    const char* what;
    int walk_ticks, stand_ticks;
    std::vector<sim::ControlInput> inputs;
    std::string key;
    uint32_t stops;
  } cases[] = {
      {"2 s walk, 1 s stand", 16, 8, {}, "GoToGoal/walk/idle", 1},
      {"2 s walk, 3.0 s stand", 16, 24, {}, "GoToGoal/walk/idle", 0},
      {"2 s walk, 2.875 s stand", 16, 23, {}, "GoToGoal/walk/idle", 1},
      {"2 s walk, 0.25 s stand", 16, 2, {}, "GoToGoal/walk/idle", 0},
      {"0.375 s walk, 1 s stand", 3, 8, {}, "GoToGoal/walk/idle", 0},
      {"throttle held while standing", 16, 8, {{3, 1.0f}}, "GoToGoal/walk/pushing", 1},
      {"a NaN yaw pushes", 16, 8, {{0, NAN}}, "GoToGoal/walk/pushing", 1},
      {"a zero throttle does not", 16, 8, {{3, 0.0f}, {4, 2.0f}}, "GoToGoal/walk/idle", 1},
  };
  for (const Case& c : cases) {
    QuietRun r;
    r.go(c.walk_ticks, 3.0f, c.inputs);
    // 0.2 m/s still counts as standing, so slight drift does not end a stop.
    r.go(c.stand_ticks, 0.2f, c.inputs);
    // One walking tick ends the stop; until then it is still open and its final length is not
    // known.
    r.go(1, 3.0f, c.inputs);
    // Standing time is added whether or not the stop counts: the 24 tick case expects 3.0 s here
    // and 0 stops below.
    EXPECT_DOUBLE_EQ(r.recorder.still[c.key], c.stand_ticks * TICK_S) << c.what;
    EXPECT_EQ(r.recorder.stops[c.key], c.stops) << c.what;
    // Quiet time covers walking and standing alike: 16 + 8 + 1 ticks give 3.125 s.
    EXPECT_DOUBLE_EQ(r.recorder.quiet_s, (c.walk_ticks + c.stand_ticks + 1) * TICK_S) << c.what;
  }
}

TEST(StillTrace, AddsNothingWhileRidingOrNotQuietAndDropsTheStop) {
  for (const bool riding : {true, false}) {
    QuietRun r;
    r.go(16, 3.0f);
    r.go(4, 0.0f);
    // The stop must be open here, or finding none after the next ticks would prove nothing.
    ASSERT_TRUE(r.recorder.current_stop.has_value());
    if (riding) {
      // The recorder stays quiet in this branch, so the seat alone has to drop the stop.
      r.view.seat = sim::SeatView{};
    } else {
      r.recorder.quiet = false;
    }
    r.go(8, 0.0f);
    EXPECT_FALSE(r.recorder.current_stop.has_value());
    EXPECT_EQ(r.recorder.moving, 0.0);
    // The totals keep what was gathered before the change, 0.5 s standing and 2.5 s quiet; the
    // last 8 ticks add nothing.
    EXPECT_DOUBLE_EQ(r.recorder.still["GoToGoal/walk/idle"], 4 * TICK_S);
    EXPECT_DOUBLE_EQ(r.recorder.quiet_s, 20 * TICK_S);
  }
}

TEST(StillTrace, WritesTheMeLineOnlyForTheChosenBot) {
  for (const uint64_t me : {3u, 4u}) {
    QuietRun r;
    testing::internal::CaptureStderr();
    r.go(2, 0.0f, {}, me);
    const std::string err = testing::internal::GetCapturedStderr();
    const size_t lines = static_cast<size_t>(std::count(err.begin(), err.end(), '\n'));
    // One line per tick when the number matches the view's player 3; the standing time below is
    // gathered either way.
    EXPECT_EQ(lines, me == 3 ? 2u : 0u) << err;
    EXPECT_DOUBLE_EQ(r.recorder.still["GoToGoal/walk/idle"], 2 * TICK_S);
  }
}

TEST(StillTrace, MeLineIsByteExact) {
  fire_trace::FireRecorder recorder(7, 3);
  recorder.branch = "walk";
  sim::BotView view;
  view.time = 12.3;
  view.position = sim::Vec3{1.25f, 2.04f, -3.06f};
  // Speed is horizontal: 3 and 4 give 5.0, and the fall of 9 is left out.
  view.velocity = sim::Vec3{3.0f, -9.0f, 4.0f};
  const std::vector<body::WorldPoint> ahead{{40.0f, 1.0f, 0.06f}, {50.0f, 1.0f, 0.0f}};
  // The goal is 3.5 m away in x and level in z, and prints as 3. Flight is the time left, 12.8 -
  // 12.3 = 0.5.
  const moves::StillWay way{.goal = body::GroundPoint{4.75f, -3.06f}, .ahead = ahead, .flight_until = 12.8};
  const std::vector<sim::ControlInput> inputs{{3, 1.0f}, {0, -0.25f}};
  const std::string key = moves::still_key("GoToGoal", recorder.branch, inputs, "");
  // Halves round away from zero: 1.25 prints as 1.3 and -0.25 as -0.3.
  EXPECT_EQ(moves::still_line(recorder, view, key, inputs, way),
            "stillme seed=7 p=3 t=12.30 speed=5.0 key=GoToGoal/walk/pushing pos=[1.3, 2.0, -3.1] point=Some(3) "
            "path=2 next=Some([40.0, 1.0, 0.1]) flight=0.5 axes=[(3, 1.0), (0, -0.3)] near=\n");
  // This flight ended before the view's time of 12.3, so it prints 0.0 and not a negative rest.
  const moves::StillWay none{.flight_until = 1.0};
  // The key is printed as passed in: it says recall although the recorder's branch is still walk.
  EXPECT_EQ(moves::still_line(recorder, view, moves::still_key("Fight", "recall", {}, ":queued"), {}, none),
            "stillme seed=7 p=3 t=12.30 speed=5.0 key=Fight/recall/idle:queued pos=[1.3, 2.0, -3.1] point=None "
            "path=0 next=None flight=0.0 axes=[] near=\n");
}

}  // namespace
