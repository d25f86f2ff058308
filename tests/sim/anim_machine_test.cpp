// The animation machine read from script lines: the command table (states made and selected, values, transitions
// with their -1/1 bounds, animations with the first-person placeholder), the copies that derive states, the
// commands that need a current state, and the two small parsers of the script vocabulary.
#include "sim/anim/machine.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/anim_files.h"

namespace {

using anim::AnimationStateMachine;
using anim::StateIndex;
using sim::testing::Files;
using sim::testing::read;

// Looks a state up by name, ignoring case, and records a failure when there is none. The caller
// runs on after that failure, so a test has to ASSERT the size of a list before it indexes into
// it: the fallback state's lists are empty.
const anim::AnimState& at(const AnimationStateMachine& m, std::string_view name) {
  auto s = anim::find_state(m, name);
  if (!s) {
    ADD_FAILURE() << "no state " << name;
    // Static because the function returns a reference, which has to stay valid after the call
    // ends.
    static const anim::AnimState none;
    return none;
  }
  return anim::state(m, *s);
}

// The bounds are compared exactly, with no tolerance, so the expected value has to be the float
// that the script's decimal reads as, such as 0.99f for 0.99.
void expect_condition(const anim::AnimCondition& c, uint64_t input, float min, float max) {
  EXPECT_EQ(c.input, input);
  EXPECT_EQ(c.min, min);
  EXPECT_EQ(c.max, max);
}

// Each special value counts at its own end only. In "-1 -1" the lower bound opens to -999999 while
// the upper one stays -1, and in "0.99 1.01" neither end is special, so both stay as written. The
// input may be a name in any case or its plain number.
TEST(AnimMachine, TransitionBoundsOfMinusOneAndOneMeanNoBound) {
  struct Case {
    const char* args;
    uint64_t input;
    float min;
    float max;
  } cases[] = {
      {"c_PIFire 0.5 1", 8, 0.5f, 999999.0f},
      {"c_piwalk -1 -1", 12, -999999.0f, -1.0f},
      {"C_PICROUCH -1 1", 29, -999999.0f, 999999.0f},
      {"13 0.99 1.01", 13, 0.99f, 1.01f},
      {"-4 --1 1", 0, -999999.0f, 999999.0f},  // a negative input saturates to 0; "--1" reads as -1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // The transition's target, Lb_Walk, is never created here: a transition keeps its target as a
    // name, so a script may mention a state before making it.
    const auto m = read(std::string("AnimationStateMachine.createState Lb_Stand\n"
                                    "AnimationStateMachine.addTransitionOne ") +
                        c.args + " Lb_Walk\n");
    const auto& s = at(m, "lb_stand");
    ASSERT_EQ(s.transitions.size(), 1u);
    ASSERT_EQ(s.transitions[0].conditions.size(), 1u);
    EXPECT_EQ(s.transitions[0].target, "Lb_Walk");
    expect_condition(s.transitions[0].conditions[0], c.input, c.min, c.max);
  }
}

// The first condition comes from addTransitionOne and stays. Further ones share the second place,
// where the last readable one wins: walk goes in, run replaces it, and the line with "x" leaves
// run standing.
TEST(AnimMachine, TheLatestTransitionKeepsTwoConditionsAtMost) {
  const auto m = read(
      "AnimationStateMachine.createState Lb_Stand\r\n"
      "AnimationStateMachine.addToLatestTransition 12 0 1\r\n"  // no transition yet: nothing
      "AnimationStateMachine.addTransitionOne c_PIThrottle 0.5 1 Lb_Walk\r\n"
      "AnimationStateMachine.addToLatestTransition c_PIWalk -1 1\r\n"
      "AnimationStateMachine.addToLatestTransition c_PIRun 0.5 1\r\n"
      "AnimationStateMachine.addToLatestTransition c_PIRun x 1\r\n");  // unparsable: nothing
  const auto& s = at(m, "Lb_Stand");
  ASSERT_EQ(s.transitions.size(), 1u);
  ASSERT_EQ(s.transitions[0].conditions.size(), 2u);
  // The upper bound 1 became 999999 here because addTransitionOne opens its bounds; the same "0.5
  // 1" given to addToLatestTransition below keeps its 1.
  expect_condition(s.transitions[0].conditions[0], 3, 0.5f, 999999.0f);
  expect_condition(s.transitions[0].conditions[1], 13, 0.5f, 1.0f);  // taken as written, the walk one replaced
}

// Runs each command after three beginnings that leave no state selected: an empty script, a
// setActiveState with an unknown name, and one with no name at all. The last two show that a
// failed selection drops the current state instead of keeping Lb_Stand, which createState had just
// selected.
TEST(AnimMachine, CommandsWithoutACurrentStateChangeNothing) {
  const char* lines[] = {
      "AnimationStateMachine.setFlag c_ASMIsCrouching\n",
      "AnimationStateMachine.addIdle Lb_Idle\n",
      "AnimationStateMachine.addTransitionOne 8 0 1 Lb_Fire\n",
      "AnimationStateMachine.setSpeed 2 2 2\n",
      "AnimationStateMachine.copyState2 Crouch Stand\n",
      "AnimationStateMachine.addTransitionItem\n",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    for (const char* before : {"", "AnimationStateMachine.createState Lb_Stand\nAnimationStateMachine.setActiveState Nowhere\n",
                               "AnimationStateMachine.createState Lb_Stand\nAnimationStateMachine.setActiveState\n"}) {
      const auto m = read(std::string(before) + line);
      // The values compared are those of an untouched state, and the commands use others, such as
      // speed 2 against the default 1, so a command that reached Lb_Stand would show. After the
      // empty beginning there is no state to loop over.
      for (const anim::AnimState& s : m.states) {
        EXPECT_EQ(s.flags, 0u);
        EXPECT_TRUE(s.idles.empty());
        EXPECT_TRUE(s.transitions.empty());
        EXPECT_EQ(s.speeds, (std::array<float, 3>{1, 1, 1}));
        EXPECT_FALSE(s.transition_item);
      }
      // Lb_Stand contains the pattern "Stand", so a copyState2 that ran without a current state
      // could add Lb_Crouch as a second state.
      EXPECT_LE(m.states.size(), 1u);
    }
  }
}

// One script sets nearly every value of a state, several of them twice, to show which commands
// replace, which add up and which clear. Lb_Other is created in between so that the closing
// createState LB_STAND has to switch back for its setSpeed to land in the first state.
TEST(AnimMachine, ValuesOfAState) {
  const auto m = read(
      "rem the commands as the game's files write them\r\n"
      "animationStateMachine.createState Lb_Stand\r\n"
      "animationStateMachine.setFlag c_ASMIsCrouching\r\n"
      "animationStateMachine.setFlag c_asmiscrouching\r\n"
      "animationStateMachine.setFlag -3\r\n"
      "animationStateMachine.setFlag c_ASMHideWeapon\r\n"
      "animationStateMachine.setSoundTrigger c_SSTJump\r\n"
      "animationStateMachine.setSpeed 1.5 0.5\r\n"
      "animationStateMachine.setMorphFactor 12\r\n"
      "animationStateMachine.addIdle Lb_Idle1\r\n"
      "animationStateMachine.clearAllIdles\r\n"
      "animationStateMachine.addIdle Lb_Idle2\r\n"
      "animationStateMachine.addRandomTransition Lb_Look\r\n"
      "animationStateMachine.setOtherState Lb_CROUCH Lb_Crouch\r\n"
      "animationStateMachine.returnToState _pose_\r\n"
      "animationStateMachine.addTransitionWhenDone Lb_Walk\r\n"
      "animationStateMachine.addTransitionWhenDone\r\n"
      "animationStateMachine.createState Lb_Other\r\n"
      "animationStateMachine.setSoundTrigger\r\n"
      "animationStateMachine.setSoundTrigger 4e12\r\n"
      "animationStateMachine.createState LB_STAND\r\n"  // selects the existing state
      "animationStateMachine.setSpeed 2 3 4\r\n");
  ASSERT_EQ(m.states.size(), 2u);
  const auto& s = at(m, "lb_stand");
  // Selecting the state again as LB_STAND does not rename it; the spelling of its creation stays.
  EXPECT_EQ(s.name, "Lb_Stand");
  // Flags combine as bits: crouching is 32 and hiding the weapon 2, which makes 34. Naming
  // crouching twice does not add 32 again, and -3 contributes no bits.
  EXPECT_EQ(s.flags, 34u);
  EXPECT_EQ(s.sound_trigger, 4);
  EXPECT_EQ(s.speeds, (std::array<float, 3>{2, 3, 4}));
  EXPECT_EQ(s.morph_factor, 12.0f);
  EXPECT_EQ(s.idles, std::vector<std::string>{"Lb_Idle2"});
  EXPECT_EQ(s.random_transitions, std::vector<std::string>{"Lb_Look"});
  ASSERT_EQ(s.other_states.size(), 1u);
  // The first name is a lookup key and is stored in lower case; the second is a state name and
  // keeps its spelling.
  EXPECT_EQ(s.other_states[0], (std::pair<std::string, std::string>{"lb_crouch", "Lb_Crouch"}));
  EXPECT_EQ(s.return_to_state, "_pose_");
  // The second addTransitionWhenDone has no argument and takes back the Lb_Walk set by the line
  // before it.
  EXPECT_FALSE(s.transition_when_done);
  EXPECT_EQ(at(m, "Lb_Other").sound_trigger, 2147483647);  // saturated
}

// Slot 0 holds the third-person animation and slot 1 the first-person one. Lb_First gets a
// first-person file while slot 0 is empty, so a placeholder fills slot 0 and the state is full
// after one command. Lb_Third fills both slots with real files, past two commands that fail.
TEST(AnimMachine, AnimationsTakeTheirSlotsAndAFirstPersonOneWaitsInSlotOne) {
  Files files;
  files.animation("Animations/3P/Stand.baf");
  files.animation("Animations/1P/1p_Stand.baf");
  files.animation("Animations/3P/Run.baf");
  const auto m = read(
      "AnimationStateMachine.createState Lb_First\n"
      "AnimationStateMachine.addAnimation Animations/1P/1p_Stand.baf 0.5 c_ASMPlayLooping\n"
      "AnimationStateMachine.addAnimation Animations/3P/Run.baf 1\n"  // the state has two: ignored
      "AnimationStateMachine.createState Lb_Third\n"
      "AnimationStateMachine.addAnimation animations/3p/stand.BAF -1 0\n"
      "AnimationStateMachine.addAnimation Animations/3P/Missing.baf 1\n"  // does not read: nothing
      "AnimationStateMachine.addAnimation Animations/3P/Run.baf x\n"  // speed does not parse: nothing
      "AnimationStateMachine.addAnimation Animations/1P/1p_Stand.baf 2 1\n"
      "AnimationStateMachine.set3PAnimationSpeed LB_THIRD 3\n"
      "AnimationStateMachine.set1PAnimationSpeed Lb_First 4\n"
      "AnimationStateMachine.set1PAnimationSpeed Lb_Nowhere 4\n",
      files);
  const auto& first = at(m, "Lb_First");
  ASSERT_EQ(first.animations.size(), 2u);
  EXPECT_EQ(first.animations[0].file, "");  // the placeholder, with the same speed and looping
  // Still 0.5 although slot 1 ends at 4: set1PAnimationSpeed changes slot 1 alone.
  EXPECT_EQ(first.animations[0].speed, 0.5f);
  EXPECT_TRUE(first.animations[0].looping);
  EXPECT_EQ(first.animations[1].file, "Animations/1P/1p_Stand.baf");
  EXPECT_EQ(first.animations[1].speed, 4.0f);
  // The handles lie in a list beside the states, under the same index and with one entry per slot,
  // so the placeholder needs an empty handle to keep the slots aligned. The lookup can be
  // dereferenced because the size check above has already found the state.
  const auto& handles = m.state_animations[anim::find_state(m, "Lb_First")->value];
  ASSERT_EQ(handles.size(), 2u);
  EXPECT_FALSE(handles[0]);
  ASSERT_TRUE(handles[1]);
  EXPECT_EQ(handles[1]->frame_count, 4u);

  const auto& third = at(m, "Lb_Third");
  ASSERT_EQ(third.animations.size(), 2u);
  EXPECT_EQ(third.animations[0].file, "animations/3p/stand.BAF");
  // set3PAnimationSpeed replaced the -1 that the script first gave; the 2 in slot 1 is untouched.
  EXPECT_EQ(third.animations[0].speed, 3.0f);
  EXPECT_FALSE(third.animations[0].looping);
  EXPECT_EQ(third.animations[1].speed, 2.0f);
  // Each file is read once, the missing one included; a state that is full reads nothing.
  EXPECT_EQ(files.reads, 3);
}

TEST(AnimMachine, CopyStateDerivesCrouchingFromStanding) {
  Files files;
  files.animation("Animations/3P/Stand_Aim.baf");
  files.animation("Animations/3P/Crouch_Aim.baf");
  files.animation("Animations/3P/1p_Crouch_Aim.baf");
  // The names that a copy may rewrite all contain "Stand", so the checks below can tell a replaced
  // name from one copied as it was.
  const std::string written =
      "AnimationStateMachine.createState Lb_StandAim\n"
      "AnimationStateMachine.addAnimation Animations/3P/Stand_Aim.baf 1 1\n"
      "AnimationStateMachine.addTransitionOne c_PIWalk 0.5 1 Lb_StandWalk\n"
      "AnimationStateMachine.addIdle Lb_StandIdle\n"
      "AnimationStateMachine.addRandomTransition Lb_StandLook\n"
      "AnimationStateMachine.returnToState Lb_StandRest\n"
      "AnimationStateMachine.setOtherState Lb_X Lb_StandX\n"
      "AnimationStateMachine.setFlag 2\n";
  struct Case {
    std::string what;
    std::string copy;
    std::string name;  // the state the copy lands in
    std::string file;  // its last animation's file
    float speed;
    // Counts the placeholder too, so the copy with a first-person file has 2.
    size_t animations;
    // 2 when the copy makes a new state; 1 when it lands on its source, is refused or is dropped.
    size_t states;
  };
  const Case cases[] = {
      {"copyState Crouch for Stand, one animation: the first-person file and speed",
       "AnimationStateMachine.copyState Crouch Stand Crouch 1.5 1p_Crouch 0.25\n", "Lb_CrouchAim",
       "Animations/3P/1p_Crouch_Aim.baf", 0.25f, 2, 2},  // a "1p" file first: the placeholder before it
      {"copyState2 takes the slots' speeds, 0 for the empty slot 1",
       "AnimationStateMachine.copyState2 Crouch Stand\n", "Lb_CrouchAim", "Animations/3P/Crouch_Aim.baf", 0.0f,
       1, 2},
      {"a name without the pattern overwrites the state itself",
       "AnimationStateMachine.copyState Prone Lie Crouch 2 Crouch 3\n", "Lb_StandAim",
       "Animations/3P/Stand_Aim.baf", 3.0f, 1, 1},
      {"replacement equal to the pattern: nothing", "AnimationStateMachine.copyState Stand Stand X 1 X 1\n",
       "Lb_StandAim", "Animations/3P/Stand_Aim.baf", 1.0f, 1, 1},
      {"an unparsable speed: nothing", "AnimationStateMachine.copyState Crouch Stand Crouch x 1p_Crouch 1\n",
       "Lb_StandAim", "Animations/3P/Stand_Aim.baf", 1.0f, 1, 1},
      {"a copy without its animation is dropped", "AnimationStateMachine.copyState Lie Stand Lie 1 Lie 1\n",
       "Lb_StandAim", "Animations/3P/Stand_Aim.baf", 1.0f, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto m = read(written + c.copy, files);
    EXPECT_EQ(m.states.size(), c.states);
    const auto& s = at(m, c.name);
    EXPECT_EQ(s.name, c.name);
    // Has to stop the test on a mismatch, since back() on an empty list is undefined.
    ASSERT_EQ(s.animations.size(), c.animations);
    EXPECT_EQ(s.animations.back().file, c.file);
    EXPECT_EQ(s.animations.back().speed, c.speed);
    EXPECT_TRUE(s.animations.back().looping);
    EXPECT_EQ(s.flags, 2u);
    if (c.name == "Lb_CrouchAim") {
      EXPECT_EQ(s.transitions[0].target, "Lb_CrouchWalk");
      EXPECT_EQ(s.idles, std::vector<std::string>{"Lb_CrouchIdle"});
      EXPECT_EQ(s.random_transitions, std::vector<std::string>{"Lb_StandLook"});  // copied unchanged
      EXPECT_EQ(s.return_to_state, "Lb_CrouchRest");
      EXPECT_EQ(s.other_states[0].second, "Lb_CrouchX");
      // The source stays as written.
      EXPECT_EQ(at(m, "Lb_StandAim").transitions[0].target, "Lb_StandWalk");
    }
  }
}

// The same copyState line gave Lb_StandAim the 1p_Crouch file at speed 0.25, behind a placeholder.
// Here the Ub_ state gets the Crouch file with its speed 1.5, in slot 0 and alone.
TEST(AnimMachine, AnUpperBodyCopyKeepsTheThirdPersonFile) {
  Files files;
  files.animation("Animations/3P/Stand_Aim.baf");
  files.animation("Animations/3P/Crouch_Aim.baf");
  files.animation("Animations/1P/1p_Crouch_Aim.baf");
  const auto m = read(
      "AnimationStateMachine.createState Ub_StandAim\n"
      "AnimationStateMachine.addAnimation Animations/3P/Stand_Aim.baf 1 1\n"
      "AnimationStateMachine.copyState Crouch Stand Crouch 1.5 1p_Crouch 0.25\n",
      files);
  const auto& s = at(m, "Ub_CrouchAim");
  ASSERT_EQ(s.animations.size(), 1u);
  EXPECT_EQ(s.animations[0].file, "Animations/3P/Crouch_Aim.baf");
  EXPECT_EQ(s.animations[0].speed, 1.5f);
}

// A doubled minus reads as a single one, but a third makes the word unreadable. Failure is an
// empty result, not 0, so callers can tell it from a real zero.
TEST(AnimMachine, ParseValue) {
  struct Case {
    std::string_view word;
    std::optional<double> want;
  } cases[] = {
      {"--0.5", -0.5}, {"C_PIFire", 8},      {"c_sstClimbLadder", 23}, {"c_ASMIsLying", 64}, {"1e2", 100},
      {"-3", -3},      {"---1", std::nullopt}, {"", std::nullopt},     {"c_piNone", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(anim::parse_value(c.word), c.want) << c.word;
}

// Failure gives 0, the same as no flag. The whole word has to be a number that fits 32 bits:
// 4294967295 passes, while 4294967296 gives 0 instead of wrapping or saturating.
TEST(AnimMachine, MaskFlagByName) {
  struct Case {
    std::string_view word;
    uint32_t want;
  } cases[] = {
      {"Swiming", 8},  {"swimming", 8}, {"LYING", 64},         {"climbing", 16},  {"crouching", 32},
      {"c_ASMHideWeapon", 2}, {"c_asmlockfreelook", 4}, {"+12", 12}, {"-3", 0},   {"+", 0},
      {"-", 0},        {"", 0},         {"4294967296", 0},     {"12a", 0},        {"4294967295", 4294967295u},
  };
  for (const Case& c : cases) EXPECT_EQ(anim::mask_flag_by_name(c.word), c.want) << c.word;
}

// Matching respects case, unlike the state lookup, and goes left to right without overlap: in
// "aaa" the first two letters become "b" and the last stays, giving "ba". An empty pattern, an
// empty replacement or one equal to the pattern changes nothing and returns false.
TEST(AnimMachine, ReplaceAll) {
  struct Case {
    std::string text;
    std::string_view pattern, replacement;
    bool replaced;
    std::string want;
  } cases[] = {
      {"Lb_StandStand", "Stand", "Crouch", true, "Lb_CrouchCrouch"},
      {"aaa", "aa", "b", true, "ba"},
      {"Lb_Stand", "stand", "Crouch", false, "Lb_Stand"},
      {"Lb_Stand", "", "Crouch", false, "Lb_Stand"},
      {"Lb_Stand", "Stand", "", false, "Lb_Stand"},
      {"", "Stand", "Crouch", false, ""},
      {"Lb_Stand", "Stand", "Stand", false, "Lb_Stand"},
  };
  // Taken by value because replace_all edits the text in place.
  for (Case c : cases) {
    EXPECT_EQ(anim::replace_all(c.text, c.pattern, c.replacement), c.replaced) << c.want;
    EXPECT_EQ(c.text, c.want);
  }
}

// The namespace has to match as a whole word, in any case; a longer name that merely starts with
// it is skipped.
TEST(AnimMachine, OnlyTheMachinesNamespaceIsRead) {
  const auto m = read(
      "AnimationStateMachineX.createState A\n"
      "Game.createState B\n"
      "animationstatemachine.createstate C\n");
  ASSERT_EQ(m.states.size(), 1u);
  EXPECT_EQ(m.states[0].name, "C");
}

TEST(AnimMachine, CapsRefuseAndCount) {
  std::string script = "AnimationStateMachine.createState S\n";
  // The idles come before the extra states because addIdle works on the current state, which is
  // still S here. Equal names are not merged, so each one counts toward the cap.
  for (size_t i = 0; i < anim::MAX_STATE_LIST + 5; ++i) script += "AnimationStateMachine.addIdle I\n";
  for (size_t i = 0; i < anim::MAX_STATES + 3; ++i) script += "AnimationStateMachine.createState N" + std::to_string(i) + "\n";
  const auto m = read(script);
  EXPECT_EQ(m.states.size(), anim::MAX_STATES);
  EXPECT_EQ(at(m, "S").idles.size(), anim::MAX_STATE_LIST);
  // Five idles are over the list's cap. S already takes one place among the states, so of the
  // MAX_STATES + 3 new ones only MAX_STATES - 1 fit and 4 are refused.
  EXPECT_EQ(m.refused_commands, 5u + 4u);
}

}  // namespace
