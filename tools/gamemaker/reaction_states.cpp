// The demo soldier's reaction states. Dying states hold their pose; the swim states carry the swimming flag, the
// climb state the climbing flag, so the soldier step's rules find them by their flags as well as by name.
#include "gamemaker/reaction_states.h"

namespace gamemaker {

// Builds one script as a single string: a fixed block for swimming, falling and climbing, then
// dying and hit states that two loops make from lists of name stems. A setFlag, setSpeed,
// addAnimation or transition line carries no state name and belongs to the createState line above
// it, so a state and its settings have to move together. The text creates 18 + 20 + 1 + 5 = 44
// states, the value of DEMO_REACTION_STATE_COUNT, so a name added to or dropped from either list
// changes that constant too.
std::string demo_reaction_states() {
  std::string s =
      "rem *** Swimming, falling, climbing ***\r\n"
      "AnimationStateMachine.createState Lb_StartSwim\r\n"
      "AnimationStateMachine.setFlag c_ASMIsSwimming\r\n"
      "AnimationStateMachine.addTransitionWhenDone Lb_Swim\r\n"
      "AnimationStateMachine.createState Lb_Swim\r\n"
      "AnimationStateMachine.setFlag c_ASMIsSwimming\r\n"
      "AnimationStateMachine.setSpeed 0.5 1 0.5\r\n"
      "AnimationStateMachine.createState Lb_EndSwim\r\n"
      "AnimationStateMachine.addTransitionWhenDone Lb_Stand\r\n"
      "animationstatemachine.createState Lb_ParachuteFall\r\n"
      "animationstatemachine.createState Ub_ParachuteFall\r\n"
      "AnimationStateMachine.createState Lb_ParachuteOpen\r\n"
      "AnimationStateMachine.createState Ub_ParachuteOpen\r\n"
      "AnimationStateMachine.createState Lb_ParachuteHitGround\r\n"
      "AnimationStateMachine.addAnimation Animations/3P/Stand_Look.baf 1 c_ASMPlayOnce\r\n"
      "AnimationStateMachine.addTransitionWhenDone Lb_Stand\r\n"
      "AnimationStateMachine.createState Ub_ParachuteHitGround\r\n"
      "AnimationStateMachine.addAnimation Animations/3P/Ub_Stand_Aim.baf 1 c_ASMPlayOnce\r\n"
      "AnimationStateMachine.addTransitionWhenDone _pose_\r\n"
      "AnimationStateMachine.createState Lb_Climb\r\n"
      "AnimationStateMachine.setFlag 16\r\n"
      "AnimationStateMachine.createState Lb_ClimbLadder1\r\n"
      "AnimationStateMachine.setFlag c_ASMIsClimbing\r\n"
      "AnimationStateMachine.setSpeed 0.3 1 0\r\n"
      "AnimationStateMachine.createState Ub_ClimbLadder1\r\n"
      "animationStateMachine.createState Lb_ClimbLadderExit\r\n"
      "AnimationStateMachine.setFlag 16\r\n"
      "AnimationStateMachine.setSpeed 0.3 1 0\r\n"
      "AnimationStateMachine.createState Lb_ClimbLadderEnd1\r\n"
      "AnimationStateMachine.setFlag 16\r\n"
      "AnimationStateMachine.createState Lb_ExplosionForward\r\n"
      "AnimationStateMachine.createState Lb_ExplosionBackward\r\n"
      "AnimationStateMachine.createState Ub_ExplosionForward\r\n"
      "AnimationStateMachine.createState Ub_ExplosionBackward\r\n"
      "\r\n"
      "rem *** Dying ***\r\n";
  // Ten stems give twenty states. They get no addTransitionWhenDone line, so nothing in this text
  // leads out of them.
  for (const char* die : {"DieChestStand", "DieBackStand", "DieSlow", "DieHead", "DieChestCrouch", "DieBackCrouch",
                          "DieLie", "DieSwim", "DieHitGround", "ParachuteDie"}) {
    // The std::string around the first literal is needed, as two plain char pointers cannot be
    // joined with +.
    s += std::string("AnimationStateMachine.createState Lb_") + die + "\r\n";
    // The prefix is UB_ here and Ub_ in the rest of the text, so a lookup of these states has to
    // ignore case.
    s += std::string("AnimationStateMachine.createState UB_") + die + "\r\n";
  }
  // Stands outside the loop because it has no Lb_ partner.
  s += "AnimationStateMachine.createState Ub_DieInVehicle\r\n"
       "\r\n"
       "rem *** Hits ***\r\n";
  // Hits make no Lb_ state, and unlike the dying states they go on to _pose_ when done.
  for (const char* hit : {"HitChestStand", "HitBackStand", "HitChestCrouch", "HitBackCrouch", "HitLie"}) {
    s += std::string("AnimationStateMachine.createState Ub_") + hit + "\r\n";
    s += std::string("AnimationStateMachine.addTransitionWhenDone _pose_\r\n");
  }
  return s;
}

}  // namespace gamemaker
