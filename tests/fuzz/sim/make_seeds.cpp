// Writes the seeds of the animation machine's fuzz target: sim_fuzz_seeds <seeds folder>/fuzz_anim_machines. Each
// seed is a states script, a zero byte and the bytes every animation file of the script reads as.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "gamemaker/animation_states.h"
#include "gamemaker/soldier_anims.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sim_fuzz_seeds <folder>\n");
    return 2;
  }
  std::filesystem::path dir(argv[1]);
  std::filesystem::create_directories(dir);
  auto put = [&](const char* name, const std::string& script, const base::Bytes& animation) {
    std::ofstream out(dir / name, std::ios::binary);
    out.write(script.data(), static_cast<std::streamsize>(script.size()));
    out.put('\0');
    out.write(reinterpret_cast<const char*>(animation.data()), static_cast<std::streamsize>(animation.size()));
  };
  put("lower_body", gamemaker::demo_lower_body_states(), gamemaker::demo_run_bytes());
  put("upper_body", gamemaker::demo_upper_body_states(), gamemaker::demo_run_bytes());
  put("cycle",
      "AnimationStateMachine.createState A\r\nAnimationStateMachine.addTransitionWhenDone B\r\n"
      "AnimationStateMachine.createState B\r\nAnimationStateMachine.addAnimation missing.baf 1 1\r\n"
      "AnimationStateMachine.addTransitionWhenDone A\r\nAnimationStateMachine.addTransitionItem\r\n"
      "AnimationStateMachine.createState BMP40\r\nAnimationStateMachine.addRandomTransition A\r\n",
      gamemaker::demo_skeleton_bytes());
  return 0;
}
