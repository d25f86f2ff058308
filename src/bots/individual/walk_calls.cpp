// The walking operations behind the life's own header.
#include "bots/individual/walk_calls.h"

#include "bots/individual/walk_inputs.h"
#include "bots/individual/walk_stall.h"

namespace life::walking {

// Passes the direction through unchanged: an empty d adds a zero turn and no throttle entry.
void steer(body::GroundPoint facing, std::optional<body::GroundPoint> d, std::vector<sim::ControlInput>& list) {
  steer_inputs(facing, d, list);
}

std::pair<bool, float> climb_pitch(const walker::WalkerState& walker, const sim::BotView& view) {
  // The life:: qualifier is needed, because inside this namespace the plain name finds the wrapper
  // itself first.
  const ClimbPitch c = life::climb_pitch(walker, view);
  // A plain pair lets the caller take the result without the ClimbPitch type, whose header also
  // names the input indices.
  return {c.climbing, c.look};
}

void ladder(const walker::WalkerState& walker, const sim::BotView& view, std::vector<sim::ControlInput>& list) {
  ladder_inputs(walker, view, list);
}

void link_jump(const walker::WalkerState& walker, const sim::BotView& view, const body::BodyWorld& world,
               std::vector<sim::ControlInput>& list) {
  // Qualified for the same reason: the wrapper has the same parameters, so the plain name would
  // call itself without end.
  life::link_jump(walker, view, world, list);
}

bool walk_fight_step(walker::WalkerState& walker, const sim::BotView& view, uint64_t& rng, uint64_t player,
                     std::optional<body::GroundPoint> point, bool may_walk, bool no_target,
                     std::vector<sim::ControlInput>& list, std::vector<sim::ControlInput>& out,
                     std::vector<bot_api::SoldierView>& soldiers) {
  // The walker, rng and lists go on by reference, so the stall stages change the caller's own
  // objects.
  return life::walk_fight_step(walker, view, rng, player, point, may_walk, no_target, list, out, soldiers);
}

}  // namespace life::walking
