// Sixteen lone bots' steady step allocates nothing once warm: two simulated minutes into a round, thirty steps; nor
// does a bot's weighing of a vehicle of a kind the game has not had before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "../life_game.h"
#include "base/unicode.h"
#include "game/entry/entry.h"
#include "game/players/player_rules.h"
#include "gamemaker/demo_vehicles.h"
#include "sim/create/object_factory.h"
#include "sim/damage_estimate.h"
#include "sim/level.h"
#include "support/counting_new.h"

namespace {

TEST(LoneAllocations, SteadyStepAllocatesNothing) {
  auto game = life_test::lone_game(16);
  for (int i = 0; i < 120 * 30; ++i) sim::tick(*game);
  counting_new::allocations = 0;
  counting_new::counting = true;
  for (int i = 0; i < 30; ++i) sim::tick(*game);
  counting_new::counting = false;
  EXPECT_EQ(counting_new::allocations, 0u);
}

// The first bot on foot with a life, none when there is none.
std::optional<sim::PlayerRow> bot_on_foot(sim::Sim& s) {
  for (uint64_t r = 0; r < s.players.size(); ++r) {
    const sim::Player& p = s.players[sim::PlayerRow(r)];
    if (!p.is_bot || !p.soldier || !life_test::life_of(s, sim::PlayerRow(r))) continue;
    const sim::ControlObject& o = s.control_objects[*p.soldier];
    if (!o.removed && !o.in_vehicle && o.soldier_anim && !o.soldier_anim->dead) return sim::PlayerRow(r);
  }
  return std::nullopt;
}

// Mid-game the object factory makes a tank (a kind this level has not had) 15 m before a bot on foot; once the
// game has taken it in, a human of the other side climbs in. The bot's next steps weigh the tank with each of his
// weapons without an allocation, and every kept estimate against it is what a level asked afresh answers.
TEST(LoneAllocations, WeighingAVehicleOfANewKindAllocatesNothing) {
  auto game = life_test::lone_game(16);
  sim::Sim& s = *game;
  for (int i = 0; i < 120 * 30; ++i) sim::tick(s);
  const std::string body = base::ascii_lower(gamemaker::DEMO_TANK);
  ASSERT_FALSE(s.level.estimated_bodies.find(body)) << "a kind new to the level";
  const std::optional<sim::PlayerRow> bot = bot_on_foot(s);
  ASSERT_TRUE(bot);
  const sim::Side other = s.players[*bot].team == sim::Side::One ? sim::Side::Two : sim::Side::One;
  const sim::PlayerRow human = players::add_player(s, other, false);
  for (int i = 0; i < 600 && !(s.players[human].in_play && s.players[human].soldier); ++i) sim::tick(s);
  ASSERT_TRUE(s.players[human].soldier);

  const sim::ControlObject& b = s.control_objects[*s.players[*bot].soldier];
  const float yaw = b.mover.body.orientation[6] * b.mover.body.orientation[6] +
                    b.mover.body.orientation[8] * b.mover.body.orientation[8];
  const sim::Vec3 ahead = yaw > 0.01f ? sim::Vec3{b.mover.body.orientation[6], 0, b.mover.body.orientation[8]} *
                                            (15.0f / std::sqrt(yaw))
                                      : sim::Vec3{15, 0, 0};
  const auto made =
      create::create_object(s, gamemaker::DEMO_TANK, b.mover.body.position + ahead + sim::Vec3{0, 1.5f, 0}, sim::IDENTITY3);
  ASSERT_TRUE(made && std::holds_alternative<sim::ObjectRow>(*made));
  const sim::ObjectRow tank = std::get<sim::ObjectRow>(*made);
  sim::tick(s);  // the step that takes the new tank in; nobody sits in it yet, so no bot weighs it
  entry::enter_seat(s, *s.players[human].soldier, tank, 0);
  ASSERT_EQ(s.control_objects[*s.players[human].soldier].in_vehicle, tank);

  counting_new::allocations = 0;
  counting_new::counting = true;
  for (int i = 0; i < 30; ++i) sim::tick(s);
  counting_new::counting = false;
  EXPECT_EQ(counting_new::allocations, 0u);
  // He knows the human seated in the tank, with no seat that shows him: the armour filter asks the estimates.
  const std::vector<sim::PlayerView>& known = s.bot_slots.at(*bot).view.view_cache.list;
  EXPECT_TRUE(std::any_of(known.begin(), known.end(), [&](const sim::PlayerView& v) {
    return v.player == human && v.in_vehicle && v.vehicle == tank && !v.gun_position;
  }));

  std::unique_ptr<sim::Level> fresh_level = bot_demo::load();
  ASSERT_TRUE(fresh_level);
  sim::Sim fresh = sim::Sim::create(*fresh_level, 1.0 / 30);
  const auto fresh_made = create::create_object(fresh, gamemaker::DEMO_TANK, {1000, 100, 1000}, sim::IDENTITY3);
  ASSERT_TRUE(fresh_made && std::holds_alternative<sim::ObjectRow>(*fresh_made));
  int firearms = 0;
  for (const auto& [key, t] : s.level.registry.templates) {
    if (t.ns != "objecttemplate" || !(base::ascii_iequals(t.kind, "firearms") || base::ascii_iequals(t.kind, "handfirearms"))) {
      continue;
    }
    SCOPED_TRACE(t.name);
    const auto kept = s.level.damage_estimates.find(damage::EstimateKey(base::ascii_lower(t.name), body));
    ASSERT_TRUE(kept) << "kept before any bot asked";
    const auto asked = damage::weapon_damage_estimate(fresh, t.name, std::get<sim::ObjectRow>(*fresh_made));
    ASSERT_EQ(kept->has_value(), asked.has_value());
    if (asked) {
      EXPECT_EQ((*kept)->direct_max, asked->direct_max);
      EXPECT_EQ((*kept)->direct_mean, asked->direct_mean);
      EXPECT_EQ((*kept)->splash, asked->splash);
    }
    firearms += 1;
  }
  EXPECT_GT(firearms, 3);
}

}  // namespace
