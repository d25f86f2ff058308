// What the simulation holds for its bots: one controller per ticked bot player, made by its side's factory. The
// tick hands a controller a read-only view of the game and takes back control inputs, a radio call and a spawn
// choice; bots never change the Sim themselves. The views are built by the bots' interface.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "sim/radio.h"
#include "sim/rows.h"

namespace sim {

struct BotView;    // one bot's view of one tick; its cache of player views fills on first use
struct SpawnView;  // a dead bot's view for choosing where to spawn

// One control input: a PlayerInput index and its value. Indices of 55 and above are ignored by the tick.
struct ControlInput {
  uint64_t input = 0;
  float value = 0;
};

// A radio message a bot wants to send, as a RadioEntry holds it.
struct RadioCall {
  std::optional<uint64_t> target;  // control point index of an order
  RadioMessage message;
};

enum class SpawnChoiceTag : uint8_t { NoPoint = 0, AtPoint = 1, NoChoice = 2 };

struct SpawnChoice {
  SpawnChoiceTag tag = SpawnChoiceTag::NoChoice;
  uint64_t spawn_group = 0;  // AtPoint: the chosen spawn group id
  uint64_t kit = 0;          // kit index
};

class BotController {
 public:
  virtual ~BotController() = default;
  virtual std::vector<ControlInput> tick(BotView& view) = 0;
  virtual std::optional<RadioCall> radio(BotView& view) = 0;
  virtual SpawnChoice spawn_choice(SpawnView& view) = 0;
};

// Makes the controllers of one side.
class ControllerFactory {
 public:
  virtual ~ControllerFactory() = default;
  virtual std::unique_ptr<BotController> make_controller(PlayerRow player) = 0;
};

}  // namespace sim
