// The firing decision, the item choice, the trigger, the vehicle pulses and the upkeep, on views the bot phase
// built for the demo game's soldiers (assault, medic and scout kits). Each case counts the draws it takes from
// the bot's stream and checks them against the published generator.
#include "bots/individual/fire.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "bots/individual/aim.h"
#include "fire_game.h"
#include "reference_stream.h"

namespace {

using life::FireState;
using weapons::ItemClass;
namespace reason = life::reason;

// The maximum range handed to the fire calls. The pause formula checked below uses distance
// divided by this, so 75 m gives 0.5 and 0 m gives 0.
constexpr float RANGE = 150.0f;

// Each draw moves the stream's state on by STREAM_STEP, so the draws are counted by stepping from
// one state until the other is met. Up to 63 draws are recognised; beyond that, or for a state off
// the sequence, the result is -1, which equals no expected count and so fails the test.
int draws_between(uint64_t from, uint64_t to) {
  for (int k = 0; k < 64; ++k) {
    if (from + uint64_t(k) * life::STREAM_STEP == to) return k;
  }
  return -1;
}

// An input listed with value 0 counts as released, so the value is tested as well as the number.
bool pressed(const std::vector<sim::ControlInput>& out, uint64_t input) {
  for (const sim::ControlInput& c : out) {
    if (c.input == input && c.value > 0) return true;
  }
  return false;
}

// Lists the input numbers for failure messages. Values are left out, so an input sent with value 0
// shows up here although pressed() denies it.
std::string inputs_text(const std::vector<sim::ControlInput>& out) {
  std::string s;
  for (const sim::ControlInput& c : out) s += std::to_string(c.input) + " ";
  return s;
}

// The demo game's kits: 0 assault (MP40), 1 medic (Walther, medpack, stick grenade), 2 scout (K98, Walther).
struct Kits : ::testing::Test {
  // One game serves the whole suite, and the views are copied out of it here. Tests must change a
  // copy of these views, since a change to the shared ones would carry over into later tests.
  static void SetUpTestSuite() {
    game = new fire_test::Game({{sim::Side::One, 0}, {sim::Side::One, 1}, {sim::Side::One, 2}});
    assault = game->view(0);
    medic = game->view(1);
    scout = game->view(2);
    // The medic takes up his grenade as a player does, with its slot key.
    game->seen.press[game->players[1].value] = {{.input = life::INPUT_SLOT_BASE + life::SLOT_GRENADE, .value = 1}};
    // The slot key stays pressed for twenty views so that the change of item can finish; the last
    // view is the one kept. The medic's view above was taken before the key was pressed and still
    // shows his first weapon.
    for (int i = 0; i < 20; ++i) grenadier = game->view(1);
    game->seen.press.clear();
  }
  // The game is held by a plain pointer, so it has to be deleted by hand once the last test of the
  // suite has run.
  static void TearDownTestSuite() {
    delete game;
    game = nullptr;
  }
  // Static because the suite's set-up and tear-down are static functions and gtest makes a new
  // fixture object for each test.
  static inline fire_test::Game* game = nullptr;
  static inline sim::BotView assault, medic, scout, grenadier;
};

// Checks both the wording and the storage: each reason's characters must lie within REASON_TEXTS,
// so a reason kept in a state points into that text and needs no copy.
TEST(FireReasons, TextsAreViewsIntoOneStaticText) {
  const std::string_view all[] = {reason::AIM,   reason::GRENADE, reason::EMPTY,    reason::TRIGGER,
                                  reason::REQUESTING, reason::CHANGING, reason::ARMOUR, reason::REACTION,
                                  reason::PAUSE, reason::CYCLE,   reason::NO_CLASS, reason::FRIEND,
                                  reason::WALL_AHEAD, reason::WALL_GUN, reason::WALL_EYE};
  const char* words[] = {"aim",   "grenade", "empty",    "trigger", "requesting", "changing", "armour",  "reaction",
                         "pause", "cycle",   "no_class", "friend",  "wall_ahead", "wall_gun", "wall_eye"};
  // The two arrays are matched by index, so a new reason has to go in at the same position in
  // both.
  for (size_t i = 0; i < std::size(all); ++i) {
    EXPECT_EQ(all[i], words[i]);
    EXPECT_GE(all[i].data(), life::REASON_TEXTS.data());
    // The end of a view may equal the end of the whole text, as the last reason has nothing after
    // it; hence less or equal.
    EXPECT_LE(all[i].data() + all[i].size(), life::REASON_TEXTS.data() + life::REASON_TEXTS.size());
  }
}

// One row of the decision table: a starting view, the arguments of one fire_at_target call, and
// what must come out of it. Inputs in neither list are not checked.
struct FireCase {
  const char* name;
  // Points at one of the suite's shared views; the loop copies it before setup may change it.
  const sim::BotView* view;
  ItemClass held;
  float distance;
  bool aimed;
  // Runs before the call, on a fresh state and the row's own copy of the view. Times are set
  // relative to v.time because the game's clock differs between the views.
  std::function<void(FireState&, sim::BotView&)> setup;
  std::string_view reason;
  std::vector<uint64_t> presses;      // each pressed
  std::vector<uint64_t> not_pressed;
  // The exact number of draws, so a branch that takes one more or one fewer fails even when its
  // presses are right.
  int draws;
  // Optional further checks after the call; the default lets a row end at its draw count.
  std::function<void(const FireState&, const sim::BotView&)> check = nullptr;
};

// Many rows differ from a neighbour in one condition, which pins down the order in which the
// decision tests things: the reaction time comes before armour, for example, and a limit is tried
// from both sides.
TEST_F(Kits, TheFiringDecisionsCases) {
  ASSERT_TRUE(assault.weapon_name && medic.weapon_name && scout.weapon_name);
  ASSERT_EQ(*grenadier.weapon_name, "StickGrenade");
  const auto none = [](FireState&, sim::BotView&) {};
  const FireCase cases[] = {
      {"new target reacting", &assault, ItemClass::Repeating, 50, true,
       [](FireState& s, sim::BotView& v) { s.react_until = v.time + 0.4; }, reason::REACTION, {}, {life::INPUT_FIRE}, 0},
      {"past the reaction, not aimed", &assault, ItemClass::Repeating, 50, false,
       [](FireState& s, sim::BotView& v) { s.react_until = v.time - 0.1; }, reason::AIM, {}, {life::INPUT_FIRE}, 0},
      {"armour, rifle in hand", &assault, ItemClass::Repeating, 50, true,
       [](FireState& s, sim::BotView&) {
         // The target counts as armoured when its row is among grenade_only_rows, so has_target,
         // target_row and the list must be set together.
         s.has_target = true;
         s.target_row = sim::PlayerRow(7);
         s.grenade_only_rows = {sim::PlayerRow(7)};
       },
       reason::ARMOUR, {}, {life::INPUT_FIRE}, 0},
      {"armour while reacting", &assault, ItemClass::Repeating, 50, true,
       [](FireState& s, sim::BotView& v) {
         s.has_target = true;
         s.target_row = sim::PlayerRow(7);
         s.grenade_only_rows = {sim::PlayerRow(7)};
         // The same armoured target as in the row above, but with the reaction still running: the
         // reason must be the reaction, not the armour.
         s.react_until = v.time + 1;
       },
       reason::REACTION, {}, {life::INPUT_FIRE}, 0},
      {"armour: a grenade from 8 m", &medic, ItemClass::Pistol, 9, true,
       [](FireState& s, sim::BotView&) {
         s.has_target = true;
         s.target_row = sim::PlayerRow(7);
         s.grenade_only_rows = {sim::PlayerRow(7)};
         // A chance of 1 makes the throw certain, yet the draw is still taken, hence the one draw
         // expected.
         s.grenade_chance = 1.0f;
       },
       reason::ARMOUR, {}, {life::INPUT_FIRE}, 1,
       [](const FireState& s, const sim::BotView& v) {
         // The request must exist before its slot is read, so this is an ASSERT; reading an empty
         // optional would be undefined.
         ASSERT_TRUE(s.request);
         EXPECT_EQ(s.request->slot, life::SLOT_GRENADE);
         EXPECT_DOUBLE_EQ(s.grenade_release, v.time + 1.5);
       }},
      {"armour: no grenade below 8 m", &medic, ItemClass::Pistol, 7.9f, true,
       [](FireState& s, sim::BotView&) {
         s.has_target = true;
         s.target_row = sim::PlayerRow(7);
         s.grenade_only_rows = {sim::PlayerRow(7)};
         // Even with a certain chance, 7.9 m is under the 8 m limit, and the limit is tested
         // before the draw: no draws are expected.
         s.grenade_chance = 1.0f;
       },
       reason::ARMOUR, {}, {}, 0, [](const FireState& s, const sim::BotView&) { EXPECT_FALSE(s.request); }},
      {"grenade at 12 m without armour needs 10 m", &medic, ItemClass::Pistol, 12, true,
       [](FireState& s, sim::BotView&) { s.grenade_chance = 1.0f; }, reason::REQUESTING, {}, {life::INPUT_FIRE}, 1},
      {"empty magazine with a reserve: reload", &assault, ItemClass::Repeating, 50, true,
       [](FireState&, sim::BotView& v) {
         // Rounds in reserve make the difference between this row and the next ones: with 30 spare
         // the reload key is pressed, with none it must not be.
         v.rounds = 0;
         v.spare_rounds = 30;
       },
       reason::EMPTY, {life::INPUT_RELOAD}, {life::INPUT_FIRE}, 0},
      {"no rounds at all: the pistol", &scout, ItemClass::FireOnce, 50, true,
       [](FireState&, sim::BotView& v) {
         v.rounds = 0;
         v.spare_rounds = 0;
       },
       reason::REQUESTING, {}, {life::INPUT_RELOAD, life::INPUT_FIRE}, 0,
       [](const FireState& s, const sim::BotView&) {
         ASSERT_TRUE(s.request);
         EXPECT_EQ(s.request->slot, life::SLOT_PISTOL);
       }},
      {"no rounds, fallback, beyond 15 m: keeps the slot", &scout, ItemClass::FireOnce, 16, true,
       [](FireState& s, sim::BotView& v) {
         // With the fallback already set, 16 m is past the 15 m limit, so the empty rifle stays in
         // hand and the reason is EMPTY instead of REQUESTING.
         s.pistol_fallback = true;
         v.rounds = 0;
         v.spare_rounds = 0;
       },
       reason::EMPTY, {}, {life::INPUT_FIRE}, 0, [](const FireState& s, const sim::BotView&) { EXPECT_FALSE(s.request); }},
      {"no rounds, no pistol in the kit: nothing requested", &assault, ItemClass::Repeating, 50, true,
       [](FireState&, sim::BotView& v) {
         // The same shortage as the scout's, but the assault kit holds no pistol, so a request
         // could not be met and none may be made.
         v.rounds = 0;
         v.spare_rounds = 0;
       },
       reason::EMPTY, {}, {life::INPUT_FIRE}, 0, [](const FireState& s, const sim::BotView&) { EXPECT_FALSE(s.request); }},
      {"pending request", &assault, ItemClass::Repeating, 50, true,
       [](FireState& s, sim::BotView& v) { s.request = life::SlotRequest{.slot = 3, .until = v.time + 0.05}; },
       reason::REQUESTING, {life::INPUT_SLOT_BASE + 3}, {life::INPUT_FIRE}, 0},
      {"a wanted slot the kit lacks is never requested", &assault, ItemClass::Repeating, 50, true,
       [](FireState& s, sim::BotView&) { s.wanted_slot = 6; }, reason::TRIGGER, {life::INPUT_FIRE}, {}, 1},
      {"a wanted slot the kit has: changing", &scout, ItemClass::FireOnce, 50, true,
       [](FireState& s, sim::BotView&) { s.wanted_slot = 2; }, reason::CHANGING, {}, {life::INPUT_FIRE}, 0},
      {"held grenade 1.0 s before the release", &grenadier, ItemClass::Grenade, 20, true,
       [](FireState& s, sim::BotView& v) { s.grenade_release = v.time + 1.0; }, reason::GRENADE, {}, {life::INPUT_FIRE},
       0},
      {"held grenade 0.5 s before the release", &grenadier, ItemClass::Grenade, 20, true,
       [](FireState& s, sim::BotView& v) { s.grenade_release = v.time + 0.5; }, reason::GRENADE, {life::INPUT_FIRE}, {},
       0},
      {"held grenade after the release: back to the pistol, the medic's kit having no main weapon", &grenadier,
       ItemClass::Grenade, 20, true, [](FireState& s, sim::BotView& v) { s.grenade_release = v.time - 0.01; },
       reason::GRENADE, {}, {life::INPUT_FIRE}, 0,
       [](const FireState& s, const sim::BotView&) {
         // The release passed 0.01 s ago, so the grenade counts as thrown and another item is
         // asked for.
         ASSERT_TRUE(s.request);
         EXPECT_EQ(s.request->slot, life::SLOT_PISTOL);
       }},
      {"held grenade with the longer hold", &grenadier, ItemClass::Grenade, 20, true,
       [](FireState& s, sim::BotView& v) {
         // With the delay set, 0.1 s past the release is still inside the hold: the fire key is up
         // but no new slot is requested yet. Without it, the row above gives the grenade up after
         // only 0.01 s.
         s.grenade_delay = true;
         s.grenade_release = v.time - 0.1;
       },
       reason::GRENADE, {}, {life::INPUT_FIRE}, 0, [](const FireState& s, const sim::BotView&) { EXPECT_FALSE(s.request); }},
      {"line of fire held by a friend", &assault, ItemClass::Repeating, 50, true,
       [](FireState& s, sim::BotView&) {
         // A held reason stops the shot and is reported as it stands. No draw is taken, so a
         // blocked line of fire starts no new burst.
         s.reason_held = true;
         s.held_reason = reason::FRIEND;
       },
       reason::FRIEND, {}, {life::INPUT_FIRE}, 0},
      {"gear in hand: back to the main weapon", &medic, ItemClass::Gear, 50, true,
       [](FireState&, sim::BotView& v) { v.weapon_name = "Binoculars"; }, reason::REQUESTING, {}, {life::INPUT_FIRE}, 0,
       [](const FireState& s, const sim::BotView&) {
         // Gear other than the medpack turns grenades off as well as asking for a weapon; the
         // medpack row below checks the exception, with the name in capitals.
         EXPECT_TRUE(s.no_grenades);
         ASSERT_TRUE(s.request);
       }},
      {"a medpack in hand keeps the grenades", &medic, ItemClass::Gear, 50, true,
       [](FireState&, sim::BotView& v) { v.weapon_name = "MEDPACK"; }, reason::REQUESTING, {}, {}, 0,
       [](const FireState& s, const sim::BotView&) { EXPECT_FALSE(s.no_grenades); }},
      {"the pistol wish", &scout, ItemClass::FireOnce, 50, true, [](FireState& s, sim::BotView&) { s.pistol_wish = true; },
       reason::REQUESTING, {}, {life::INPUT_FIRE}, 0,
       [](const FireState& s, const sim::BotView&) {
         // The wish is used up by the call that turns it into a request, so it does not ask again
         // on the next tick.
         EXPECT_FALSE(s.pistol_wish);
         EXPECT_EQ(s.request->slot, life::SLOT_PISTOL);
       }},
      {"pistol fallback back to the rifle at 5 m", &scout, ItemClass::Pistol, 5, true,
       [](FireState& s, sim::BotView& v) {
         s.pistol_fallback = true;
         v.weapon_name = "Walther";
       },
       reason::REQUESTING, {}, {}, 0},
      {"trigger: a burst", &assault, ItemClass::Repeating, 50, true, none, reason::TRIGGER, {life::INPUT_FIRE}, {}, 1},
  };
  // Every row gets a new state, stream and view copy, so the rows do not depend on one another's
  // order.
  for (const FireCase& c : cases) {
    SCOPED_TRACE(c.name);
    FireState state;
    sim::BotView view = *c.view;
    c.setup(state, view);
    // The start state must be the same 42 that draws_between gets below, or the count means
    // nothing.
    life::RandomStream random{.state = 42};
    bool toggle = false;
    std::vector<sim::ControlInput> out;
    life::fire_at_target(state, view, random, toggle, out, c.held, c.distance, c.aimed, RANGE);
    EXPECT_EQ(state.reason, c.reason);
    for (uint64_t i : c.presses) EXPECT_TRUE(pressed(out, i)) << i << " in " << inputs_text(out);
    for (uint64_t i : c.not_pressed) EXPECT_FALSE(pressed(out, i)) << i << " in " << inputs_text(out);
    EXPECT_EQ(draws_between(42, random.state), c.draws);
    if (c.check) c.check(state, view);
  }
}

// A medic's kit has no main weapon (the pistol, the medpack, the grenades): once his grenade has left, the item
// choice's presses bring the pistol back into his hand in the game, and from the pack too; a request of the main
// weapon's slot, which no item of his holds, would leave him with the empty grenade or the pack for good.
TEST(KitWithoutAMainWeapon, TheMedicGetsHisPistolBackFromTheGrenadeAndThePack) {
  // Slot 5 is the medic's pack. The literal is written as uint64_t because a braced list in a
  // range-for needs one element type.
  for (const uint64_t taken : {life::SLOT_GRENADE, uint64_t{5}}) {
    SCOPED_TRACE(taken);
    // A game of its own, since this test changes which item the soldier really holds and the
    // suite's game is shared.
    fire_test::Game game({{sim::Side::One, 1}});
    const uint64_t player = game.players[0].value;
    game.seen.press[player] = {{.input = life::INPUT_SLOT_BASE + taken, .value = 1}};
    sim::BotView view;
    for (int i = 0; i < 20; ++i) view = game.view(0);
    ASSERT_TRUE(view.weapon_name);
    // Makes sure the pistol has left his hand first; otherwise the loop below would end at once
    // and prove nothing.
    ASSERT_NE(*view.weapon_name, "Walther");
    const ItemClass held = taken == life::SLOT_GRENADE ? ItemClass::Grenade : ItemClass::Gear;
    FireState state;
    // The release is already past, so the grenade branch asks for another item at once instead of
    // holding the throw.
    state.grenade_release = view.time - 0.01;
    life::RandomStream random{.state = 42};
    bool toggle = false;
    // A closed loop: the decision's inputs are pressed in the game and the next view shows their
    // effect. State, stream and toggle live outside it so that a request can stay pending over
    // several ticks; thirty ticks is the limit.
    for (int i = 0; i < 30 && *view.weapon_name != "Walther"; ++i) {
      std::vector<sim::ControlInput> out;
      const ItemClass now_held = *view.weapon_name == "Walther" ? ItemClass::Pistol : held;
      life::fire_at_target(state, view, random, toggle, out, now_held, 20, true, RANGE);
      game.seen.press[player] = out;
      view = game.view(0);
    }
    EXPECT_EQ(*view.weapon_name, "Walther");
  }
}

// Tries the two ends of the draw. The lowest value gives no extra rounds, so a burst of 1; the
// highest runs into the cap, and one is added after capping: 11 + 1 = 12, or 20 when careful.
TEST_F(Kits, BurstsOfOneAndOfTheCapPlusOne) {
  struct Case {
    uint32_t top24;
    bool careful;
    uint32_t burst;
  } cases[] = {{0, false, 1}, {0, true, 1}, {0xFFFFFF, false, 12}, {0xFFFFFF, true, 20}};
  for (const Case& c : cases) {
    FireState state;
    state.careful = c.careful;
    const uint64_t start = fire_test::state_before_draw(c.top24);
    life::RandomStream random{.state = start};
    bool toggle = false;
    std::vector<sim::ControlInput> out;
    life::suppress_fire(state, assault, random, toggle, out, ItemClass::Repeating, 50, RANGE);
    EXPECT_EQ(state.burst_left, c.burst) << c.top24 << " careful " << c.careful;
    EXPECT_EQ(draws_between(start, random.state), 1);
    EXPECT_TRUE(pressed(out, life::INPUT_FIRE));
  }
}

TEST_F(Kits, ABurstCountsTheRoundsThatLeftAndEndsInAPause) {
  FireState state;
  life::RandomStream random{.state = 7};
  // A second generator with the same seed, read in step with the tested code to work out the
  // expected values. Its reads must follow the order of the code's own draws.
  fire_test::Reference reference{7};
  bool toggle = false;
  std::vector<sim::ControlInput> out;
  sim::BotView view = assault;
  life::suppress_fire(state, view, random, toggle, out, ItemClass::Repeating, 75, RANGE);
  const float u = reference.uniform();
  // An exponential draw with mean 2.8, cut to a whole number: u = 0.5 gives 1.94, so n = 1 and a
  // burst of 2. The lower bound of 0.000001 keeps the logarithm finite when u rounds to 1.
  const uint32_t n = static_cast<uint32_t>(-2.8f * std::log(std::max(1.0f - u, 0.000001f)));
  ASSERT_EQ(state.burst_left, std::min(n, 11u) + 1);
  // The rounds leave the magazine one a tick; the burst ends when they are all gone.
  const uint32_t burst = state.burst_left;
  // The burst follows the magazine count, not the number of calls, so the test must lower
  // view.rounds itself. The last pass takes the final round and has to start the pause in that
  // same call.
  for (uint32_t k = 1; k <= burst; ++k) {
    view.rounds -= 1;
    view.time += 1.0 / 30;
    out.clear();
    life::suppress_fire(state, view, random, toggle, out, ItemClass::Repeating, 75, RANGE);
    if (k < burst) {
      EXPECT_TRUE(pressed(out, life::INPUT_FIRE)) << k;
    }
  }
  EXPECT_EQ(state.reason, reason::PAUSE);
  EXPECT_EQ(state.burst_left, 0u);
  // The pause: (2.5 l + 1) × a log-normal factor of spread 0.5, then four draws of aim offsets.
  const double a = reference.uniform(), b = reference.uniform();
  // Box-Muller: the root of -2 ln a times the cosine of 2 pi b is a normal value, scaled by 0.5
  // and put through exp. With b = 0.25 the cosine is 0 and the factor 1.
  const double factor = std::exp(0.5 * std::cos(2 * std::numbers::pi * b) * std::sqrt(-2 * std::log(std::max(a, 1e-6))));
  // The distance is 75 m of 150, so l is 0.5 and the pause is 2.25 times the factor, counted from
  // the tick on which the burst ended.
  EXPECT_NEAR(state.next_shot - view.time, (2.5 * 0.5 + 1) * factor, 1e-5);
  EXPECT_EQ(draws_between(7, random.state), 1 + 2 + 4);
}

TEST_F(Kits, AHitEndsTheWaitAndShortensPausesForThreeSeconds) {
  FireState state;
  // The caller keeps the last seen health; note_health compares the view with it, which is how it
  // tells a hit from an unchanged value.
  float last_health = 1.0f;
  sim::BotView view = assault;
  state.react_until = view.time + 1;
  state.next_shot = view.time + 2;
  life::note_health(state, last_health, view);
  EXPECT_DOUBLE_EQ(state.react_until, view.time + 1) << "no hit, no change";
  // A drop from 1.0 to 0.8 is the hit: both waits must fall back to the present moment, and the
  // alert must run three seconds from it.
  view.health = 0.8f;
  life::note_health(state, last_health, view);
  EXPECT_DOUBLE_EQ(state.react_until, view.time);
  EXPECT_DOUBLE_EQ(state.next_shot, view.time);
  EXPECT_DOUBLE_EQ(state.alert_until, view.time + 3);
  // A burst that ends now pauses 0.3 times as long.
  life::RandomStream random{.state = 3};
  fire_test::Reference reference{3};
  bool toggle = false;
  std::vector<sim::ControlInput> out;
  state.burst_left = 1;
  // One round more than the view now shows, with one left in the burst: the next call sees that
  // last round gone and goes straight to the pause, with no draw for a new burst length.
  state.burst_rounds = view.rounds + 1;
  // Distance 0 makes the distance part of the pause 1, leaving 0.3 times the factor as the whole
  // expected value.
  life::suppress_fire(state, view, random, toggle, out, ItemClass::Repeating, 0, RANGE);
  const double a = reference.uniform(), b = reference.uniform();
  const double factor = std::exp(0.5 * std::cos(2 * std::numbers::pi * b) * std::sqrt(-2 * std::log(std::max(a, 1e-6))));
  EXPECT_NEAR(state.next_shot - view.time, 0.3 * factor, 1e-5);
}

// Three calls a tick apart walk through shot, cycle and pause. Several seeds are used because the
// pause is random and the floor has to hold for each of them.
TEST_F(Kits, FireOnceShotThenCycleThenAPauseOfAtLeastTheFloor) {
  for (bool careful : {false, true}) {
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
      FireState state;
      state.careful = careful;
      life::RandomStream random{.state = seed};
      bool toggle = false;
      std::vector<sim::ControlInput> out;
      sim::BotView view = scout;
      life::fire_at_target(state, view, random, toggle, out, ItemClass::FireOnce, 60, true, RANGE);
      EXPECT_TRUE(pressed(out, life::INPUT_FIRE));
      EXPECT_EQ(state.reason, reason::TRIGGER);
      out.clear();
      view.time += 1.0 / 30;
      life::fire_at_target(state, view, random, toggle, out, ItemClass::FireOnce, 60, true, RANGE);
      EXPECT_FALSE(pressed(out, life::INPUT_FIRE));
      EXPECT_EQ(state.reason, reason::CYCLE);
      // The floor is 1.1 s when careful and 2.9 s otherwise; the 1e-6 allows for rounding.
      EXPECT_GE(state.next_shot - view.time, careful ? 1.1 - 1e-6 : 2.9 - 1e-6);
      // Careful: one log-normal and the aim offsets; otherwise the spread's log-normal, the floor's and the offsets.
      EXPECT_EQ(draws_between(seed, random.state), careful ? 2 + 4 : 2 + 2 + 4);
      out.clear();
      // One tick, about 0.033 s, is far shorter than either floor, so the third call must still
      // find the pause running.
      view.time += 1.0 / 30;
      life::fire_at_target(state, view, random, toggle, out, ItemClass::FireOnce, 60, true, RANGE);
      EXPECT_EQ(state.reason, reason::PAUSE);
    }
  }
}

TEST_F(Kits, UpkeepReturnsToTheMainWeaponOnSecondsZeroFourEight) {
  sim::BotView view = medic;
  for (int tenth = 0; tenth < 100; ++tenth) {
    view.time = tenth * 0.1;
    // A new state on each step, so the key press can depend on the view's time alone and not on an
    // earlier press.
    FireState state;
    std::vector<sim::ControlInput> out;
    life::weapon_upkeep(state, view, out, ItemClass::Pistol);
    // Integer division gives the whole second: tenth 47 is second 4, and 4 % 4 is 0, so the key is
    // pressed; tenths 10 to 39 are seconds 1 to 3, where it is not.
    const bool on = (tenth / 10) % 4 == 0;
    EXPECT_EQ(pressed(out, life::INPUT_SLOT_BASE + 3), on) << view.time;
  }
  // Outside a fight an empty magazine is reloaded and the burst ends.
  FireState state;
  // Leftovers of a fight, set so that the test can see upkeep clear them.
  state.burst_left = 5;
  state.reason_held = true;
  view = assault;
  view.rounds = 0;
  std::vector<sim::ControlInput> out;
  life::weapon_upkeep(state, view, out, ItemClass::Repeating);
  EXPECT_TRUE(pressed(out, life::INPUT_RELOAD));
  EXPECT_EQ(state.burst_left, 0u);
  EXPECT_FALSE(state.reason_held);
}

TEST_F(Kits, VehiclePulsesHalfASecondThenTheNextAfterSixDraws) {
  FireState state;
  sim::BotView view = assault;
  life::RandomStream random{.state = 11};
  std::vector<sim::ControlInput> out;
  // Makes the next pulse due now, so the first call presses both fire keys.
  state.next_shot = view.time;
  life::vehicle_fire(state, view, random, out, true, false, RANGE, true, true);
  EXPECT_TRUE(pressed(out, life::INPUT_FIRE));
  EXPECT_TRUE(pressed(out, life::INPUT_ALT_FIRE));
  out.clear();
  // The clock has not moved, so the pulse is still on; the raised second flag alone must keep both
  // keys up.
  life::vehicle_fire(state, view, random, out, true, true, RANGE, true, true);
  EXPECT_TRUE(out.empty()) << "blocked";
  // Exactly half a second after the start the pulse is over, so the end is exclusive: nothing is
  // pressed and the next start is set.
  view.time += 0.5;
  life::vehicle_fire(state, view, random, out, true, false, RANGE, true, false);
  EXPECT_TRUE(out.empty());
  // The count runs over all three calls together, so the six draws are taken once for the pulse
  // and not again for each call.
  EXPECT_EQ(draws_between(11, random.state), 6);
  EXPECT_GT(state.next_shot, view.time);
}

}  // namespace
