// The fire trace's recorder on the demo level: its lines as the recorder writes them to standard error (caught by
// the test), for a bot of side 1 with an MP40 whose views the bot phase builds, enemies placed round it and
// hidden under the ground when the case wants them out of sight. The chosen player's line runs in its own program.
#include "bots/individual/fire_trace.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "bots/api/views.h"
#include "bots/individual/aim.h"
#include "fire_game.h"
#include "game/entry/entry.h"

namespace {

using fire_test::Vec3;
using life::FireState;
using nlohmann::json;

constexpr double TICK = 1.0 / 30;

// Player 0 the bot (assault kit), 1 to 4 enemies, 5 a team-mate.
struct FireTrace : ::testing::Test {
  fire_test::Game g{{{sim::Side::One, 0},
                     {sim::Side::Two, 2},
                     {sim::Side::Two, 2},
                     {sim::Side::Two, 2},
                     {sim::Side::Two, 2},
                     {sim::Side::One, 0}}};
  sim::BotView view;
  Vec3 base{};
  FireState state;

  void SetUp() override {
    view = g.view(0);
    base = view.position;
    for (size_t i = 1; i < g.players.size(); ++i) hide(i);
  }
  void put(size_t i, Vec3 offset) { g.soldier(i).mover.body.position = base + offset; }
  void hide(size_t i) { put(i, {-400.0f - 10.0f * i, 0, -400.0f}); }
  // One observation at the view's time, then the clock moves a tick on.
  void observe(fire_trace::FireRecorder& r, std::string_view label = "fight",
               const std::vector<sim::ControlInput>& inputs = {}) {
    view.view_cache.filled = false;
    fire_trace::decide_fire(r, view, "bots", state, label, 150, inputs);
    view.time += TICK;
  }
  // The enemy i straight ahead at the given distance and angle (degrees, turning from the forward axis).
  void ahead(size_t i, float metres, float degrees) {
    const Vec3 f = life::forward_of(view.axes);
    const float a = degrees / 57.29578f;
    const float x = f.x * std::cos(a) - f.z * std::sin(a);
    const float z = f.x * std::sin(a) + f.z * std::cos(a);
    put(i, Vec3{x * metres, view.eye.y - base.y - 0.3f, z * metres});
  }
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t nl = text.find('\n', at);
    out.push_back(text.substr(at, nl - at));
    at = nl == std::string::npos ? text.size() : nl + 1;
  }
  return out;
}

json object_of(const std::string& line, std::string_view head) {
  EXPECT_TRUE(line.starts_with(head)) << line;
  return json::parse(line.substr(head.size()));
}

TEST_F(FireTrace, ALifeSeenOnlyInAVehicleWritesOneSummaryOfZeros) {
  std::optional<sim::ObjectRow> jeep;
  for (uint64_t r = 0; r < g.sim.control_objects.size(); ++r) {
    if (g.sim.control_objects[sim::ObjectRow(r)].template_name == "Jeep") jeep = sim::ObjectRow(r);
  }
  ASSERT_TRUE(jeep);
  entry::enter_seat(g.sim, *g.sim.players[g.players[0]].soldier, *jeep, 0);
  view = g.view(0);
  ASSERT_TRUE(view.seat);
  ahead(1, 20, 0);
  testing::internal::CaptureStderr();
  {
    fire_trace::FireRecorder r(77, g.players[0].value);
    for (int i = 0; i < 3; ++i) observe(r);
  }
  const std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStderr());
  ASSERT_EQ(lines.size(), 1u);

  EXPECT_EQ(lines[0],
            "firelife {\"armour_s\":0.0,\"armour_shots\":0,\"blocked_alt_s\":0.0,\"clear_idle_s\":0.0,\"clear_s\":0.0,"
            "\"contacts\":0,\"end\":" + object_of(lines[0], "firelife ")["end"].dump() +
                ",\"foot_s\":0.0,\"found\":0,\"grenades\":0,\"lost\":0,\"mind\":\"bots\",\"moving_fire_s\":0.0,"
                "\"moving_s\":0.0,\"not_easiest_s\":0.0,\"pistol_far_s\":0.0,\"pistol_loaded_s\":0.0,\"pistol_s\":0.0,"
                "\"player\":0,\"quiet_s\":0.0,\"recall_s\":0.0,\"s\":0.0,\"seed\":77,\"shots\":0,\"still\":{},"
                "\"stops\":{},\"t\":" + object_of(lines[0], "firelife ")["t"].dump() + ",\"team\":1,\"why\":{}}");
}

TEST_F(FireTrace, AGapOf0point9sKeepsOneContactAnd1point0sSplitsIt) {
  testing::internal::CaptureStderr();
  {
    fire_trace::FireRecorder r(1, g.players[0].value);
    ahead(1, 30, 0);
    for (int i = 0; i < 10; ++i) observe(r);
    hide(1);
    for (int i = 0; i < 27; ++i) observe(r);  // 0.9 s without
    ahead(1, 30, 0);
    for (int i = 0; i < 10; ++i) observe(r);
    hide(1);
    for (int i = 0; i < 31; ++i) observe(r);  // 1.0 s and more: closed
    ahead(1, 30, 0);
    for (int i = 0; i < 5; ++i) observe(r);
  }
  const std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStderr());
  ASSERT_EQ(lines.size(), 3u);
  const json first = object_of(lines[0], "fire ");
  const json second = object_of(lines[1], "fire ");
  const json life = object_of(lines[2], "firelife ");
  EXPECT_EQ(first["most"], 1);
  EXPECT_NEAR(first["end"].get<double>() - first["t"].get<double>(), 46 * TICK, 0.011);
  EXPECT_EQ(life["contacts"], 2);
  EXPECT_EQ(second["d0"].get<double>(), first["d0"].get<double>());
  // No target: the reason is one of the trace's own; "why" is not rounded, "s" is.
  EXPECT_TRUE(first["why"].contains("no_target_look"));
  EXPECT_EQ(first["weapon"], "MP40");
  EXPECT_TRUE(first["to_target"].is_null());
  double why_sum = 0;
  for (const auto& [k, v] : first["why"].items()) why_sum += v.get<double>();
  EXPECT_NEAR(why_sum, first["s"].get<double>(), 0.005);
  EXPECT_EQ(first["s"].get<double>(), std::round(first["s"].get<double>() * 100) / 100);
}

TEST_F(FireTrace, TargetsAtoBtoAMakeTwoSwitchesAndATargetWithoutCandidatesLeavesD0Null) {
  testing::internal::CaptureStderr();
  {
    fire_trace::FireRecorder r(1, g.players[0].value);
    state.has_target = true;
    state.target_point = base + Vec3{0, 1, 200};
    for (size_t who : {1, 2, 1}) {
      state.target_row = g.players[who];
      for (int i = 0; i < 3; ++i) observe(r);
    }
  }
  const std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStderr());
  ASSERT_EQ(lines.size(), 2u);
  const json c = object_of(lines[0], "fire ");
  EXPECT_EQ(c["switches"], 2);
  EXPECT_TRUE(c["d0"].is_null());
  EXPECT_TRUE(c["faced0"].is_null());
  EXPECT_EQ(c["most"], 0);
  EXPECT_EQ(c["to_target"], 0.0);
}

TEST_F(FireTrace, NoTargetReasonsByFieldOfViewRankAndLook) {
  struct Case {
    const char* name;
    bool fov;
    std::vector<std::pair<float, float>> enemies;  // metres, degrees; a negative distance: in range but hidden
    const char* why;
  } cases[] = {
      {"60 degrees at 20 m with the field of view", true, {{20, 60}}, "no_target_fov"},
      {"50 degrees at 20 m", true, {{20, 50}}, "no_target_look"},
      {"2 m at 150 degrees", true, {{2, 150}}, "no_target_look"},
      {"60 degrees without the field of view", false, {{20, 60}}, "no_target_look"},
      {"only the fourth nearest visible", false, {{-10, 0}, {-20, 0}, {-30, 0}, {40, 10}}, "no_target_rank"},
      {"the third nearest visible", false, {{-10, 0}, {-20, 0}, {30, 10}, {-40, 0}}, "no_target_look"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t i = 1; i <= 4; ++i) hide(i);
    for (size_t k = 0; k < c.enemies.size(); ++k) {
      const auto [m, deg] = c.enemies[k];
      ahead(k + 1, std::fabs(m), deg);
      if (m < 0) g.soldier(k + 1).mover.body.position.y -= 8;  // under the ground: in range, not in sight
    }
    state = FireState{};
    state.field_of_view = c.fov;
    testing::internal::CaptureStderr();
    {
      fire_trace::FireRecorder r(1, g.players[0].value);
      observe(r, "walk");
    }
    const std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStderr());
    ASSERT_EQ(lines.size(), 2u);
    const json f = object_of(lines[0], "fire ");
    ASSERT_EQ(f["why"].size(), 1u) << lines[0];
    EXPECT_TRUE(f["why"].contains(c.why)) << lines[0];
  }
}

TEST_F(FireTrace, ShotsCountOncePerTickAndNotWithGearInHand) {
  ahead(1, 40, 0);
  // The bot's soldier fires for ten ticks through the game.
  g.seen.press[g.players[0].value] = {{.input = life::INPUT_FIRE, .value = 1}};
  testing::internal::CaptureStderr();
  size_t first = 0;  // the log's length at the first observation, which only moves the cursor
  {
    fire_trace::FireRecorder r(1, g.players[0].value);
    for (int i = 0; i < 10; ++i) {
      view = g.view(0);
      if (i == 0) first = g.sim.spawn_log.entries.size();
      ahead(1, 40, 0);
      observe(r, "fight", {{.input = life::INPUT_FIRE, .value = 1}});
    }
  }
  g.seen.press.clear();
  const std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStderr());
  ASSERT_EQ(lines.size(), 2u);
  const json f = object_of(lines[0], "fire ");
  // The shot ticks of the log since the cursor, each counted once.
  std::vector<uint64_t> ticks;
  const sim::ObjectRow soldier = *g.sim.players[g.players[0]].soldier;
  size_t entries = 0;
  for (size_t i = first; i < g.sim.spawn_log.entries.size(); ++i) {
    const sim::SpawnLogEntry& e = g.sim.spawn_log.entries[i];
    if (e.source != soldier) continue;
    ++entries;
    if (ticks.empty() || ticks.back() != e.tick) ticks.push_back(e.tick);
  }
  ASSERT_GT(ticks.size(), 0u);
  EXPECT_EQ(f["shots"].get<uint64_t>(), ticks.size()) << entries << " entries";
  EXPECT_TRUE(f["why"].contains("fire"));
  EXPECT_EQ(f["grenades"], 0);
  // The same firing with gear in hand counts nothing.
  testing::internal::CaptureStderr();
  {
    fire_trace::FireRecorder r(1, g.players[0].value);
    g.seen.press[g.players[0].value] = {{.input = life::INPUT_FIRE, .value = 1}};
    for (int i = 0; i < 10; ++i) {
      view = g.view(0);
      view.weapon_name = "Medpack";
      ahead(1, 40, 0);
      observe(r, "fight", {{.input = life::INPUT_FIRE, .value = 1}});
    }
    g.seen.press.clear();
  }
  const json gear = object_of(lines_of(testing::internal::GetCapturedStderr())[0], "fire ");
  EXPECT_EQ(gear["shots"], 0);
  EXPECT_FALSE(gear["why"].contains("fire"));
}

TEST(TraceNumbers, RoundedHalvesAwayFromZeroAndNullWhenNotFinite) {
  EXPECT_EQ(fire_trace::rounded(0.125).dump(), "0.13");
  EXPECT_EQ(fire_trace::rounded(-0.125).dump(), "-0.13");
  EXPECT_EQ(fire_trace::rounded(2.0).dump(), "2.0");
  EXPECT_EQ(fire_trace::rounded(std::nan("")).dump(), "null");
  EXPECT_EQ(fire_trace::rounded(HUGE_VAL).dump(), "null");
  EXPECT_EQ(fire_trace::rounded(12.34, 1).dump(), "12.3");
}

}  // namespace
