// The team bots' factory until the side's shared team lands: each member runs the move step with a step context
// it derives from its views alone. On each side the bots pair up in player order (the first of a pair leads, the
// second follows it), every member goes for the nearest flag its side does not hold, and the medics and engineers
// are the mates on foot whose kits are a medic's or an engineer's; everything else the context carries is empty.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "bots/api/views.h"
#include "bots/body/world.h"
#include "bots/individual/moves/step_context.h"
#include "sim/bot_controller.h"
#include "sim/bot_view.h"

namespace bots {

// Team bots: the level's tuning and the side's parameters are taken once per side.
std::unique_ptr<sim::ControllerFactory> new_team_factory(std::string_view level, uint64_t seed,
                                                         std::shared_ptr<body::BodyWorld> world);

// The shared world of a factory made here; none for another kind of factory.
std::shared_ptr<body::BodyWorld> team_world(const sim::ControllerFactory& factory);

// The role of a member among its side's bots in player order: even places lead, odd ones follow the bot before.
Role paired_role(const sim::Sim& sim, sim::PlayerRow player);

// What a member keeps for deriving its context: the flags' list and the role byte of each kit index its side has
// shown (255 unknown), so that a kit's weapons are read once.
struct ContextLists {
  std::vector<bot_api::FlagView> flags;
  std::vector<sim::Vec3> positions;  // the flags' positions
  std::vector<uint64_t> open;        // the flags the side does not hold
  std::array<uint8_t, 32> kit_roles = [] {
    std::array<uint8_t, 32> roles{};
    roles.fill(255);
    return roles;
  }();
};

// The orders and context a member derives from its view this tick.
void derive_context(const sim::BotView& view, moves::StepContext& context, ContextLists& lists);

}  // namespace bots
