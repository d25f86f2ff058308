// The lone factory and its call.
#include "bots/team/lone_factory.h"

#include "bots/individual/life.h"

namespace bots {

// Forwards to the free function, so both ways of asking for a bot build the same life.
std::unique_ptr<sim::BotController> LoneFactory::make_controller(sim::PlayerRow player) {
  return new_lone_bot(*this, player);
}

std::unique_ptr<sim::ControllerFactory> new_lone_factory(std::string_view level_name, uint64_t seed,
                                                         std::shared_ptr<body::BodyWorld> world) {
  // The level's row is looked up once here, so every life from this factory gets the same tuning.
  return std::make_unique<LoneFactory>(seed, std::move(world), level_tuning(level_name));
}

std::unique_ptr<sim::BotController> new_lone_bot(LoneFactory& factory, sim::PlayerRow player) {
  return life::new_life(factory.tuning(), factory.world(), player.value, factory.seed());
}

std::shared_ptr<body::BodyWorld> lone_world(const sim::ControllerFactory& factory) {
  // The pointer form of the cast gives null for another factory type instead of throwing.
  const auto* lone = dynamic_cast<const LoneFactory*>(&factory);
  return lone ? lone->world() : nullptr;
}

}  // namespace bots
