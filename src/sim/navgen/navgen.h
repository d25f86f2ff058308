// The level's path-finding settings per agent kind (infantry, tank): wading depth, slope, radius, the band of
// obstacle heights that blocks, and the seed points of the reachability pass. Read from the level's
// "AIpathFinding.con" when it gives the kind's line, else the kind's defaults; the level's control points and
// spawn points inside the combat area are appended as seeds either way. Nothing is printed.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace sim {
struct Level;
}
namespace world {
struct World;
struct StaticObject;
}  // namespace world

namespace navgen {

enum class AgentKind : uint8_t { Infantry = 0, Tank = 1 };
std::string_view name(AgentKind kind);

struct NavgenSettings {
  std::vector<std::pair<double, double>> seeds;  // (x, z) [m]
  double depth = 1.5;  // ground this far under the water is still walkable [m]
  double slope = 30;   // steepest walkable ground [deg]
  double radius = 1;   // [m]
  double low = 0.4;    // obstacle surfaces lower than this over the ground do not block [m]
  double high = 2.0;   // nor do those higher than this [m]
  bool operator==(const NavgenSettings&) const = default;
};

NavgenSettings defaults(AgentKind kind);

// The script's settings of the kind with the script's seeds only; none when the script gives nothing for it.
std::optional<NavgenSettings> parse_settings(std::string_view text, AgentKind kind);

// A control point or spawn point inside the combat area (anywhere without one).
bool seed_object(const world::World& world, const world::StaticObject& object);

// The settings of one kind for the level: the script's or the defaults, then the level's seed objects.
NavgenSettings settings(const sim::Level& level, AgentKind kind);

}  // namespace navgen
