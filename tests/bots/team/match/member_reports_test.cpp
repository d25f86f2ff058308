// What members tell their side on the demo round: the kit registry, attackers as contacts and picture events by
// how they were seen, deaths found between two close passes, and the think input with its flags' reachability.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bots/api/views.h"
#include "bots/plans/team_lists.h"
#include "bots/team/attacks.h"
#include "bots/team/picture.h"
#include "bots/team/think_input.h"
#include "game/entry/entry.h"
#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "match_world.h"
#include "sim/level.h"
#include "sim/sim.h"
#include "support/bot_demo.h"
#include "world/terrain.h"

namespace {

using bots::ThreatKind;
using sim::PlayerRow;
using sim::Side;
using sim::Vec3;

// Runs a demo round and hands out member views built by hand, so that the team functions can be
// called directly, without bots thinking. The tests join players through Round, pass their views
// to note_member, note_deaths or think_input, and read the result from a fresh Team or ThinkInput.
// The tests of vehicle kinds, riding mates and flag zones need no round and call the functions on
// plain values.
struct Round {
  sim::Sim sim = sim::Sim::create(bot_demo::level(), 1.0 / 30);
  Round() {
    sim.round_running = true;
    sim::start_round(sim);
  }
  PlayerRow join(Side team) {
    const PlayerRow p = players::join(sim, team);
    // Gives the spawn up to 300 ticks, ten seconds at 1/30 s. Both conditions matter, as at() and
    // view() dereference the player's soldier.
    for (int i = 0; i < 300 && !(sim.players[p].in_play && sim.players[p].soldier); ++i) sim::tick(sim);
    EXPECT_TRUE(sim.players[p].in_play);
    return p;
  }
  // Only for a player who has a soldier: call it after join and before the player is retired.
  Vec3 at(PlayerRow p) const { return sim.control_objects[*sim.players[p].soldier].mover.body.position; }
  // The member's view as the bot phase gives it, with its weapons' names.
  sim::BotView view(PlayerRow p, std::vector<sim::WeaponSummary> weapons = {}) const {
    const sim::Player& pl = sim.players[p];
    return sim::BotView{.weapons = std::move(weapons), .player = p, .kit = pl.kit, .team = pl.team,
                        .soldier = pl.soldier, .position = at(p), .eye = at(p) + Vec3{0, 1.6f, 0}, .sim = &sim,
                        .time = sim.time, .dt = static_cast<float>(sim.dt)};
  }
  // The first vehicle of the kind with its driver's seat free.
  std::optional<sim::ObjectRow> vehicle(const sim::BotView& v, craft::VehicleKind kind) const {
    for (uint64_t r = 0; r < sim.control_objects.size(); ++r) {
      const auto o = bot_api::soldier_view(v, sim::ObjectRow(r));
      // The first entry of free_seats being 0 means that the driver's seat is free; a vehicle with
      // only passenger seats left is passed over.
      if (o && o->kind == kind && !o->free_seats.empty() && o->free_seats[0] == 0) return o->row;
    }
    return std::nullopt;
  }
};

TEST(MemberReports, TheFirstMemberWithAKitRegistersItsRoleAndItStays) {
  Round r;
  bots::Team t = team::new_team(bots::fixed_team_switches());
  const PlayerRow a = r.join(Side::One);
  const PlayerRow b = r.join(Side::One);
  EXPECT_EQ(team::kit_role_of(t, a.value), team::NO_KIT_ROLE) << "never ticked";
  bot_api::SoldierView scratch;
  sim::BotView va = r.view(a, {{.name = "Medikit"}, {.name = "Colt"}});
  team::note_member(t, va, std::nullopt, scratch);
  EXPECT_EQ(team::kit_role_of(t, a.value), 3) << "a medic's kit";
  sim::BotView vb = r.view(b, {{.name = "Kar98Sniper"}});
  // Giving b the same kit number with a sniper's weapon makes a second registration visible: the
  // role would no longer be 3.
  vb.kit = va.kit;
  team::note_member(t, vb, std::nullopt, scratch);
  EXPECT_EQ(team::kit_role_of(t, b.value), 3) << "the kit's role was registered by the first";
  sim::BotView empty = r.view(b);
  // With no weapons in the view there is nothing to derive a role from, yet the player's own kit
  // number is still recorded.
  empty.kit = 9;
  team::note_member(t, empty, std::nullopt, scratch);
  EXPECT_EQ(t.kits.at(b.value), 9u);
  EXPECT_FALSE(t.kit_roles.contains(9)) << "a kit without items has no role";
  EXPECT_TRUE(t.contacts.empty());
}

TEST(MemberReports, AnAttackerIsAContactAndAnEventByHowHeWasSeen) {
  Round r;
  const PlayerRow member = r.join(Side::One);
  const PlayerRow enemy = r.join(Side::Two);
  struct Case {
    std::string name;
    bool in_plane;
    bool seen;
    ThreatKind kind;
    uint8_t in_vehicle;
  };
  // The demo has no tracked vehicle: base 1's plane stands in for a vehicle the member sees or does not.
  const std::vector<Case> cases = {{"an attacker on foot", false, true, ThreatKind::Foot, 0},
                                   {"a plane in plain sight: no presence", true, true, ThreatKind::Air, 1},
                                   {"the same plane out of sight", true, false, ThreatKind::Vehicle, 1}};
  // The cases share one round and their order counts: the enemy is on foot for the first, boards
  // the plane in the second and is still in it for the third. The team is new each time, so
  // contacts and presence start empty.
  for (const Case& c : cases) {
    bots::Team t = team::new_team(bots::fixed_team_switches());
    bot_api::SoldierView scratch;
    // Skipped in the third case, where the enemy already sits in the plane.
    if (c.in_plane && !r.sim.control_objects[*r.sim.players[enemy].soldier].in_vehicle) {
      const auto plane = r.vehicle(r.view(member), craft::VehicleKind::Plane);
      ASSERT_TRUE(plane) << "base 1's plane";
      entry::enter_seat(r.sim, *r.sim.players[enemy].soldier, *plane, 0);
    }
    sim::BotView v = r.view(member);
    const Vec3 from = bot_api::player_views(v).empty() ? Vec3{} : bot_api::player_views(v)[0].position;
    v = r.view(member);
    // Seen from above the attacker, or from deep below the ground.
    v.eye = c.seen ? from + Vec3{0, 12, 0} : from + Vec3{0, -300, 0};
    // The only flag stands exactly at the attacker's position with no presence, so what is read
    // afterwards is the full weight of this one event, with nothing lost to distance.
    t.picture.flags = {from};
    t.picture.presence = {0};
    const bots::DamageRecord attacker{.attacker = enemy.value, .position = from};
    team::note_member(t, v, attacker, scratch);
    ASSERT_EQ(t.contacts.size(), 1u) << c.name;
    EXPECT_EQ(t.contacts[0].id, enemy.value) << c.name;
    EXPECT_EQ(t.contacts[0].in_vehicle, c.in_vehicle) << c.name;
    // A threat from the air adds nothing to a flag's presence. The same plane unseen is reported
    // as a plain vehicle and adds the full amount.
    const float weight = c.kind == ThreatKind::Air ? 0.0f : 1.0f;
    EXPECT_NEAR(t.picture.presence[0], picture::EVENT_PRESENCE * weight, 1e-6) << c.name;
    // Hit again a tick later by the same attacker: still one contact, its time the new one.
    r.sim.time += 1.0 / 30;
    sim::BotView again = r.view(member);
    again.eye = v.eye;
    team::note_member(t, again, attacker, scratch);
    EXPECT_EQ(t.contacts.size(), 1u) << c.name;
    EXPECT_EQ(t.contacts[0].time, r.sim.time) << c.name;
  }
}

TEST(MemberReports, AnAttackersVehicleKindGivesTheThreat) {
  using craft::VehicleKind;
  struct Case {
    VehicleKind kind;
    ThreatKind threat;
  };
  // Walkers go with tanks and airships with aircraft, while ships and unknown kinds fall to the
  // general vehicle threat.
  for (const Case& c : {Case{VehicleKind::Tank, ThreatKind::Armour}, Case{VehicleKind::Walker, ThreatKind::Armour},
                        Case{VehicleKind::Plane, ThreatKind::Air}, Case{VehicleKind::Helicopter, ThreatKind::Air},
                        Case{VehicleKind::Airship, ThreatKind::Air}, Case{VehicleKind::Car, ThreatKind::Vehicle},
                        Case{VehicleKind::Ship, ThreatKind::Vehicle}, Case{VehicleKind::Other, ThreatKind::Vehicle}}) {
    EXPECT_EQ(team::threat_of(c.kind), c.threat) << static_cast<int>(c.kind);
  }
}

TEST(MemberReports, AMateMissingFromAPassASixtiethLaterDiedWhereLastSeen) {
  struct Case {
    std::string name;
    int ticks_between;
    size_t deaths;
  };
  // One tick is 0.033 s between passes, close enough to take a missing mate for dead; four ticks
  // are 0.133 s, too long, and no death is noted.
  for (const Case& c : {Case{"1/30 s apart", 1, 1}, Case{"0.13 s apart", 4, 0}}) {
    Round r;
    const PlayerRow member = r.join(Side::One);
    const PlayerRow mate = r.join(Side::One);
    bots::Team t = team::new_team(bots::fixed_team_switches());
    t.picture.flags = {r.at(mate)};
    t.picture.presence = {0};
    picture::note_deaths(t, r.view(member));
    picture::note_deaths(t, r.view(member));  // the same time: one pass only
    ASSERT_EQ(t.last_positions.size(), 2u) << c.name;
    // Read before the retire, as at() needs the mate's soldier.
    const Vec3 last = r.at(mate);
    players::retire(r.sim, mate);
    for (int i = 0; i < c.ticks_between; ++i) sim::tick(r.sim);
    picture::note_deaths(t, r.view(member));
    ASSERT_EQ(t.recent_deaths.size(), c.deaths) << c.name;
    // The missing mate is dropped from the last positions in both cases, whether or not his death
    // was noted.
    EXPECT_EQ(t.last_positions.size(), 1u) << c.name;
    if (c.deaths == 1) {
      EXPECT_EQ(t.recent_deaths[0].second, last) << c.name;
      // The flag is where the mate stood, so the death counts there in full.
      EXPECT_NEAR(t.picture.presence[0], picture::DEATH_PRESENCE, 1e-6) << c.name;
    }
  }
}

TEST(ThinkInput, AMemberAloneIsItsOnlyMateAndEveryFlagIsListed) {
  Round r;
  const PlayerRow member = r.join(Side::One);
  bots::ThinkInput in;
  std::vector<bot_api::SoldierView> objects;
  std::vector<bot_api::FlagView> flags;
  team::think_input(r.view(member), in, objects, flags);
  ASSERT_EQ(in.mates.size(), 1u);
  EXPECT_EQ(in.mates[0].player, member.value);
  EXPECT_EQ(in.mates[0].in_vehicle, 0u);
  EXPECT_EQ(in.team, 1);
  ASSERT_EQ(in.flags.size(), r.sim.conquest->control_points.size());
  for (size_t i = 0; i < in.flags.size(); ++i) {
    EXPECT_EQ(in.flags[i].position, r.sim.conquest->control_points[i].position);
    // The bases' points are placed at 40 m, some 19 m over their ground, out of their 15 m reach; the village's
    // and the island's stand on the ground.
    const auto g = terrain::height_at(r.sim.level.world, in.flags[i].position.x, in.flags[i].position.z);
    ASSERT_TRUE(g);
    // The height over the ground must be under the radius less 1.5 m. With a 15 m radius the limit
    // is 13.5 m, so a point 19 m up is out of reach.
    const bool near_ground = in.flags[i].position.y - static_cast<float>(g->height_m) < in.flags[i].radius - 1.5f;
    EXPECT_EQ(in.flags[i].reachable, near_ground ? 1 : 0) << "flag " << i;
  }
  EXPECT_EQ(in.flags[2].reachable, 1) << "the village";
  EXPECT_EQ(in.flags[0].reachable, 0) << "base 1";
  EXPECT_FALSE(in.vehicles.empty());
  for (const bots::VehicleRecord& v : in.vehicles) EXPECT_NE(v.owner, 2) << "the side's and nobody's only";
}

TEST(ThinkInput, RidingMatesAreMatchedToTheVehicleAtTheirPositionWithin1cm) {
  const std::vector<bots::VehicleRecord> vehicles = {{.row = 7, .position = {100, 20, 100}}};
  struct Case {
    Vec3 at;
    uint64_t vehicle;
  };
  // 5 mm to the side still matches vehicle 7; 2 cm of height does not, so the vertical offset
  // counts too.
  for (const Case& c : {Case{{100, 20, 100}, 7}, Case{{100.005f, 20, 100}, 7}, Case{{100, 20.02f, 100},
                                                                                      bots::NO_VEHICLE}}) {
    EXPECT_EQ(bots::vehicle_at(vehicles, c.at), c.vehicle) << c.at.y;
  }
}

TEST(ThinkInput, AFlagsZoneIsSampledInStepsOfAnEighthOfItsRadiusAndReachesTheGroundBelowIt) {
  struct Grid {
    float radius;
    team::ReachGrid grid;
  };
  // The step is an eighth of the radius, held between 1 and 3 m, and the count is the steps that
  // cover the radius, at most 64. Radius 10 gives 1.25 m and 8; radius 40 would give 5 m, is held
  // to 3 and needs 14; radius 4 is raised to 1 m and needs 4. A radius that is not a number gives
  // no steps.
  for (const Grid& g : {Grid{10, {1.25f, 8}}, Grid{40, {3, 14}}, Grid{4, {1, 4}}, Grid{1e9f, {3, 64}},
                        Grid{NAN, {1, 0}}}) {
    EXPECT_EQ(team::reach_grid(g.radius), g.grid) << g.radius;
  }
  const world::World w = match_test::flat_land();
  const float land = match_test::land_height(w);
  // The ground is taken as raised by 1 m, so 12 m up leaves 11 m, more than the radius of 10.
  EXPECT_FALSE(team::flag_reachable(w, {1500, land + 12, 1500}, 10)) << "12 m up";
  EXPECT_TRUE(team::flag_reachable(w, {1500, land + 9, 1500}, 10)) << "9 m up: 8 m to the raised ground";
  EXPECT_FALSE(team::flag_reachable(w, {-500, 1, -500}, 10)) << "off the terrain nothing counts";
}

}  // namespace
