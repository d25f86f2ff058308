// The world view the member tick hands team think: ground and water, an overhead test, whether two places share a
// walkable region, way costs and ways, over the bot's view of the game and the bodies' shared world. It borrows
// both for one member tick and owns nothing.
#pragma once

#include <optional>
#include <vector>

#include "bots/body/world.h"
#include "bots/plans/records.h"
#include "sim/bot_view.h"

namespace team {

inline constexpr float WATER_SAMPLE_M = 4.0f;       // crosses_water samples every 4 m
inline constexpr uint64_t MAX_WATER_SAMPLES = 4096; // ... and never more often than this
inline constexpr uint32_t SMALL_ISLAND = 900;       // islands of this size or less tell nothing
inline constexpr float OPEN_FLOOR_M = 0.4f;         // open_above tests down to this over the terrain

class MemberWorldView final : public bots::WorldView {
 public:
  // `islands` is the caller's list the connection test fills; it keeps its room from view to view.
  MemberWorldView(const sim::BotView& view, body::BodyWorld& world, std::vector<uint32_t>& islands)
      : view_(view), world_(world), islands_(islands) {}
  bots::Connected nav_connected(bots::Vec3 a, bots::Vec3 b, float radius) const override;
  bool crosses_water(bots::Vec3 a, bots::Vec3 b) const override;
  float ground(float x, float z) const override;
  float water_level() const override;
  bool open_above(float x, float z, float h) const override;
  std::optional<float> route_cost(bots::Vec3 a, bots::Vec3 b, float radius) const override;
  void route(bots::Vec3 a, bots::Vec3 b, float p, float q, std::vector<bots::Vec3>& way) const override;

 private:
  const sim::BotView& view_;
  body::BodyWorld& world_;
  std::vector<uint32_t>& islands_;
};

}  // namespace team
