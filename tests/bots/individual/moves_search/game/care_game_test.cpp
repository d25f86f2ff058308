// Team members of a --bots 16 game caring for one another, with the action trace on (set before the first read of
// the switches, in a program of its own): a wounded bot standing near a medic of its side chooses FindMedic and is
// healed; an engineer near a damaged jeep that a mate drives chooses Repair and repairs it. Wounds and damage are
// hit points as a hit leaves them. The medic and its patient are two bots their side orders to lead or follow, found
// standing together at a control point their side holds, with no vehicle near that the patient could take: with a
// crew order a bot above the health at which it looks for a medic walks to its car or aircraft, and its medic with
// it, before the heal is done, and a bot on foot boards a free car near him by himself. The engineer is placed away
// from the fighting as a spawn would place it.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <utility>
#include <string>
#include <variant>
#include <vector>

#include "bots/api/kit_role.h"
#include "bots/attach/attach.h"
#include "bots/body/ground_tests.h"
#include "bots/individual/boarding.h"
#include "game/entry/entry.h"
#include "game/players/player_rules.h"
#include "game/tick/tick.h"
#include "server/game.h"
#include "sim/create/object_factory.h"
#include "sim/sim.h"
#include "bots/individual/moves/moves_game.h"
#include "support/bot_demo.h"
#include "support/game_wait.h"
#include "support/test_os.h"

namespace {

using sim::PlayerRow;
using sim::Vec3;

constexpr size_t BOTS = 16;
// At half its health a bot looks for no medic any more and goes on with its orders (it may board a car parked at
// the point, where the heal stops): the medic's heal of a bot wounded to 0.3 brings it near that mark.
constexpr float WOUNDED_TO = 0.3f, HEALED_NEAR = 0.45f;
constexpr float UNHURT = 0.95f;

struct CareGame {
  std::unique_ptr<sim::Sim> sim;

  CareGame() {
    test_os::set_env("CORVALISK_BOTS_ACTIONS", "1");
    bot_api::set_team_bots(true);
    sim = std::make_unique<sim::Sim>(server::new_game(bot_demo::level(), BOTS));
    sim->start_countdown = 0;
    sim->round_running = true;
    for (int i = 0; i < 400 && !all_in_play(); ++i) sim::tick(*sim);
    EXPECT_TRUE(all_in_play());
  }
  bool all_in_play() const {
    for (uint64_t p = 0; p < BOTS; ++p) {
      const auto it = sim->bot_slots.find(PlayerRow{p});
      if (it == sim->bot_slots.end() || !it->second.view.soldier) return false;
    }
    return true;
  }
  // The first bot of the side whose kit has (or, with `other`, has not) that role.
  std::optional<uint64_t> bot_with(sim::Side side, bot_api::KitRole role, bool other = false) const {
    for (uint64_t p = 0; p < BOTS; ++p) {
      const sim::BotView& v = sim->bot_slots.at(PlayerRow{p}).view;
      if (v.team == side && (bot_api::kit_role(v.weapons) == role) != other) return p;
    }
    return std::nullopt;
  }
  sim::ObjectRow soldier(uint64_t p) const { return *sim->players[PlayerRow{p}].soldier; }
  Vec3 ground(float x, float z) const {
    return Vec3{x, body::terrain_height(sim->level, x, z).value_or(0) + 1.0f, z};
  }
  void place(sim::ObjectRow row, Vec3 at) { sim->control_objects[row].mover.body.position = at; }
  float health(sim::ObjectRow row) const {
    const sim::Armour& a = *sim->control_objects[row].armour;
    return a.hit_points / a.max_hit_points;
  }
  void wound(sim::ObjectRow row, float share) {
    sim::Armour& a = *sim->control_objects[row].armour;
    a.hit_points = share * a.max_hit_points;
  }
  // Ticks until `done` holds, at most `ticks` times; true when it held.
  template <class Done>
  bool run_until(int ticks, Done done) {
    return game_wait::until(*sim, ticks, done);
  }
};

// The time of the first action line of the player that changes to `kind`, from the captured trace.
std::optional<double> chose(const std::string& trace, uint64_t player, std::string_view kind) {
  const std::string who = " p=" + std::to_string(player) + " ";
  const std::string to = std::string(" -> ") + std::string(kind) + " ";
  size_t at = 0;
  while ((at = trace.find("action t=", at)) != std::string::npos) {
    const size_t end = trace.find('\n', at);
    const std::string line = trace.substr(at, end - at);
    if (line.find(who) != std::string::npos && line.find(to) != std::string::npos) {
      return std::stod(line.substr(9));
    }
    at = end;
  }
  return std::nullopt;
}

// Whether a vehicle the bot could board by himself stands within the 100 m in which a bot on foot looks for one:
// driverless, no fixed gun, of his side or of none. A wounded bot would get in and leave his medic behind (a car
// its driver left at the point, say).
bool ride_near(const sim::Sim& s, uint64_t player) {
  const sim::BotView& v = s.bot_slots.at(PlayerRow{player}).view;
  std::vector<bot_api::SoldierView> objects;
  bot_api::soldier_views(v, 0, s.control_objects.size(), objects);
  for (const bot_api::SoldierView& o : objects) {
    if (!o.free || o.still || (o.team != sim::Side::None && o.team != v.team)) continue;
    if (std::hypot(o.position.x - v.position.x, o.position.z - v.position.z) < life::CANDIDATE_M) return true;
  }
  return false;
}

// Whether the bot's last move choice saw no enemy: a bot that still has an enemy target looks for no medic.
bool no_enemy(sim::Sim& s, uint64_t player) {
  const auto it = s.controllers.find(PlayerRow{player});
  auto* member = it == s.controllers.end() ? nullptr : dynamic_cast<bots::TeamMember*>(it->second.get());
  return member != nullptr && member->step_state.last_situation && member->step_state.last_situation->has_enemy == 0;
}

// A medic and a mate of his side with another kit, both on foot without crew orders and without an enemy, less
// than 15 m apart, the mate unhurt (a mate the medic already heals is healed before he looks for him) and with no
// vehicle near that he could take. Wherever they stand: the squads now fight over the points more than they rest
// inside them, and no such pair stands inside a point its side holds within twenty minutes.
std::optional<std::pair<uint64_t, uint64_t>> medic_and_mate(CareGame& g) {
  sim::Sim& s = *g.sim;
  const auto role = [&](uint64_t p) { return bot_api::kit_role(s.bot_slots.at(PlayerRow{p}).view.weapons); };
  const auto free = [&](uint64_t p) { return moves_test::walks_without_crew_order(s, p) && no_enemy(s, p); };
  for (uint64_t m = 0; m < BOTS; ++m) {
    if (!s.bot_slots.contains(PlayerRow{m})) continue;
    const sim::Side side = s.players[PlayerRow{m}].team;
    if (role(m) != bot_api::KitRole::Medic || !free(m)) continue;
    for (uint64_t w = 0; w < BOTS; ++w) {
      if (w == m || s.players[PlayerRow{w}].team != side || !s.bot_slots.contains(PlayerRow{w})) continue;
      if (role(w) == bot_api::KitRole::Medic || !free(w) || !(g.health(g.soldier(w)) > UNHURT)) continue;
      if (ride_near(s, w)) continue;
      const Vec3 a = s.control_objects[g.soldier(m)].mover.body.position;
      const Vec3 b = s.control_objects[g.soldier(w)].mover.body.position;
      if (!(std::hypot(a.x - b.x, a.z - b.z) < 15.0f)) continue;
      return std::pair{m, w};
    }
  }
  return std::nullopt;
}

TEST(CareGame, WoundedBotIsHealedAfterFindMedic) {
  CareGame g;
  // A pair whose wounded bot an enemy draws into a fight before the heal is done proves nothing either way: the
  // next pair is tried, five at most, within the round's first forty minutes.
  constexpr int TRIES = 5;
  for (int attempt = 0; attempt < TRIES; ++attempt) {
    SCOPED_TRACE(attempt);
    std::optional<std::pair<uint64_t, uint64_t>> pair;
    // The armoured cars the squads ride to the village stand there for long once they are there, and a bot near
    // one would board it, so the pair shows only later in the round.
    g.run_until(40 * 60 * 30 - static_cast<int>(g.sim->tick),
                [&] { return (pair = medic_and_mate(g)).has_value(); });
    ASSERT_TRUE(pair) << "within forty minutes a medic and a mate free of crew orders stand at a control point";
    const uint64_t medic = pair->first, wounded = pair->second;
    g.wound(g.soldier(wounded), WOUNDED_TO);
    testing::internal::CaptureStderr();
    double healed_at = 0;
    const bool healed = g.run_until(30 * 60, [&] {
      healed_at = g.sim->tick / 30.0;
      return g.health(g.soldier(wounded)) >= HEALED_NEAR;
    });
    const std::string trace = testing::internal::GetCapturedStderr();
    // Drawn into a fight before he asked, he may be healed by a medic who came for him on his own: that too says
    // nothing of his asking.
    if (chose(trace, wounded, "Fight") && (!healed || !chose(trace, wounded, "FindMedic"))) continue;
    ASSERT_TRUE(healed) << "health " << g.health(g.soldier(wounded)) << ", wounded " << wounded << " medic " << medic
                        << "\n" << trace.substr(0, 6000);
    const std::optional<double> asked = chose(trace, wounded, "FindMedic");
    ASSERT_TRUE(asked) << "wounded " << wounded << " medic " << medic << " healed at " << healed_at << "\n"
                       << trace.substr(0, 6000);
    EXPECT_LT(*asked, healed_at);
    return;
  }
  FAIL() << "every wounded bot of " << TRIES << " pairs was drawn into a fight before his heal";
}

TEST(CareGame, EngineerRepairsAJeepAMateDrives) {
  CareGame g;
  const std::optional<uint64_t> engineer = g.bot_with(sim::Side::One, bot_api::KitRole::Engineer);
  ASSERT_TRUE(engineer);
  // A human of side 1 sits at the wheel of a jeep and holds no keys.
  const PlayerRow human = players::join(*g.sim, sim::Side::One);
  ASSERT_TRUE(g.run_until(300, [&] { return g.sim->players[human].in_play && g.sim->players[human].soldier; }));
  // The demo's armoured jeep, made by the object factory beside side 1's base.
  const auto made = create::create_object(*g.sim, "Willys", g.ground(260, 140), sim::IDENTITY3);
  ASSERT_TRUE(made && std::holds_alternative<sim::ObjectRow>(*made));
  const std::optional<sim::ObjectRow> jeep = std::get<sim::ObjectRow>(*made);
  ASSERT_GT(g.sim->control_objects[*jeep].armour->max_hit_points, 0);
  entry::enter_seat(*g.sim, *g.sim->players[human].soldier, *jeep, 0);
  const Vec3 at = g.sim->control_objects[*jeep].mover.body.position;
  g.place(g.soldier(*engineer), g.ground(at.x + 20, at.z));
  g.wound(*jeep, 0.4f);
  testing::internal::CaptureStderr();
  double repaired_at = 0;
  const bool repaired = g.run_until(30 * 60, [&] {
    repaired_at = g.sim->tick / 30.0;
    return g.health(*jeep) >= 0.6f;
  });
  const std::string trace = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(repaired) << "health " << g.health(*jeep);
  const std::optional<double> asked = chose(trace, *engineer, "Repair");
  ASSERT_TRUE(asked) << trace.substr(0, 4000);
  EXPECT_LT(*asked, repaired_at);
}

}  // namespace
