// Views for the life's tables, as the bot phase builds them: a lone game with two bots whose slots keep the view
// of their last tick, and a bot seated by the seat code in a vehicle of the demo level. A test runs its own life
// on a copy of such a view; what it changes in the copy (height, speed) is said beside each case.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <variant>

#include "game/entry/entry.h"
#include "sim/create/object_factory.h"
#include "life_game.h"

namespace life_test {

struct ViewGame {
  std::unique_ptr<sim::Sim> sim = lone_game(2);
  sim::PlayerRow bot{0};

  ViewGame() {
    for (int i = 0; i < 300 && !ticked(); ++i) sim::tick(*sim);
    EXPECT_TRUE(ticked());
  }
  bool ticked() const { return sim->bot_slots.contains(bot) && sim->bot_slots.at(bot).view.soldier.has_value(); }
  // The view the bot phase built for the bot at its last tick.
  const sim::BotView& view() const { return sim->bot_slots.at(bot).view; }
  // Makes an object of that template by the object factory 6 m beside the bot, on the ground.
  bool make_beside(std::string_view name) {
    const sim::Vec3 p = sim->control_objects[*sim->players[bot].soldier].mover.body.position;
    const auto made = create::create_object(*sim, name, {p.x + 6, p.y, p.z}, sim::IDENTITY3);
    return made && std::holds_alternative<sim::ObjectRow>(*made);
  }
  // Seats the bot in the first object of that template by the seat code and ticks until its view shows the seat.
  bool seat_in(std::string_view name, uint64_t seat) {
    for (uint64_t r = 0; r < sim->control_objects.size(); ++r) {
      const sim::ObjectRow row(r);
      if (!sim->control_objects.contains(row) || sim->control_objects[row].template_name != name) continue;
      entry::enter_seat(*sim, *sim->players[bot].soldier, row, seat);
      for (int i = 0; i < 10 && !view().seat; ++i) sim::tick(*sim);
      return view().seat.has_value();
    }
    return false;
  }
};

// A fresh life for the game's bot, seeded at the view's time.
inline std::unique_ptr<life::Life> fresh_life(const ViewGame& g, const life::LevelTuning& tuning = {},
                                              uint64_t player = 0) {
  return life::new_life(tuning, bots::lone_world(*g.sim->factories.at(sim::Side::One)), player, 0);
}

}  // namespace life_test
