// The spot trace's recorder on the demo level: a bot of side 1 whose view the bot phase builds, spots chosen at
// distances from it, and the lines the recorder writes (caught from standard error).
#include "bots/individual/spot_trace.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fire_game.h"

namespace {

using fire_test::Vec3;
using nlohmann::json;
using spot_trace::SpotChoice;

// Every simulated time below is counted in these steps: 30 observations make one second, so a 3 s
// limit falls after 90 of them.
constexpr double TICK = 1.0 / 30;

// The game never ticks here: each test edits the copied view by hand and passes it to the
// recorder. The recorder lives in an inner block because its end closes an open episode and writes
// the summary, so the captured text is read only after that block.
struct SpotTrace : ::testing::Test {
  fire_test::Game g{{{sim::Side::One, 0}}};
  sim::BotView view;
  void SetUp() override { view = g.view(0); }
  // The bot never moves in these tests, so the length of the offset stays its distance from the
  // spot for the whole recording.
  SpotChoice at(Vec3 offset) const {
    return SpotChoice{.from = "cover", .point = view.position + offset, .rays = 8, .crouch = 3, .stand = 1, .roof = false};
  }
  // Time moves on after each observation, so the next call continues one tick later with no gap,
  // and edits to the view or recorder between calls show up in the first observation that follows.
  void observe(spot_trace::SpotRecorder& r, const std::optional<SpotChoice>& spot, std::optional<Vec3> target,
               int ticks = 1) {
    for (int i = 0; i < ticks; ++i) {
      spot_trace::observe(r, view, false, spot, target, true, {});
      view.time += TICK;
    }
  }
  // Splits the captured text into one parsed object per line; heads, when given, gets the word
  // before the object, so heads[i] belongs to element i of the result.
  std::vector<json> lines(const std::string& text, std::vector<std::string>* heads = nullptr) {
    std::vector<json> out;
    size_t at = 0;
    while (at < text.size()) {
      const size_t nl = text.find('\n', at);
      const std::string line = text.substr(at, nl - at);
      // Only the first space separates the head from the object, so spaces inside the JSON do no
      // harm.
      const size_t space = line.find(' ');
      if (heads) heads->push_back(line.substr(0, space));
      out.push_back(json::parse(line.substr(space + 1)));
      at = nl + 1;
    }
    return out;
  }
};

TEST_F(SpotTrace, ALifeWithoutTargetsWritesOnlyItsSummary) {
  testing::internal::CaptureStderr();
  {
    spot_trace::SpotRecorder r(3, g.players[0].value);
    observe(r, at({5, 0, 0}), std::nullopt, 10);
  }
  std::vector<std::string> heads;
  const std::vector<json> l = lines(testing::internal::GetCapturedStderr(), &heads);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(heads[0], "spotlife");
  EXPECT_EQ(l[0]["episodes"], 0);
  // The dumped text is compared because the JSON library treats 0 and 0.0 as equal numbers; this
  // also checks the written decimal.
  EXPECT_EQ(l[0]["target_s"].dump(), "0.0");
  EXPECT_EQ(l[0]["stretches"].dump(), "[]");
  EXPECT_EQ(l[0]["shots_by"].dump(), R"({"O":0,"P":0,"S":0,"W":0})");
}

TEST_F(SpotTrace, TargetsWithoutASpotFillTheStretchesAndShotsButWriteNoEpisode) {
  const Vec3 enemy = view.position + Vec3{40, 0, 0};
  testing::internal::CaptureStderr();
  {
    spot_trace::SpotRecorder r(3, g.players[0].value);
    // The fight state is set before each observation it classifies: standing gives the letter S,
    // moving to the spot gives P.
    r.fight = spot_trace::FightState{.moving = false, .to_spot = false};
    observe(r, std::nullopt, enemy);
    view.rounds -= 2;
    r.fight = spot_trace::FightState{.moving = false, .to_spot = false};
    observe(r, std::nullopt, enemy);
    view.rounds -= 1;
    r.fight = spot_trace::FightState{.moving = true, .to_spot = true};
    observe(r, std::nullopt, enemy);
  }
  std::vector<std::string> heads;
  const std::vector<json> l = lines(testing::internal::GetCapturedStderr(), &heads);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(heads[0], "spotlife");
  EXPECT_EQ(l[0]["episodes"], 0);
  // Shots are the drop in rounds since the previous observation, booked under the state of the
  // later one: 2 while standing, then 1 while moving to the spot.
  EXPECT_EQ(l[0]["shots_by"].dump(), R"({"O":0,"P":1,"S":2,"W":0})");
  ASSERT_EQ(l[0]["stretches"].size(), 2u);
  EXPECT_EQ(l[0]["stretches"][0][2], "S");
  EXPECT_EQ(l[0]["stretches"][1][2], "P");
}

TEST_F(SpotTrace, ArrivalNullFarAwayAndZeroWhenStartingOnTheSpot) {
  const Vec3 enemy = view.position + Vec3{40, 0, 0};
  // At 20 m the bot never arrives, so the field is null; at 1 m it already counts as arrived at
  // the first observation.
  for (auto [offset, arrive] : {std::pair{Vec3{20, 0, 0}, std::string("null")}, std::pair{Vec3{1, 0, 0}, std::string("0.0")}}) {
    testing::internal::CaptureStderr();
    {
      spot_trace::SpotRecorder r(3, g.players[0].value);
      observe(r, at(offset), enemy, 5);
    }
    std::vector<std::string> heads;
    const std::vector<json> l = lines(testing::internal::GetCapturedStderr(), &heads);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(heads[0], "spot");
    EXPECT_EQ(l[0]["arrive"].dump(), arrive);
    // The episode was still open when the recorder ended, which is the reason written here.
    EXPECT_EQ(l[0]["why"], "gone");
    // No query was pending when the episode opened, so it counts as resumed.
    EXPECT_EQ(l[0]["query"], "resumed");
    EXPECT_EQ(l[0]["resumed"], true);
    if (arrive == "0.0") {
      EXPECT_EQ(l[0]["walked"].dump(), "0.0");
    }
    EXPECT_EQ(l[1]["episodes"], 1);
    EXPECT_EQ(l[1]["stretches"].size(), 1u);
  }
}

TEST_F(SpotTrace, AMovedSpotClosesWithThePendingReasonAndOpensAnotherAtOnce) {
  const Vec3 enemy = view.position + Vec3{40, 0, 0};
  testing::internal::CaptureStderr();
  {
    spot_trace::SpotRecorder r(3, g.players[0].value);
    r.pending_query = "flank";
    observe(r, at({6, 0, 0}), enemy, 3);
    r.pending_reason = "combat";
    SpotChoice moved = at({6, 0, 0});
    // One centimetre is enough to make it a different spot.
    moved.point.z += 0.01f;
    observe(r, moved, enemy, 3);
    observe(r, std::nullopt, enemy, 1);  // dropped
  }
  const std::vector<json> l = lines(testing::internal::GetCapturedStderr());
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0]["why"], "combat");
  EXPECT_EQ(l[0]["query"], "flank");
  EXPECT_EQ(l[0]["resumed"], false);
  EXPECT_EQ(l[1]["why"], "dropped");
  // The pending query served the first episode only; the second opens without one.
  EXPECT_EQ(l[1]["query"], "resumed");
  // The first episode ends at its last observation and the second starts at the next, one tick
  // later: 1/30 s rounds to 0.03 in the written hundredths.
  EXPECT_EQ(l[1]["t"], l[0]["end"].get<double>() + std::round(TICK * 100) / 100);
  EXPECT_EQ(l[2]["episodes"], 2);
}

TEST_F(SpotTrace, ThreeSecondsWithoutATargetCloseTheEpisodeAndStretchesBreak) {
  const Vec3 enemy = view.position + Vec3{40, 0, 0};
  testing::internal::CaptureStderr();
  {
    spot_trace::SpotRecorder r(3, g.players[0].value);
    observe(r, at({1, 0, 0}), enemy, 10);
    observe(r, at({1, 0, 0}), std::nullopt, 87);  // 2.9 s: still open
    observe(r, at({1, 0, 0}), enemy, 5);          // seen again: the timer resets
    // Without the reset, the 87 ticks before the sighting would count too and the limit would pass
    // after only a few of these.
    observe(r, at({1, 0, 0}), std::nullopt, 95);  // 3.1 s: closed
  }
  const std::vector<json> l = lines(testing::internal::GetCapturedStderr());
  // One episode and the summary: the ticks left after the close still offer the spot, but without
  // a target they open no second episode.
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0]["why"], "no_target");
  EXPECT_EQ(l[1]["stretches"].size(), 2u) << l[1]["stretches"].dump();
  EXPECT_EQ(l[1]["stretches"][0][2], "O");
}

TEST_F(SpotTrace, AReloadAndAWeaponChangeCountNoRounds) {
  const Vec3 enemy = view.position + Vec3{40, 0, 0};
  testing::internal::CaptureStderr();
  {
    spot_trace::SpotRecorder r(3, g.players[0].value);
    // The first observation only sets the count that later ones are compared with.
    observe(r, at({1, 0, 0}), enemy);
    view.rounds -= 3;  // three rounds fired
    observe(r, at({1, 0, 0}), enemy);
    view.rounds += 10;  // a reload
    observe(r, at({1, 0, 0}), enemy);
    view.weapon_name = "Walther";
    // The count falls along with the change of weapon, so this 1 must not be added: the total
    // stays 3, not 4.
    view.rounds -= 1;
    observe(r, at({1, 0, 0}), enemy);
  }
  const std::vector<json> l = lines(testing::internal::GetCapturedStderr());
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0]["shots"], 3);
  EXPECT_EQ(l[0]["shots_at"], 3);
  EXPECT_EQ(l[1]["shots_by"]["O"], 3);
}

}  // namespace
