// What the team bots of a demo conquest hold in their hands: a bot on foot whose kit has another gun with rounds
// neither keeps a grenade in hand nor stands with an empty gun for long. The demo's assault kits once carried a
// sub-machine gun without a kit slot, so the bots' return to the main weapon (the slot-3 key) reached nothing:
// one held a grenade for a quarter of an hour, others their empty guns.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "bots/attach/attach.h"
#include "bots/items/item_class.h"
#include "server/game.h"
#include "sim/sim.h"
#include "support/bot_demo.h"

namespace {

using weapons::ItemClass;

constexpr uint64_t TWENTY_MINUTES = 20 * 60 * 30;
// The upkeep presses the main weapon's key one second in four; a throw takes about a second and a half.
constexpr double LONGEST_S = 20.0;

bool shoots(ItemClass c) { return c != ItemClass::Gear && c != ItemClass::Grenade; }

// One bot's hold of one kind: since when, and whether it was told.
struct Hold {
  double since = 0;
  bool told = false;
};

struct Tally {
  std::map<uint64_t, Hold> grenade;  // by player row, while he holds a grenade
  std::map<uint64_t, Hold> empty;    // by player row, while he holds an empty gun
  uint64_t long_holds = 0;
  uint64_t grenade_ticks = 0;
  uint64_t empty_ticks = 0;

  void see(uint64_t player, const sim::BotView& v, bool holds, std::map<uint64_t, Hold>& holds_of,
           const char* what) {
    if (!holds) {
      holds_of.erase(player);
      return;
    }
    Hold& h = holds_of.try_emplace(player, Hold{.since = v.time}).first->second;
    if (h.told || v.time - h.since <= LONGEST_S) return;
    h.told = true;
    ++long_holds;
    std::string kit;
    for (size_t i = 0; i < v.weapons.size(); ++i) {
      const sim::AmmoSummary a = i < v.ammo.size() ? v.ammo[i] : sim::AmmoSummary{};
      kit += " " + std::string(v.weapons[i].name) + "@" + std::to_string(v.weapons[i].item_index) + "(" +
             std::to_string(a.in_magazine) + "+" + std::to_string(a.spare) + ")";
    }
    ADD_FAILURE() << "player " << player << " holds " << what << " " << *v.weapon_name << " since t=" << h.since
                  << " (now " << v.time << "); kit" << kit;
  }
};

// One conquest round of `bots` team bots, or twenty minutes of it, told to `t` tick by tick.
void play(size_t bots, Tally& t) {
  auto level = bot_demo::load("conquest");
  bot_api::set_team_bots(true);
  server::ServerGame game{.sim = server::new_game(*level, bots)};
  game.sim.start_countdown = 0;
  game.sim.round_running = true;
  for (uint64_t i = 0; i < TWENTY_MINUTES && game.sim.round_over == sim::RoundOver::Running; ++i) {
    server::advance(game);
    for (const auto& [row, slot] : game.sim.bot_slots) {
      const sim::BotView& v = slot.view;
      // The view of this tick (a dead bot's view is not refreshed), of a soldier on foot with something in hand.
      const bool on_foot = v.time > game.sim.time - 0.05 && !v.seat && v.health > 0 && v.weapon_name;
      bool grenade = false;
      bool empty = false;
      if (on_foot) {
        const ItemClass held = weapons::item_class(*v.weapon_name, ItemClass::Repeating);
        bool other_rounds = false;
        for (size_t k = 0; k < v.weapons.size() && k < v.ammo.size(); ++k) {
          if (v.weapons[k].name == *v.weapon_name) continue;
          const bool gun = shoots(weapons::item_class(v.weapons[k].name, ItemClass::Repeating));
          other_rounds = other_rounds || (gun && v.ammo[k].in_magazine + v.ammo[k].spare > 0);
        }
        grenade = other_rounds && held == ItemClass::Grenade;
        empty = other_rounds && shoots(held) && v.rounds + v.spare_rounds == 0;
      }
      t.grenade_ticks += grenade;
      t.empty_ticks += empty;
      t.see(row.value, v, grenade, t.grenade, "a grenade");
      t.see(row.value, v, empty, t.empty, "an empty gun");
    }
  }
  std::printf("%zu bots: %llu ticks with a grenade in hand, %llu with an empty gun, in %.0f s\n", bots,
              static_cast<unsigned long long>(t.grenade_ticks), static_cast<unsigned long long>(t.empty_ticks),
              game.sim.time);
}

// Sixteen team bots, as the traces that showed the fault; the games of more bots follow when nobody in that one
// took a grenade in hand (grenades are thrown seldom, and the history differs with the maths library).
TEST(HeldItems, NoTeamBotHoldsAGrenadeOrAnEmptyGunLongWhileAnotherGunOfHisKitHasRounds) {
  Tally t;
  for (size_t bots : {size_t{16}, size_t{24}, size_t{32}}) {
    SCOPED_TRACE(std::to_string(bots) + " bots");
    t.grenade.clear();
    t.empty.clear();
    play(bots, t);
    if (t.grenade_ticks > 0) break;
  }
  EXPECT_EQ(t.long_holds, 0u);
  EXPECT_GT(t.grenade_ticks, 0u) << "some bot took a grenade in hand";
}

}  // namespace
