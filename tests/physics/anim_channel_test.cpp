// Animation channels over machines read from script lines: transitions under inputs, chains and cycles within one
// evaluation, idles after 4 to 7 s, when-done transitions of play-once and looping states, item and random
// transitions, the restart of a play-once state by a new fire press, and the bound on automatic transitions that
// ends a cycle of when-done, item or random transitions instead of recursing.
#include "physics/anim/channel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/anim_files.h"

namespace {

using anim::AnimChannel;
using anim::AnimationStateMachine;
using anim::InputView;
using anim::LoopMode;
using sim::testing::Files;
using sim::testing::read;

// One tick at 30 ticks a second. The expected times below are whole multiples of it, so another
// step would need the tick counts worked out again.
constexpr float DT = 1.0f / 30;

std::string name_of(const AnimationStateMachine& m, const AnimChannel& ch) {
  return ch.state ? anim::state(m, *ch.state).name : std::string("(none)");
}

// EXPECT cannot leave a function that returns a value, so a misspelt name is recorded as a failure
// and the channel is put on state 0 to let the test run on.
AnimChannel channel_on(const AnimationStateMachine& m, std::string_view name) {
  auto s = anim::find_state(m, name);
  EXPECT_TRUE(s) << name;
  return anim::initial_channel(s.value_or(anim::StateIndex(0)));
}

// Input values by slot, with a presence bit for each slot in the mask. The 55 slots fit the 64
// bits, and the chained setters let a table row spell out its inputs in one expression.
struct Inputs {
  std::vector<float> values = std::vector<float>(55, 0.0f);
  uint64_t mask = 0;
  Inputs& set(uint64_t i, float v) {
    values[i] = v;
    // The one must be 64 bits wide: slots such as 33 would shift a plain int out of its range.
    mask |= uint64_t{1} << i;
    return *this;
  }
  // This does not clear a bit that an earlier set() raised for the same slot; it only leaves the
  // mask as it is.
  Inputs& unset(uint64_t i, float v) {  // a value without its presence bit
    values[i] = v;
    return *this;
  }
  InputView view() const { return InputView{.values = values, .mask = mask}; }
};

// The script names its inputs while the cases number them: throttle is slot 3, walk 12 and crouch
// 29. The ways back accept up to 0.4 and the ways out start at 0.5, so one value cannot satisfy
// both and a state just entered is not left again in the same evaluation.
TEST(AnimChannel, TransitionsFollowTheInputs) {
  const auto m = read(
      "AnimationStateMachine.createState Lb_Stand\n"
      "AnimationStateMachine.setSpeed 1 2 3\n"
      "AnimationStateMachine.addTransitionOne c_PIThrottle 0.5 1 Lb_Missing\n"
      "AnimationStateMachine.addTransitionOne c_PIThrottle 0.5 1 Lb_Walk\n"
      "AnimationStateMachine.addTransitionOne c_PICrouch 0.5 1 Lb_Crouch\n"
      "AnimationStateMachine.addToLatestTransition c_PIWalk -1 0.5\n"
      "AnimationStateMachine.createState Lb_Walk\n"
      "AnimationStateMachine.setSpeed 4 5 6\n"
      "AnimationStateMachine.addTransitionOne c_PIThrottle -1 0.4 Lb_Stand\n"
      "AnimationStateMachine.createState Lb_Crouch\n"
      "AnimationStateMachine.addTransitionOne c_PICrouch -1 0.4 Lb_Stand\n");
  // The speeds wanted are those of the state arrived at, not of the one left: forward gives
  // Lb_Walk's 4, 5, 6. Lb_Crouch sets none and so answers 1, 1, 1.
  struct Case {
    const char* what;
    Inputs inputs;
    const char* want;
    std::array<float, 3> speeds;
  } cases[] = {
      {"nothing pressed", Inputs{}, "Lb_Stand", {1, 2, 3}},
      {"forward: the missing target is passed over", Inputs{}.set(3, 1), "Lb_Walk", {4, 5, 6}},
      {"forward at exactly the bound", Inputs{}.set(3, 0.5f), "Lb_Walk", {4, 5, 6}},
      {"crouch while not walking", Inputs{}.set(29, 1), "Lb_Crouch", {1, 1, 1}},
      {"crouch while walking: the second condition fails", Inputs{}.set(29, 1).set(12, 1), "Lb_Stand", {1, 2, 3}},
      {"a value without its presence bit reads 0", Inputs{}.set(29, 1).unset(12, 1), "Lb_Crouch", {1, 1, 1}},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh channel, because the evaluation moves the channel it is given.
    AnimChannel ch = channel_on(m, "Lb_Stand");
    EXPECT_EQ(anim::evaluate_transitions(ch, m, c.inputs.view()), c.speeds) << c.what;
    EXPECT_EQ(name_of(m, ch), c.want) << c.what;
  }
  // Without a state the channel answers zeros.
  AnimChannel none;
  EXPECT_EQ(anim::evaluate_transitions(none, m, Inputs{}.view()), (std::array<float, 3>{0, 0, 0}));
}

TEST(AnimChannel, AChainResolvesInOneEvaluationAndACycleStops) {
  const auto m = read(
      "AnimationStateMachine.createState A\nAnimationStateMachine.addTransitionOne 8 0.5 1 B\n"
      "AnimationStateMachine.createState B\nAnimationStateMachine.addTransitionOne 8 0.5 1 C\n"
      "AnimationStateMachine.createState C\nAnimationStateMachine.addTransitionOne 9 0.5 1 A\n");
  AnimChannel chain = channel_on(m, "A");
  // Slot 8 at 1 carries A to B and B to C. C waits for slot 9, which is absent, reads 0 and lies
  // below 0.5, so the chain rests there.
  anim::evaluate_transitions(chain, m, Inputs{}.set(8, 1).view());
  EXPECT_EQ(name_of(m, chain), "C");
  // With both inputs the three states form a cycle: three steps, then the evaluation ends where it stands.
  AnimChannel cycle = channel_on(m, "A");
  anim::evaluate_transitions(cycle, m, Inputs{}.set(8, 1).set(9, 1).view());
  // Three steps from A are B, C and A again; stopping after two would leave C, and a fourth would
  // give B.
  EXPECT_EQ(name_of(m, cycle), "A");
  EXPECT_EQ(cycle.loop_mode, LoopMode::None);
}

// Return states need no input. _POSE_ leads back to the state the channel was made in, a name
// leads to that state, and a name the machine lacks leaves the channel where it is. A state with
// an item transition is not returned by the evaluation, even though it names a return state.
TEST(AnimChannel, ReturnStatesAndThePose) {
  const auto m = read(
      "AnimationStateMachine.createState Lb_Stand\n"
      "AnimationStateMachine.createState Lb_Jump\nAnimationStateMachine.returnToState _POSE_\n"
      "AnimationStateMachine.createState Lb_Land\nAnimationStateMachine.returnToState Lb_Stand\n"
      "AnimationStateMachine.createState Lb_Lost\nAnimationStateMachine.returnToState Lb_Nowhere\n"
      "AnimationStateMachine.createState Lb_Item\nAnimationStateMachine.returnToState Lb_Stand\n"
      "AnimationStateMachine.addTransitionItem\n");
  struct Case {
    const char* from;
    const char* want;
  } cases[] = {{"Lb_Jump", "Lb_Stand"}, {"Lb_Land", "Lb_Stand"}, {"Lb_Lost", "Lb_Lost"}, {"Lb_Item", "Lb_Item"}};
  for (const Case& c : cases) {
    AnimChannel ch = channel_on(m, "Lb_Stand");
    // The channel is made on Lb_Stand first and moved afterwards, so that its pose is Lb_Stand and
    // not the state under test.
    anim::set_state(ch, *anim::find_state(m, c.from));
    anim::evaluate_transitions(ch, m, Inputs{}.view());
    EXPECT_EQ(name_of(m, ch), c.want) << c.from;
  }
}

// Runs evaluate and advance each tick until the state changes; the seconds it took.
double seconds_until_change(AnimChannel& ch, const AnimationStateMachine& m, int max_ticks = 400) {
  const auto start = ch.state;
  // 400 ticks are about 13.3 s, well past the longest idle wait of 7 s, so the -1 below means the
  // change is not merely late.
  for (int t = 1; t <= max_ticks; ++t) {
    anim::evaluate_transitions(ch, m, InputView{});
    // A change seen here comes before this tick's advance, so only t - 1 steps have passed: a
    // change in the very first evaluation counts as 0 s, one in the first advance as one DT.
    if (ch.state != start) return (t - 1) * DT;
    anim::advance(ch, m, DT, "");
    if (ch.state != start) return t * DT;
  }
  return -1;
}

// The first idle names a state that does not exist, yet the channel must still end in Lb_Idle.
TEST(AnimChannel, IdlesComeAfterFourToSevenSecondsAndRepeatForEverySoldier) {
  Files files;
  files.animation("stand.baf", 30);
  files.animation("idle.baf", 30);
  const auto m = read(
      "AnimationStateMachine.createState Lb_Stand\n"
      "AnimationStateMachine.addAnimation stand.baf 1 1\n"
      "AnimationStateMachine.addIdle Lb_Nowhere\n"
      "AnimationStateMachine.addIdle Lb_Idle\n"
      "AnimationStateMachine.createState Lb_Idle\n"
      "AnimationStateMachine.addAnimation idle.baf 1 1\n",
      files);
  std::vector<double> waits;
  for (int soldier = 0; soldier < 2; ++soldier) {
    AnimChannel ch = channel_on(m, "Lb_Stand");
    waits.push_back(seconds_until_change(ch, m));
    EXPECT_EQ(name_of(m, ch), "Lb_Idle");
  }
  EXPECT_GE(waits[0], 4.0);
  // The two extra ticks, about 0.07 s, allow for changes being seen only at whole ticks.
  EXPECT_LE(waits[0], 7.0 + 2 * DT);
  EXPECT_EQ(waits[0], waits[1]);  // every channel starts its generator at 1

  // A state without animations restarts its playback every tick and never reaches its idle.
  const auto bare = read(
      "AnimationStateMachine.createState Lb_Stand\nAnimationStateMachine.addIdle Lb_Idle\n"
      "AnimationStateMachine.createState Lb_Idle\n");
  AnimChannel ch = channel_on(bare, "Lb_Stand");
  EXPECT_EQ(seconds_until_change(ch, bare), -1);
  EXPECT_EQ(ch.phase, 100.0f);
  EXPECT_EQ(ch.loop_mode, LoopMode::None);
}

// A playback spends one tick starting and then moves by speed / 30 a tick. At 1.9 that is 0.0633:
// 15 steps reach 0.95 and 16 reach 1.013, so 17 ticks in all. Backwards takes as long, which
// requires the phase to start at the far end, 1. At 0.95 a step is 0.0317: 31 steps reach 0.98 and
// 32 reach 1.013, so 33 ticks.
TEST(AnimChannel, WhenDoneFiresOnceThePhaseLeavesTheAnimation) {
  Files files;
  files.animation("once.baf");
  files.animation("loop.baf");
  const std::string next = "AnimationStateMachine.createState Lb_Next\nAnimationStateMachine.addAnimation loop.baf 1 1\n";
  struct Case {
    const char* what;
    std::string state;
    double seconds;  // until the when-done transition
  } cases[] = {
      // The playback starts on the first tick; the phase leaves 0 to 1 on the 16th step after it.
      {"play once at 1.9 lengths a second", "AnimationStateMachine.addAnimation once.baf 1.9\n", 17 * DT},
      {"backwards", "AnimationStateMachine.addAnimation once.baf -1.9\n", 17 * DT},
      {"looping: after one length", "AnimationStateMachine.addAnimation loop.baf 0.95 1\n", 33 * DT},
      {"no animation: on the first tick, its phase being 100", "", DT},
  };
  for (const Case& c : cases) {
    // The target is written lb_next while the state is Lb_Next, so the case also requires names to
    // match whatever their capitals.
    const auto m = read("AnimationStateMachine.createState Lb_Stand\n"
                        "AnimationStateMachine.createState Lb_Fall\n" +
                            c.state + "AnimationStateMachine.addTransitionWhenDone lb_next\n" + next,
                        files);
    AnimChannel ch = channel_on(m, "Lb_Stand");
    anim::set_state(ch, *anim::find_state(m, "Lb_Fall"));
    // The tolerance is far below one tick of 0.033 s, so a transition one tick early or late
    // fails.
    EXPECT_NEAR(seconds_until_change(ch, m), c.seconds, 1e-4) << c.what;
    EXPECT_EQ(name_of(m, ch), "Lb_Next") << c.what;
    // The new state's playback starts in the same call.
    EXPECT_EQ(ch.playing, ch.state) << c.what;
    EXPECT_EQ(ch.loop_mode, LoopMode::Looping) << c.what;
  }
}

// An item transition looks for the state's own name with the item's appended: Ub_Fire with MP40
// gives Ub_FireMP40. Ub_Look has a single random candidate, which makes its outcome certain.
TEST(AnimChannel, ItemAndRandomTransitionsHappenAtOnce) {
  Files files;
  files.animation("a.baf");
  const auto m = read(
      "AnimationStateMachine.createState Ub_Stand\n"
      "AnimationStateMachine.createState Ub_Fire\nAnimationStateMachine.addTransitionItem\n"
      "AnimationStateMachine.createState Ub_FireMP40\nAnimationStateMachine.addAnimation a.baf 1 1\n"
      "AnimationStateMachine.createState Ub_Look\nAnimationStateMachine.addRandomTransition Ub_FireMP40\n"
      "AnimationStateMachine.createState Ub_LookLost\nAnimationStateMachine.addRandomTransition Ub_Nowhere\n",
      files);
  struct Case {
    const char* from;
    const char* item;
    const char* want;
  } cases[] = {
      {"Ub_Fire", "MP40", "Ub_FireMP40"},
      {"Ub_Fire", "Kar98", "Ub_Stand"},  // no such item state: back to the pose
      {"Ub_Look", "", "Ub_FireMP40"},
      {"Ub_LookLost", "", "Ub_LookLost"},  // a random name that does not exist stops
  };
  for (const Case& c : cases) {
    AnimChannel ch = channel_on(m, "Ub_Stand");
    anim::set_state(ch, *anim::find_state(m, c.from));
    // A single advance without any evaluation must be enough to make the move.
    anim::advance(ch, m, DT, c.item);
    EXPECT_EQ(name_of(m, ch), c.want) << c.from << " " << c.item;
  }
}

TEST(AnimChannel, AdvanceFollowsAtMostAsManyTransitionsAsTheMachineHasStates) {
  // Without the bound each of these recursed until the stack ran out.
  Files files;
  files.animation("a.baf");
  // In the item cycle the name grows by the item X at each step, A to AX to AXX, and AXX, having
  // no animation, is done at once and leads back to A.
  struct Case {
    const char* what;
    std::string script;
  } cases[] = {
      {"animation-less states whose when-done names lead back",
       "AnimationStateMachine.createState A\nAnimationStateMachine.addTransitionWhenDone B\n"
       "AnimationStateMachine.createState B\nAnimationStateMachine.addTransitionWhenDone A\n"},
      {"a cycle of random transitions",
       "AnimationStateMachine.createState A\nAnimationStateMachine.addAnimation a.baf 1 1\n"
       "AnimationStateMachine.addRandomTransition B\n"
       "AnimationStateMachine.createState B\nAnimationStateMachine.addAnimation a.baf 1 1\n"
       "AnimationStateMachine.addRandomTransition A\n"},
      {"a cycle of item transitions",
       "AnimationStateMachine.createState A\nAnimationStateMachine.addTransitionItem\n"
       "AnimationStateMachine.createState AX\nAnimationStateMachine.addTransitionItem\n"
       "AnimationStateMachine.createState AXX\nAnimationStateMachine.addTransitionWhenDone A\n"},
  };
  for (const Case& c : cases) {
    // The pose is a state outside the cycle, so reaching it never ends the chain.
    const auto m = read("AnimationStateMachine.createState Pose\n" + c.script, files);
    AnimChannel ch = channel_on(m, "Pose");
    anim::set_state(ch, *anim::find_state(m, "A"));
    anim::advance(ch, m, DT, "X");
    // This has to stop the case: without a state name_of gives "(none)", which would pass the
    // comparison with Pose.
    ASSERT_TRUE(ch.state) << c.what;
    EXPECT_NE(name_of(m, ch), "Pose") << c.what;
    // The next tick goes on from where the bound stopped.
    anim::advance(ch, m, DT, "X");
    EXPECT_TRUE(ch.state) << c.what;
  }
}

// The only transition wants fire between 2 and 3, which the value 1 used here misses, so the
// channel stays in Ub_Fire and its phase alone shows a restart.
TEST(AnimChannel, ANewFirePressRestartsAPlayOnceState) {
  Files files;
  files.animation("fire.baf");
  const auto m = read(
      "AnimationStateMachine.createState Ub_Fire\n"
      "AnimationStateMachine.addAnimation fire.baf 1\n"
      "AnimationStateMachine.addTransitionOne c_PIFire 2 3 Ub_Never\n",
      files);
  AnimChannel ch = channel_on(m, "Ub_Fire");
  anim::advance(ch, m, DT, "");  // the playback starts
  // The speed is one length a second, so ten steps after the starting tick bring the phase to
  // 10/30, clearly apart from the 0 of a restart.
  for (int i = 0; i < 10; ++i) anim::advance(ch, m, DT, "");
  EXPECT_NEAR(ch.phase, 10 * DT, 1e-5);
  anim::evaluate_transitions(ch, m, Inputs{}.set(8, 1).view());
  EXPECT_EQ(ch.phase, 0.0f);
  EXPECT_TRUE(ch.fire_held);
  anim::advance(ch, m, DT, "");
  // The press before set fire_held, and only a change from released to pressed restarts; a restart
  // here would put the phase back to 0 instead of leaving it at one step.
  anim::evaluate_transitions(ch, m, Inputs{}.set(8, 1).view());  // still held: no restart
  EXPECT_NEAR(ch.phase, DT, 1e-6);
  anim::evaluate_transitions(ch, m, Inputs{}.view());  // released (absent)
  EXPECT_FALSE(ch.fire_held);
}

// The upper state is found from the lower one's name, Ub_ in place of Lb_, so Lb_Crouch brings
// Ub_Crouch along.
TEST(AnimChannel, SetStatePairMovesTheUpperChannelWithTheLower) {
  const auto m = read(
      "AnimationStateMachine.createState Lb_Stand\nAnimationStateMachine.createState Ub_Stand\n"
      "AnimationStateMachine.createState Lb_Crouch\nAnimationStateMachine.createState Ub_Crouch\n"
      "AnimationStateMachine.createState Lb_Lie\n");
  AnimChannel lower = channel_on(m, "Lb_Stand"), upper = channel_on(m, "Ub_Stand");
  anim::set_state_pair(m, "Lb_Crouch", lower, upper);
  EXPECT_EQ(name_of(m, lower), "Lb_Crouch");
  EXPECT_EQ(name_of(m, upper), "Ub_Crouch");
  anim::set_state_pair(m, "Lb_Lie", lower, upper);  // no Ub_Lie: the upper channel stays
  EXPECT_EQ(name_of(m, lower), "Lb_Lie");
  EXPECT_EQ(name_of(m, upper), "Ub_Crouch");
  // An unknown lower name changes nothing: the lower channel keeps the state of the last call that
  // succeeded.
  anim::set_state_pair(m, "Lb_Nowhere", lower, upper);
  EXPECT_EQ(name_of(m, lower), "Lb_Lie");
}

}  // namespace
