// Animation machines for the animation tests: a small file system of one-bone animation files and the machine
// read from script lines through the registry, as the level's scripts fill it.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "base/unicode.h"
#include "gamemaker/anim_writer.h"
#include "sim/anim/machine.h"
#include "support/script_registry.h"

namespace sim::testing {

// A small file system of animation files: every listed path holds a one-bone animation of `frames` frames.
struct Files {
  std::map<std::string, base::Bytes> by_lower;
  mutable int reads = 0;

  void animation(std::string path, uint32_t frames = 4) {
    gamemaker::BafBoneSpec bone{.name_field = "Bip01 Spine"};
    bone.frames[3].assign(frames, 32767);
    std::vector<gamemaker::BafBoneSpec> bones{bone};
    by_lower[base::ascii_lower(path)] = gamemaker::baf_bytes(frames, 15, bones);
  }
  anim::AnimationReader reader() const {
    return [this](std::string_view path) -> base::IoResult<base::Bytes> {
      ++reads;
      auto it = by_lower.find(base::ascii_lower(path));
      if (it == by_lower.end()) return base::io_error(base::IoKind::NotFound, std::string(path));
      return it->second;
    };
  }
};

inline anim::AnimationStateMachine read(std::string_view script, const Files& files = {}) {
  const con::TemplateRegistry reg = sim::testing::registry_from(script);
  return anim::read_machines(reg.settings, files.reader());
}

}  // namespace sim::testing
