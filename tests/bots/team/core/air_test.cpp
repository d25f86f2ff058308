// Team bots fly the demo's helicopters through the server's game: a piloted helicopter stays over the combat area
// for a whole ten-minute round, and one that carries riders sets them down on the ground near its goal flag
// instead of hanging in the air or flying away with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "bots/individual/pilot/pilot.h"
#include "physics/craft_drive.h"
#include "team_game.h"

namespace {

constexpr int TEN_MINUTES = 600 * 30;
constexpr size_t BOTS = 16;

// A helicopter as the game holds it this tick.
struct Rotor {
  sim::ObjectRow row;
  sim::Vec3 position{};
  float speed_mps = 0;   // on the ground plane
  float height_m = 0;    // over the ground
  bool piloted = false;  // by a bot
};

class Watch {
 public:
  explicit Watch(sim::Sim& s) : s_(s) {}

  // The helicopters of the game, found once by what their physics makes of them.
  std::vector<Rotor> rotors() {
    std::vector<Rotor> out;
    for (uint64_t r = 0; r < s_.control_objects.size(); ++r) {
      const sim::ObjectRow row(r);
      if (!s_.control_objects.contains(row)) continue;
      const sim::ControlObject& o = s_.control_objects[row];
      if (o.removed || o.seats.empty()) continue;
      auto [it, fresh] = kinds_.try_emplace({r, o.serial});
      if (fresh) it->second = craft::vehicle_class(o, poses_) == craft::VehicleKind::Helicopter;
      if (!it->second) continue;
      const sim::Vec3 p = o.mover.body.position;
      const sim::BotView view{.sim = &s_};
      bool piloted = false;
      if (!o.occupants.empty() && o.occupants[0]) {
        for (const sim::Player& pl : s_.players) piloted |= pl.is_bot && pl.soldier == o.occupants[0];
      }
      out.push_back(Rotor{.row = row,
                          .position = p,
                          .speed_mps = std::hypot(o.mover.body.velocity.x, o.mover.body.velocity.z),
                          .height_m = p.y - pilot::view_ground(view, p.x, p.z),
                          .piloted = piloted});
    }
    return out;
  }

 private:
  sim::Sim& s_;
  std::map<std::pair<uint64_t, int64_t>, bool> kinds_;  // by row and serial: is it a helicopter
  std::vector<craft::PartPose> poses_;
};

bool inside(const sim::Sim& s, sim::Vec3 p) {
  const auto& area = s.level.world.combat_area;
  if (!area) return p.x >= 0 && p.z >= 0 && p.x <= s.level.world.world_size && p.z <= s.level.world.world_size;
  return p.x >= area->min_x && p.x <= area->min_x + area->extent_x && p.z >= area->min_z &&
         p.z <= area->min_z + area->extent_z;
}

// Every tick of a ten-minute round of sixteen team bots, each helicopter with a bot at its controls is over the
// combat area; they fly, and from more than one pad.
TEST(TeamAir, PilotedHelicoptersStayOverTheCombatAreaForTenMinutes) {
  auto game = team_test::team_game(BOTS);
  sim::Sim& s = *game;
  Watch watch(s);
  std::map<uint64_t, sim::Vec3> first_piloted_at;  // by row
  float farthest_m = 0;
  uint32_t outside_ticks = 0;
  for (int i = 0; i < TEN_MINUTES; ++i) {
    sim::tick(s);
    for (const Rotor& r : watch.rotors()) {
      if (!r.piloted) continue;
      const auto [it, fresh] = first_piloted_at.try_emplace(r.row.value, r.position);
      farthest_m = std::max(farthest_m, std::hypot(r.position.x - it->second.x, r.position.z - it->second.z));
      if (!inside(s, r.position)) {
        if (outside_ticks++ == 0) {
          ADD_FAILURE() << "the helicopter at row " << r.row.value << " is at " << r.position.x << ", "
                        << r.position.z << " at tick " << s.tick;
        }
      }
    }
  }
  EXPECT_EQ(outside_ticks, 0u);
  EXPECT_GE(first_piloted_at.size(), 2u) << "both sides' helicopters are flown";
  EXPECT_GT(farthest_m, 500.0f) << "they fly to their goals";
}

// Riders bail out of a helicopter shot below this share of its hit points.
constexpr float BAIL_OUT_HEALTH = 0.35f;

bool sound(const sim::ControlObject& o) {
  return !o.armour || o.armour->max_hit_points <= 0 ||
         o.armour->hit_points >= BAIL_OUT_HEALTH * o.armour->max_hit_points;
}

// A rider who gets out of a sound helicopter that has flown him more than 300 m gets out on the ground: the
// helicopter is down (within 3 m of the ground and slow) and within 80 m of a flag.
TEST(TeamAir, HelicoptersWithRidersLandNearTheirGoalFlag) {
  auto game = team_test::team_game(BOTS);
  sim::Sim& s = *game;
  ASSERT_TRUE(s.conquest);
  Watch watch(s);
  struct Aboard {
    sim::Vec3 boarded_at{};
  };
  std::map<std::pair<uint64_t, uint64_t>, Aboard> riders;  // by helicopter row and soldier row
  uint32_t set_down = 0;
  for (int i = 0; i < TEN_MINUTES; ++i) {
    sim::tick(s);
    for (const Rotor& r : watch.rotors()) {
      const sim::ControlObject& o = s.control_objects[r.row];
      std::vector<uint64_t> now_aboard;
      for (size_t seat = 1; seat < o.occupants.size(); ++seat) {
        if (!o.occupants[seat]) continue;
        now_aboard.push_back(o.occupants[seat]->value);
        riders.try_emplace({r.row.value, o.occupants[seat]->value}, Aboard{.boarded_at = r.position});
      }
      for (auto it = riders.begin(); it != riders.end();) {
        const auto [row, soldier] = it->first;
        if (row != r.row.value || std::find(now_aboard.begin(), now_aboard.end(), soldier) != now_aboard.end()) {
          ++it;
          continue;
        }
        bool alive = false;
        for (uint64_t p = 0; p < s.players.size(); ++p) {
          const sim::Player& pl = s.players[sim::PlayerRow(p)];
          alive |= pl.soldier && pl.soldier->value == soldier && pl.in_play;
        }
        const sim::Vec3 from = it->second.boarded_at;
        if (alive && sound(o) && std::hypot(r.position.x - from.x, r.position.z - from.z) > 300.0f) {
          float flag_m = 1e9f;
          for (const auto& cp : s.conquest->control_points) {
            flag_m = std::min(flag_m, std::hypot(r.position.x - cp.position.x, r.position.z - cp.position.z));
          }
          EXPECT_LT(r.height_m, 3.0f) << "soldier " << soldier << " at tick " << s.tick;
          EXPECT_LT(r.speed_mps, 3.0f) << "soldier " << soldier << " at tick " << s.tick;
          EXPECT_LT(flag_m, 80.0f) << "soldier " << soldier << " at tick " << s.tick;
          ++set_down;
        }
        it = riders.erase(it);
      }
    }
  }
  EXPECT_GE(set_down, 2u) << "the helicopters bring riders";
}

}  // namespace
