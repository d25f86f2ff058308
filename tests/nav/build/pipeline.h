// Runs every stage of the builder over a test scene with the game's parameters, keeping each stage's record.
#pragma once

#include <optional>

#include "nav/build/navbuild.h"
#include "scenes.h"

namespace navbuild_scenes {

struct Built {
  navbuild::Heightfield hf;
  navbuild::CompactHeightfield chf;
  navbuild::ContourSet cset;
  navbuild::PolyMesh pmesh;
  navbuild::DetailMesh dmesh;
};

// The whole build, or the first stage's failure.
tl::expected<Built, navbuild::Error> build_all(const Scene& s, const Params& p);

// FNV-1a over every stage's output, in a fixed order: equal on every system when the results are.
uint64_t digest(const Built& b);

}  // namespace navbuild_scenes
