// What the simulation holds for its bots: one controller per ticked bot player, made by its side's factory, and
// the view and input list the bot phase keeps for it. The tick hands a controller a read-only view of the game and
// takes back control inputs, a radio call and a spawn choice; bots never change the Sim themselves.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "sim/bot_view.h"
#include "sim/craft.h"
#include "sim/radio.h"
#include "sim/rows.h"

namespace sim {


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
  // Fills `inputs` (handed over empty, its room kept from the bot's last tick) with this tick's control inputs.
  virtual void tick(BotView& view, std::vector<ControlInput>& inputs) = 0;
  virtual std::optional<RadioCall> radio(BotView& view) = 0;
  virtual SpawnChoice spawn_choice(SpawnInput& input) = 0;
  // The flag the bot holds a slot for; 255 for none (the tick never asks).
  virtual uint8_t flag_slot() { return 255; }
};

// What the bot phase keeps for one bot from tick to tick, so that a steady tick allocates nothing: its view,
// rebuilt in place, the input list its controller fills, and the room of the view's seat.
struct BotSlot {
  BotView view;
  std::vector<ControlInput> inputs;
  std::vector<PartView> seat_parts;      // the seat's list of parts while the bot is on foot
  std::optional<RadioCall> radio;        // this tick's call, until the phase files it
  uint64_t asked_tick = 0;               // the tick the bot was last asked in ...
  bool asked = false;                    // ... and its answer is still to be written
};

// Makes the controllers of one side.
class ControllerFactory {
 public:
  virtual ~ControllerFactory() = default;
  virtual std::unique_ptr<BotController> make_controller(PlayerRow player) = 0;
};

}  // namespace sim
