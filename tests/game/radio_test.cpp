// Radio: the menu table by vehicle class, sending with the sender's vehicle read from its parts, orders to the
// nearest control point, hearing by radius, time and team, and the bots' understanding, answering and pacing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/radio/bot_radio.h"
#include "game/radio/radio_log.h"
#include "sim/geometry.h"
#include "support/object_level.h"

namespace {

using radio::RadioMessage;
using radio::VehicleClass;
using sim::PlayerRow;
using sim::RadioScope;
using sim::Side;
using sim::Vec3;
using sim::testing::ObjectLevel;

// Flattens a menu lookup to one string, so a table row can state message, scope and number, or an
// order, as plain text. An empty result reads "-", an order "nearest" or "point N", and a message
// for example "ROGER team 0".
std::string said(uint32_t menu, uint32_t item, VehicleClass vehicle) {
  const auto got = radio::message_name(menu, item, vehicle);
  if (!got) return "-";
  // An order carries no message yet, so it has to be handled first: the std::get further down
  // throws if the variant holds an order.
  if (const auto* order = std::get_if<radio::Order>(&*got)) {
    return order->point ? "point " + std::to_string(*order->point) : "nearest";
  }
  const RadioMessage& m = std::get<RadioMessage>(*got);
  return m.name + (m.scope == RadioScope::Local ? " local " : " team ") + std::to_string(m.number);
}

// Walks the menu table without a sim, with the vehicle class passed in directly. The number
// identifies a message only together with its scope: 13 is APC_SUPPORT on team radio and
// LOCAL_ABANDON_SHIP locally.
TEST(RadioMenu, ItemsByMenuAndVehicle) {
  struct Case {
    uint32_t menu, item;
    VehicleClass vehicle;
    std::string want;
  };
  // The "-" rows cover gaps inside a menu (1/3, 5/1, 5/7) as well as menus 0 and 8 and item 8.
  // Point orders count from zero: item 7 of menu 4 gives point 6.
  const Case cases[] = {
      {1, 1, VehicleClass::OnFoot, "ROGER team 0"},
      {1, 3, VehicleClass::OnFoot, "-"},
      {2, 7, VehicleClass::OnFoot, "APC_SUPPORT team 13"},
      {3, 6, VehicleClass::Vehicle, "AIRPLANE_SPOTTED team 19"},
      {4, 4, VehicleClass::OnFoot, "nearest"},
      {4, 7, VehicleClass::OnFoot, "point 6"},
      {5, 1, VehicleClass::OnFoot, "-"},
      {5, 6, VehicleClass::OnFoot, "LOCAL_NEGATIVE local 2"},
      {5, 7, VehicleClass::OnFoot, "-"},
      {6, 5, VehicleClass::OnFoot, "LOCAL_MEDIC local 20"},
      {6, 5, VehicleClass::Floating, "LOCAL_NEED_REPAIRS local 21"},
      {6, 6, VehicleClass::OnFoot, "LOCAL_TAKE_COVER local 10"},
      {6, 6, VehicleClass::Winged, "LOCAL_CHECK_YOUR_SIX local 11"},
      {6, 7, VehicleClass::Floating, "LOCAL_ABANDON_SHIP local 13"},
      {6, 7, VehicleClass::Vehicle, "LOCAL_BAIL_OUT local 12"},
      {6, 7, VehicleClass::Winged, "LOCAL_BAIL_OUT local 12"},
      {7, 5, VehicleClass::OnFoot, "LOCAL_STICK_TOGETHER local 7"},
      {7, 5, VehicleClass::Vehicle, "LOCAL_GET_IN local 8"},
      {7, 7, VehicleClass::OnFoot, "LOCAL_GO local 5"},
      {8, 1, VehicleClass::OnFoot, "-"},
      {0, 1, VehicleClass::OnFoot, "-"},
      {1, 8, VehicleClass::OnFoot, "-"},
  };
  for (const Case& c : cases) EXPECT_EQ(said(c.menu, c.item, c.vehicle), c.want) << c.menu << "/" << c.item;
}

// Builds players and vehicles by hand in an empty level. No tick runs here, so the tests set
// sim_.tick themselves to place messages in time.
class Radio : public ::testing::Test {
 protected:
  Radio() : level_(""), sim_(sim::Sim::create(level_.level(), 1.0 / 30)) {}

  // A player in play whose soldier stands at `at`.
  PlayerRow player(Side team, Vec3 at) {
    // The soldier is added first because the player row must hold its object row. Every call
    // appends one player, so in a fresh sim the rows run 0, 1, 2 in call order, which the tie and
    // self-hearing rules can depend on.
    const sim::ObjectRow soldier = sim_.control_objects.push_back(
        sim::ControlObject{.mover = {.body = {.orientation = sim::IDENTITY3, .position = at}}});
    sim_.control_objects[soldier].soldier_anim.emplace();
    return sim_.players.push_back(sim::Player{.soldier = soldier, .team = team, .in_play = true});
  }
  // Seats the player's soldier in a new vehicle with parts of these kinds.
  void seat(PlayerRow p, std::vector<sim::CraftPartKind> kinds) {
    // The vehicle keeps its default position and its occupants stay empty; only the soldier's
    // in_vehicle links the two. The player must have a soldier, since the optional is dereferenced
    // unchecked.
    sim::ControlObject v;
    for (auto k : kinds) v.mover.craft.parts.push_back(sim::CraftPart{.kind = k});
    const sim::ObjectRow row = sim_.control_objects.push_back(v);
    sim_.control_objects[*sim_.players[p].soldier].in_vehicle = row;
  }
  // Needs at least one logged entry, as back() on an empty log is undefined. Call it only after a
  // send that succeeded.
  std::string last() const { return sim_.radio_log.entries.back().message.name; }

  ObjectLevel level_;
  sim::Sim sim_;
};

TEST_F(Radio, TheSendersVehicleChoosesTheMessage) {
  struct Case {
    std::vector<sim::CraftPartKind> parts;
    bool seated;
    uint32_t item;
    std::string want;
  };
  using K = sim::CraftPartKind;
  // A wing outranks a floating bundle, so a craft with both reads as winged. Item 6 tells winged
  // from on foot, and item 7 tells floating from other vehicles.
  const Case cases[] = {
      {{}, false, 6, "LOCAL_TAKE_COVER"},
      {{K::Engine, K::Wing}, true, 6, "LOCAL_CHECK_YOUR_SIX"},
      {{K::FloatingBundle, K::Wing}, true, 6, "LOCAL_CHECK_YOUR_SIX"},
      {{K::FloatingBundle}, true, 7, "LOCAL_ABANDON_SHIP"},
      {{K::Engine}, true, 7, "LOCAL_BAIL_OUT"},
  };
  for (const Case& c : cases) {
    // A new player for each case keeps an earlier case's vehicle out of the next one, while the
    // log keeps growing across cases.
    const PlayerRow p = player(Side::One, {1, 2, 3});
    if (c.seated) seat(p, c.parts);
    sim_.tick = 77;
    ASSERT_TRUE(radio::send(sim_, p, 6, c.item));
    EXPECT_EQ(last(), c.want);
    const sim::RadioEntry& e = sim_.radio_log.entries.back();
    EXPECT_EQ(e.player, p);
    EXPECT_EQ(e.tick, 77u);
    // The logged position is the soldier's own, also when seated: the vehicle made by seat() was
    // never moved to 1/2/3.
    EXPECT_EQ(e.position, (Vec3{1, 2, 3}));
    EXPECT_EQ(e.sender, sim_.players[p].soldier);
  }
  // Nothing is logged for an empty item, a player out of play or without a soldier, or a row past the end.
  const PlayerRow p = player(Side::One, {});
  EXPECT_FALSE(radio::send(sim_, p, 5, 1));
  sim_.players[p].in_play = false;
  EXPECT_FALSE(radio::send(sim_, p, 6, 1));
  EXPECT_FALSE(radio::send(sim_, PlayerRow(99), 6, 1));
  // One entry per case and none from the three refused sends, so a refusal leaves the log
  // untouched.
  EXPECT_EQ(sim_.radio_log.entries.size(), std::size(cases));
}

TEST_F(Radio, OrdersNameTheNearestPointAndDefendOwnPoints) {
  const PlayerRow p = player(Side::One, {0, 0, 0});
  EXPECT_FALSE(radio::send(sim_, p, 4, 4));  // no conquest state
  sim_.conquest.emplace();
  EXPECT_FALSE(radio::send(sim_, p, 4, 4));  // no control points
  auto point = [](Vec3 at, Side owner) { return sim::ControlPointState{.position = at, .owner = owner}; };
  // From the origin these points lie 50, 10 and 10 m away, so points 1 and 2 tie. The owner then
  // decides the wording: a point of the sender's own side gives DEFEND, any other owner gives
  // ATTACK.
  sim_.conquest->control_points = {point({50, 0, 0}, Side::Two), point({10, 0, 0}, Side::One),
                                   point({-10, 0, 0}, Side::None)};
  ASSERT_TRUE(radio::send(sim_, p, 4, 4));
  EXPECT_EQ(last(), "DEFEND");
  EXPECT_EQ(sim_.radio_log.entries.back().target, 1u);  // equally near: the lower index
  EXPECT_EQ(sim_.radio_log.entries.back().message.number, radio::DEFEND);
  // Item 1 names point 0 outright, so it is chosen at 50 m although two points are nearer.
  ASSERT_TRUE(radio::send(sim_, p, 4, 1));
  EXPECT_EQ(last(), "ATTACK");
  EXPECT_EQ(sim_.radio_log.entries.back().target, 0u);
  // At x = -9 the soldier is 1 m from point 2 and 19 m from point 1, which breaks the earlier tie.
  sim_.control_objects[*sim_.players[p].soldier].mover.body.position = {-9, 0, 0};
  ASSERT_TRUE(radio::send(sim_, p, 4, 4));
  EXPECT_EQ(last(), "ATTACK");  // a neutral point
  EXPECT_EQ(sim_.radio_log.entries.back().target, 2u);
  EXPECT_FALSE(radio::send(sim_, p, 4, 5));  // point 4 does not exist
}

// With 30 ticks a second, ticks 0, 60 and 630 lie 21 s, 19 s and 0 s before the end. Speakers at
// 49 m and 51 m stand on either side of the hearing radius, which is passed squared.
TEST_F(Radio, ListenersHearByRadiusTimeAndTeam) {
  const PlayerRow near = player(Side::One, {49, 0, 0});
  const PlayerRow far = player(Side::One, {51, 0, 0});
  const PlayerRow enemy = player(Side::Two, {1000, 0, 0});
  const PlayerRow old = player(Side::One, {1, 0, 0});
  sim_.tick = 0;
  radio::send(sim_, old, 6, 1);  // 21 s before the last
  sim_.tick = 630 - 570;
  radio::send(sim_, near, 6, 1);
  radio::send(sim_, far, 6, 2);
  radio::send(sim_, enemy, 1, 1);
  sim_.tick = 630;
  radio::send(sim_, far, 1, 2);
  radio::send(sim_, near, 1, 1);

  const radio::Listener me{.player = PlayerRow(99), .team = Side::One, .position = {}};
  // The window opens at tick 30, so the message of tick 0 is too old. Of the rest, the local call
  // from 51 m is out of earshot and the enemy's ROGER belongs to the other team, yet the far
  // player's NEGATIVE arrives because team radio ignores distance. The newest message comes first.
  const auto heard = radio::heard_since(sim_, 630 - 600, radio::NEARBY_RADIUS2, me);
  std::vector<std::string> names;
  for (const auto& h : heard) names.push_back(h.message.name);
  EXPECT_EQ(names, (std::vector<std::string>{"ROGER", "NEGATIVE", "LOCAL_WAIT"}));
  EXPECT_EQ(heard[0].age_s, 0.0);
  EXPECT_EQ(heard[1].age_s, 0.0);
  // Sent at tick 60 and heard at tick 630: 570 ticks / 30 = 19 s.
  EXPECT_NEAR(heard[2].age_s, 19.0, 1e-9);
  // Far from every speaker the other side hears only its own team radio; nobody hears himself.
  const radio::Listener them{.player = enemy, .team = Side::Two, .position = {1000, 0, 0}};
  EXPECT_TRUE(radio::heard_since(sim_, 0, radio::NEARBY_RADIUS2, them).empty());
  const radio::Listener self{.player = near, .team = Side::One, .position = {49, 0, 0}};
  // The start tick is inclusive: the far player's local call of tick 60, now 2 m away, counts
  // along with his NEGATIVE. The listener's own two messages are left out.
  EXPECT_EQ(radio::heard_since(sim_, 60, radio::NEARBY_RADIUS2, self).size(), 2u);
}

TEST(BotRadio, OnlyTheRequestsOfTheListenersSideAreUnderstood) {
  auto heard = [](std::string name, uint64_t number, RadioScope scope, Side team, std::optional<uint64_t> target) {
    return radio::HeardMessage{.target = target,
                               .message = {.name = std::move(name), .number = number, .scope = scope},
                               .team = team};
  };
  // Four entries survive, in inbox order: the first medic call, the ship, DEFEND and PICKUP. The
  // others fall out for the wrong side, for being a submarine report, for an order without a
  // target, and for a local message name sent with team scope.
  const std::vector<radio::HeardMessage> inbox = {
      heard("LOCAL_MEDIC", 20, RadioScope::Local, Side::One, {}),
      heard("LOCAL_MEDIC", 20, RadioScope::Local, Side::Two, {}),
      heard("SUBMARINE_SPOTTED", 18, RadioScope::Team, Side::One, {}),
      heard("SHIP_SPOTTED", 17, RadioScope::Team, Side::One, {}),
      heard("ATTACK", 21, RadioScope::Team, Side::One, {}),
      heard("DEFEND", 22, RadioScope::Team, Side::One, 2),
      heard("PICKUP", 6, RadioScope::Team, Side::One, {}),
      heard("LOCAL_MEDIC", 20, RadioScope::Team, Side::One, {}),
  };
  const auto got = radio::collect_spots(inbox, Side::One);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].kind, radio::RequestKind::Medic);
  EXPECT_EQ(got[1].kind, radio::RequestKind::Spotted);
  EXPECT_EQ(got[1].contact_class, 4u);
  EXPECT_EQ(got[2].kind, radio::RequestKind::Order);
  EXPECT_FALSE(got[2].attack);
  EXPECT_EQ(got[2].point, 2u);
  EXPECT_EQ(got[3].kind, radio::RequestKind::Ride);
}

// The row breaks ties so that of several equally near helpers just one takes the call, without any
// agreement between them.
TEST(BotRadio, ACallIsLeftToANearerHelperOrAnEquallyNearOneOfLowerRow) {
  const radio::RadioRequest call{.kind = radio::RequestKind::Medic, .player = PlayerRow(7), .position = {0, 0, 0}};
  const radio::Helper me{.player = PlayerRow(5), .position = {10, 0, 0}};
  EXPECT_TRUE(radio::choose_call({call}, me, true, {}));
  EXPECT_FALSE(radio::choose_call({call}, me, false, {}));  // a repair call is wanted
  EXPECT_FALSE(radio::choose_call({call}, me, true, {{.player = PlayerRow(3), .position = {-10, 0, 0}}}));
  EXPECT_TRUE(radio::choose_call({call}, me, true, {{.player = PlayerRow(6), .position = {-10, 0, 0}}}));
  // Distance is compared before row: 5 m beats 10 m although row 9 is higher than row 5.
  EXPECT_FALSE(radio::choose_call({call}, me, true, {{.player = PlayerRow(9), .position = {5, 0, 0}}}));
  // With no other helper around, 71 m is still refused, so the distance to the call has a limit of
  // its own.
  EXPECT_FALSE(radio::choose_call({call}, {.player = PlayerRow(5), .position = {71, 0, 0}}, true, {}));
}

TEST(BotRadio, PacingRefusesWithinEightSecondsAndTheSameMessageWithinThirty) {
  const RadioMessage armor = *radio::catalogue(RadioScope::Team, 14);
  const RadioMessage medic = *radio::catalogue(RadioScope::Local, 20);
  const RadioMessage wait = *radio::catalogue(RadioScope::Local, 4);
  radio::RadioMemory m;
  EXPECT_TRUE(radio::may_send(m, armor, 100));
  // Each entry pairs a message with the second it was sent. At 100 the latest is 10 s old, which
  // clears the 8 s gap for a different message.
  m.sent = {{wait, 60}, {armor, 90}};
  EXPECT_TRUE(radio::may_send(m, medic, 100));
  EXPECT_FALSE(radio::may_send(m, armor, 100));  // 10 s: the same message waits 30 s
  // Exactly 30 s after 90, so the limit itself already allows the repeat.
  EXPECT_TRUE(radio::may_send(m, armor, 120));
  m.sent.push_back({wait, 95});
  EXPECT_FALSE(radio::may_send(m, medic, 100));  // three sent: everything refused
  m.sent = {{armor, 90}, {*radio::catalogue(RadioScope::Local, 9), 97}};
  EXPECT_FALSE(radio::may_send(m, medic, 100));
  // Exemptions are matched by time, not by message: 97 strikes out the entry sent at 97, leaving
  // armor at 90 as the latest, 10 s ago. Other messages still count the entry at 97, so wait is
  // refused at 3 s.
  m.exempt.push_back(97);  // a fire-in-the-hole event does not hold back a medic call
  EXPECT_TRUE(radio::may_send(m, medic, 100));
  EXPECT_FALSE(radio::may_send(m, wait, 100));
}

// One memory runs through all the calls, and each answer given changes what the next may say. The
// steps therefore depend on their order and on the clock values set between them.
TEST(BotRadio, AnswersFollowTheirOrderAndAreRemembered) {
  radio::RadioMemory m;
  radio::BotSelf self{.team = Side::One, .now_s = 100, .health = 0.3f};
  self.others.push_back({.team = Side::One, .position = {30, 0, 0}});
  // An acknowledgement comes first, once per id, and is not paced.
  auto line = radio::answer(m, self, {.ack_id = 4});
  ASSERT_TRUE(line);
  EXPECT_EQ(line->message.name, "LOCAL_ROGER");
  EXPECT_TRUE(m.sent.empty());
  // Id 4 was acknowledged already, so the call falls through to the next choice. The medic call
  // wins over the order offered with it, and being paced, it is recorded at 100.
  line = radio::answer(m, self, {.ack_id = 4, .order_point = 2, .order = radio::OrderChoice::Attack});
  ASSERT_TRUE(line);
  EXPECT_EQ(line->message.name, "LOCAL_MEDIC");  // wounded with a friend near
  self.health = 1.0f;
  self.now_s = 110;
  line = radio::answer(m, self, {.order_point = 2, .order = radio::OrderChoice::Attack});
  ASSERT_TRUE(line);
  EXPECT_EQ(line->message.name, "ATTACK");
  EXPECT_EQ(line->point, 2u);
  self.now_s = 120;
  EXPECT_FALSE(radio::answer(m, self, {.order_point = 2, .order = radio::OrderChoice::Attack}));  // announced
  // The clock steps back from 120 to 115 on purpose; the last message sent is the ATTACK of 110.
  self.now_s = 115;
  EXPECT_FALSE(radio::answer(m, self, {.spotted = 6}));  // 5 s after the last message
  self.now_s = 140;
  line = radio::answer(m, self, {.spotted = 6});
  ASSERT_TRUE(line);
  EXPECT_EQ(line->message.name, "ARMOR_SPOTTED");
  // A full 60 s have passed, so the gap is no obstacle. The medic call, ATTACK and ARMOR_SPOTTED
  // make three; the acknowledgement was not recorded and does not count.
  self.now_s = 200;
  EXPECT_FALSE(radio::answer(m, self, {.spotted = 8}));  // three messages sent: nothing more
}

TEST(BotRadio, TheCensusCountsFlagsVehiclesAndWalkers) {
  const auto census = radio::level_census({{0, 0}, {30, 40}, {0, 100}},
                                          {{.soldier = true, .vehicle_class = 0},
                                           {.vehicle_class = 6, .template_name = "Tiger"},
                                           {.vehicle_class = 7, .template_name = "AT-ST_Scout"},
                                           {.vehicle_class = 8},
                                           {.vehicle_class = 2},
                                           {.vehicle_class = 4}});
  EXPECT_EQ(census.flags, 3u);
  EXPECT_EQ(census.armour, 3u);
  // The groups overlap: six entries give 3 + 2 + 1 + 1 = 7, because walkers are counted as armour
  // too.
  EXPECT_EQ(census.walkers, 2u);
  EXPECT_EQ(census.aircraft, 1u);
  EXPECT_EQ(census.ships, 1u);
  // The three pairs are 50, 67.1 and 100 m apart, whose median would be 67.1. The expected 50 fits
  // the gap from each flag to its nearest neighbour: 50, 50 and 67.1 m. The widest gap is taken
  // over all pairs, hence 100.
  EXPECT_FLOAT_EQ(census.median_flag_gap_m, 50.0f);
  EXPECT_FLOAT_EQ(census.widest_flag_gap_m, 100.0f);
  // Without flags there is no gap to measure, and both distances must come out as 0.
  const auto empty = radio::level_census({}, {});
  EXPECT_EQ(empty.flags, 0u);
  EXPECT_EQ(empty.median_flag_gap_m, 0.0f);
  EXPECT_EQ(empty.widest_flag_gap_m, 0.0f);
}

}  // namespace
