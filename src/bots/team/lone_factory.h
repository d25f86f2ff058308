// The lone controller factory of one side: each bot player gets a life of its own, handed the level's tuning, a
// share of the bodies' world, its player index and the run seed. The life is the bot's controller; the game drops
// it at the bot's spawn choice, so every life of the soldier starts a fresh one.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "bots/body/world.h"
#include "bots/team/level_tuning.h"
#include "sim/bot_controller.h"

namespace bots {

class LoneFactory final : public sim::ControllerFactory {
 public:
  LoneFactory(uint64_t seed, std::shared_ptr<body::BodyWorld> world, const LevelTuning& tuning)
      : seed_(seed), world_(std::move(world)), tuning_(tuning) {}
  std::unique_ptr<sim::BotController> make_controller(sim::PlayerRow player) override;

  uint64_t seed() const { return seed_; }
  const std::shared_ptr<body::BodyWorld>& world() const { return world_; }
  const LevelTuning& tuning() const { return tuning_; }

 private:
  uint64_t seed_ = 0;  // handed to every life (0 as attached)
  std::shared_ptr<body::BodyWorld> world_;
  LevelTuning tuning_;
};

std::unique_ptr<sim::ControllerFactory> new_lone_factory(std::string_view level_name, uint64_t seed,
                                                         std::shared_ptr<body::BodyWorld> world);
// The factory's call: a new life for the player.
std::unique_ptr<sim::BotController> new_lone_bot(LoneFactory& factory, sim::PlayerRow player);

// The world a lone factory holds; none for another kind of factory.
std::shared_ptr<body::BodyWorld> lone_world(const sim::ControllerFactory& factory);

}  // namespace bots
