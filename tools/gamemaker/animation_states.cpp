// The demo soldier's animation machine and its files. The scripts are written as the game's are: CRLF lines,
// mixed letter case, remarks, named and numbered inputs, and states derived from one written state by copyState
// (crouching, a first-person run) and copyState2 (lying, the crouched upper body).
#include "gamemaker/animation_states.h"

#include <cmath>
#include <utility>
#include <vector>

#include "gamemaker/anim_writer.h"
#include "gamemaker/soldier_anims.h"

namespace gamemaker {
namespace {

// A position value in the precision's units (1/32767 m).
int16_t metres(float m) { return static_cast<int16_t>(std::lround(m * 32767.0f)); }

// A turn of the spine and head about x by up to `amplitude_deg` over the frames: the upper body's aim and fire.
base::Bytes sway_bytes(uint32_t frames, float amplitude_deg) {
  // Channels 0 and 3 carry the x and w parts of a unit quaternion, and channel 5 the y offset. The
  // remaining channels stay empty, which the writer stores as zero words.
  std::vector<BafBoneSpec> bones;
  // Each bone keeps its rest offset from its parent in the position channels.
  for (auto [name, up] : {std::pair{"Bip01 Spine", 0.1f}, std::pair{"Bip01 Head", 0.12f}}) {
    BafBoneSpec bone{.name_field = name};
    for (uint32_t f = 0; f < frames; ++f) {
      // A quaternion holds half the turn, hence the 0.5; the last factor turns degrees into
      // radians. Frame 8 of 16 at 10 degrees is a turn of 5, so half is 2.5 degrees, stored as
      // 1429 in channel 0 and 32736 in channel 3. Since f stops at frames - 1, the last frame
      // falls short of the amplitude: 9.375 degrees of 10.
      const float half = 0.5f * amplitude_deg * static_cast<float>(f) / static_cast<float>(frames) * 0.017453292f;
      bone.frames[0].push_back(static_cast<int16_t>(std::lround(std::sin(half) * 32767.0f)));
      // The cosine is 1 in frame 0 and gives 32767, the largest int16_t; a scale of 32768 would
      // not fit.
      bone.frames[3].push_back(static_cast<int16_t>(std::lround(std::cos(half) * 32767.0f)));
      // The offset is repeated for each frame so that the channel has as many values as the frame
      // count. pack_channel folds the repeats: 16 equal values become one constant run of two
      // words.
      bone.frames[5].push_back(metres(up));
    }
    bones.push_back(std::move(bone));
  }
  return baf_bytes(frames, DEMO_ANIM_PRECISION, bones);
}

// Seated: the thighs turned forward and the calves down again, held for one frame.
base::Bytes sit_bytes() {
  std::vector<BafBoneSpec> bones;
  // Sine and cosine of 45 degrees are the same number, so one value, 23170, serves both quaternion
  // parts of a 90 degree turn.
  const int16_t h = static_cast<int16_t>(std::lround(std::sqrt(0.5f) * 32767.0f));
  for (auto [thigh, x] : {std::pair{"Bip01 L Thigh", -0.1f}, std::pair{"Bip01 R Thigh", 0.1f}}) {
    BafBoneSpec bone{.name_field = thigh};
    // A negative x part with a positive w part turns by -90 degrees about x; the calves below use
    // +h and so turn the opposite way. The cast is needed because -h is an int, which a braced
    // list of int16_t does not accept.
    bone.frames[0] = {static_cast<int16_t>(-h)};
    bone.frames[3] = {h};
    bone.frames[4] = {metres(x)};
    bone.frames[5] = {metres(-0.05f)};
    bones.push_back(std::move(bone));
  }
  // The calves have no channel 4, as they get no sideways offset of their own; only the thighs are
  // set apart, 0.1 m to each side.
  for (const char* calf : {"Bip01 L Calf", "Bip01 R Calf"}) {
    BafBoneSpec bone{.name_field = calf};
    bone.frames[0] = {h};
    bone.frames[3] = {h};
    bone.frames[5] = {metres(-0.45f)};
    bones.push_back(std::move(bone));
  }
  // The frame count of 1 matches the single value in each filled channel. pack_channel writes a
  // lone last value as a constant run.
  return baf_bytes(1, DEMO_ANIM_PRECISION, bones);
}

}  // namespace

std::string demo_animation_states() {
  // The include names differ in letter case from the stored "animations/Lb_States.inc" and
  // "animations/Ub_States.inc", so a reader finds them only if it ignores case.
  return "rem ------------------------------------------------------------\r\n"
         "rem  Soldier animation states\r\n"
         "rem ------------------------------------------------------------\r\n"
         "include Lb_States.inc\r\n"
         "\r\n"
         "Include ub_states.INC\r\n";
}

std::string demo_lower_body_states() {
  // This script yields ten states: seven created and three copied. With the five of the upper body
  // they make the 15 in DEMO_ANIMATION_STATE_COUNT, so a state added or removed here must change
  // that number too. The copies swap one word in the state's name, turning Lb_Stand into Lb_Crouch
  // and Lb_Lie. Each copy works on the active state, so setActiveState goes back to Lb_Stand
  // before the second one; otherwise Lb_Crouch would be its source.
  return "rem *** Lower body ***\r\n"
         "AnimationStateMachine.createState Lb_Stand\r\n"
         "AnimationStateMachine.setSoundTrigger c_SSTStand\r\n"
         "AnimationStateMachine.addAnimation Animations/3P/Stand_Idle.baf 1.0 c_ASMPlayLooping\r\n"
         "AnimationStateMachine.addAnimation Animations/1P/1p_Stand_Idle.baf 1.0 1\r\n"
         "AnimationStateMachine.addTransitionOne c_PIThrottle 0.5 1 Lb_StandRun\r\n"
         "AnimationStateMachine.addTransitionOne 3 -1 -0.5 Lb_StandRun\r\n"
         "AnimationStateMachine.addTransitionOne c_PICrouch 0.5 1 Lb_Crouch\r\n"
         "AnimationStateMachine.addTransitionOne c_PILie 0.5 1 Lb_Lie\r\n"
         "AnimationStateMachine.addIdle Lb_StandLook\r\n"
         "AnimationStateMachine.addIdle Lb_StandFidget\r\n"
         "animationStateMachine.setSpeed 1 1 1\r\n"
         "\r\n"
         "AnimationStateMachine.createState Lb_StandRun\r\n"
         "AnimationStateMachine.setSoundTrigger c_SSTRun\r\n"
         "AnimationStateMachine.addAnimation Animations/3P/Run_Forward.baf 1.2 1\r\n"
         "AnimationStateMachine.addTransitionOne c_PIThrottle -0.49 0.49 Lb_Stand\r\n"
         "AnimationStateMachine.setSpeed 1 2.5 1\r\n"
         "\r\n"
         "AnimationStateMachine.createState Lb_StandLook\r\n"
         "AnimationStateMachine.addAnimation Animations/3P/Stand_Look.baf 0.5 c_ASMPlayOnce\r\n"
         "AnimationStateMachine.addTransitionWhenDone _pose_\r\n"
         "AnimationStateMachine.addTransitionOne c_PIThrottle 0.5 1 Lb_StandRun\r\n"
         "\r\n"
         "AnimationStateMachine.createState Lb_StandFidget\r\n"
         "AnimationStateMachine.addRandomTransition Lb_StandScratch\r\n"
         "AnimationStateMachine.addRandomTransition Lb_StandYawn\r\n"
         "AnimationStateMachine.addRandomTransition Lb_Stand\r\n"
         "AnimationStateMachine.createState Lb_StandScratch\r\n"
         "AnimationStateMachine.addAnimation Animations/3P/Stand_Scratch.baf 1 0\r\n"
         "AnimationStateMachine.addTransitionWhenDone Lb_Stand\r\n"
         "AnimationStateMachine.createState Lb_StandYawn\r\n"
         "AnimationStateMachine.addAnimation Animations/3P/Stand_Yawn.baf 1 0\r\n"
         "AnimationStateMachine.addTransitionWhenDone Lb_Stand\r\n"
         "\r\n"
         "rem Crouching and lying are the standing state with other files\r\n"
         "AnimationStateMachine.setActiveState Lb_Stand\r\n"
         "AnimationStateMachine.copyState Crouch Stand Crouch 0.8 Crouch 0.8\r\n"
         "AnimationStateMachine.setActiveState lb_crouch\r\n"
         "AnimationStateMachine.setFlag c_ASMIsCrouching\r\n"
         "AnimationStateMachine.addTransitionOne 29 -1 0.4 Lb_Stand\r\n"
         "AnimationStateMachine.setActiveState Lb_Stand\r\n"
         "AnimationStateMachine.copyState2 Lie Stand\r\n"
         "AnimationStateMachine.setActiveState Lb_Lie\r\n"
         "AnimationStateMachine.setFlag c_ASMIsLying\r\n"
         "AnimationStateMachine.setFlag 4\r\n"
         "AnimationStateMachine.addTransitionOne c_PICrouch 0.5 1 Lb_Crouch\r\n"
         "AnimationStateMachine.createState Lb_SitInVehicle\r\n"
         "AnimationStateMachine.addAnimation Animations/3P/Sit.baf 1 1\r\n"
         "rem The first-person run: one animation, so the copy takes the 1p file\r\n"
         "AnimationStateMachine.setActiveState Lb_StandRun\r\n"
         "AnimationStateMachine.copyState 1pRun Run 1pRun 1 1p_Run 1.1\r\n";
}

std::string demo_upper_body_states() {
  // Three states are created and two copied. Replacing Stand by Crouch makes Ub_CrouchAim and
  // Ub_CrouchFire, whose files Ub_Crouch_Aim.baf and Ub_Crouch_Fire.baf must be stored in the
  // archive under those names.
  return "rem *** Upper body ***\r\n"
         "AnimationStateMachine.createState Ub_StandAim\r\n"
         "AnimationStateMachine.addAnimation Animations/3P/Ub_Stand_Aim.baf 1 1\r\n"
         "AnimationStateMachine.addTransitionOne c_PIFire 0.5 1 Ub_StandFire\r\n"
         "AnimationStateMachine.setMorphFactor 8\r\n"
         "AnimationStateMachine.createState Ub_StandFire\r\n"
         "AnimationStateMachine.addAnimation Animations/3P/Ub_Stand_Fire.baf 2 0\r\n"
         "AnimationStateMachine.addTransitionWhenDone Ub_StandAim\r\n"
         "AnimationStateMachine.setFlag c_ASMLockFreeLook\r\n"
         "AnimationStateMachine.createState Ub_SitInVehicle\r\n"
         "AnimationStateMachine.addAnimation Animations/3P/Ub_Stand_Aim.baf 1 1\r\n"
         "AnimationStateMachine.setActiveState Ub_StandAim\r\n"
         "AnimationStateMachine.copyState2 Crouch Stand\r\n"
         "AnimationStateMachine.setActiveState Ub_StandFire\r\n"
         "AnimationStateMachine.copyState2 Crouch Stand\r\n";
}

void add_animation_states(ModLayout& base) {
  // The list is held by reference, so the files added below land in the layout itself and not in a
  // copy.
  auto& files = archive_in(base, "animations.rfa", RfaOptions{}).files;
  // The parameter named base does not get in the way of base::Bytes, because a name before :: is
  // looked up only among namespaces, types and templates.
  auto text = [](const std::string& s) { return base::Bytes(s.begin(), s.end()); };
  file_in(files, std::string(DEMO_ANIMATION_STATES)).data = text(demo_animation_states());
  file_in(files, "animations/Lb_States.inc").data = text(demo_lower_body_states());
  file_in(files, "animations/Ub_States.inc").data = text(demo_upper_body_states());
  // A copy an editor left behind; nothing reads it.
  file_in(files, "animations/AnimationStates.con.bak").data = text("AnimationStateMachine.createState Lb_Old\r\n");

  // The crouched and lying files appear in no script text; their names arise when copyState and
  // copyState2 swap the word Stand. DEMO_ANIM_MISSING must stay out of this list, since its state
  // is meant to name an absent file.
  for (const char* path : {"Animations/3P/Stand_Look.baf", "Animations/3P/Crouch_Idle.baf",
                           "Animations/1P/1p_Crouch_Idle.baf", "Animations/3P/Lie_Idle.baf",
                           "Animations/1P/1p_Stand_Idle.baf", "Animations/3P/Ub_Stand_Aim.baf",
                           "Animations/3P/Ub_Crouch_Aim.baf"}) {
    file_in(files, path).data = sway_bytes(16, 10);
  }
  for (const char* path : {"Animations/3P/Ub_Stand_Fire.baf", "Animations/3P/Ub_Crouch_Fire.baf"}) {
    // A negative amplitude turns the bones the other way, to about -16.7 degrees in the last of
    // the six frames.
    file_in(files, path).data = sway_bytes(6, -20);
  }
  // The name keeps the 3P folder because the copied run state only swaps Run for 1p_Run within
  // Animations/3P/Run_Forward.baf.
  file_in(files, "Animations/3P/1p_Run_Forward.baf").data = demo_run_bytes();
  file_in(files, std::string(DEMO_ANIM_SIT)).data = sit_bytes();
  // Cut in the middle of its channels, as a broken download leaves it.
  base::Bytes damaged = sway_bytes(16, 10);
  // Half of the 212 bytes leaves 106. The header and the bone names fill the first 36, so they
  // stay whole and the data ends inside the first bone's channels.
  damaged.resize(damaged.size() / 2);
  file_in(files, std::string(DEMO_ANIM_DAMAGED)).data = damaged;
}

}  // namespace gamemaker
