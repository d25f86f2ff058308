// The bots' shared world of bodies: one per game, shared by both sides' factories and every bot they make. It holds
// the level's three path graphs behind one-time cells, one way workspace per kind of search, the route fields,
// the walkers' escape hints, the sides' mines of the running round and the side tolls. Each field has its own
// mutex and no code holds two of them at once; the graph cells are forced on worker threads before the game starts.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "bots/api/memory.h"
#include "bots/body/field_scratch.h"
#include "bots/body/mesh_graph.h"
#include "bots/body/way_workspace.h"
#include "sim/bot_view.h"

namespace sim {
struct Level;
}

namespace body {

// A stuck point where a walker had to choose an escape heading, and the point from which it then found a way.
struct EscapeHint {
  GroundPoint stuck{};   // [m]
  GroundPoint escape{};  // [m]
};

// A distance field flooded for a destination, keyed by its 2 m cell and its rounded radius.
struct RouteField {
  int32_t cell_x = 0, cell_z = 0;  // floor(x / 2), floor(z / 2), saturated; NaN gives 0
  uint32_t radius = 0;             // the radius rounded half away from zero, saturated; negative and NaN give 0
  std::shared_ptr<const DistanceField> field;
};

// One side's mines of the round that began at `round_started_at` [simulation s].
struct MineList {
  double round_started_at = 0;
  std::vector<GroundPoint> points;  // [m], in the order they were laid
};

inline constexpr size_t MAX_ESCAPE_HINTS = 64;
inline constexpr float ESCAPE_HINT_SPACING_M = 2.0f;  // a new stuck point this near an older one is not kept
// Route fields kept; a new destination beyond them drops the oldest. Destinations move with the bots that chase
// them, so a cache that only grew would hold every place a bot was ever asked to reach.
inline constexpr size_t MAX_ROUTE_FIELDS = 64;
inline constexpr float ROUTE_CELL_M = 2.0f;

using GraphCell = query::GraphCell;  // an owned path graph, or none when the level lacks its data

struct BodyWorld {
  std::mutex hints_mutex;
  std::vector<EscapeHint> hints;  // at most MAX_ESCAPE_HINTS
  std::mutex routes_mutex;
  std::vector<RouteField> routes;  // oldest first, at most MAX_ROUTE_FIELDS
  // The fields' storage, made by the first route question with room for the mesh graph: MAX_ROUTE_FIELDS fields,
  // each field of `routes` one of them. A new destination is flooded into one that nobody else holds.
  std::vector<std::shared_ptr<DistanceField>> route_room;
  FieldScratch route_scratch;  // the floods' working lists
  std::mutex walk_mutex;
  WayWorkspace walk;   // soldiers on foot, over the navigation-mesh graph
  std::mutex drive_mutex;
  WayWorkspace drive;  // ground vehicles and the sapper, over the tank grid (else the mesh graph)
  std::mutex swim_mutex;
  WayWorkspace swim;   // ground vehicles over the swim grid
  GraphCell graph;     // the navigation-mesh graph (query::world_query)
  GraphCell tank;      // the tank grid (paths::tank_graph)
  GraphCell swim_grid;  // the tank grid with water (paths::swim_graph), built only with gridswim
  std::mutex mines_mutex;
  std::array<MineList, 2> mines;     // sides 1 (and below) and 2 (and above)
  sim::OnceSlot<float> toll_scale;   // set once by the team factory; never set: no tolls
  memory::MemoryCell memory;         // the side tolls, built with the toll scale
};

// A new world for `level` (which outlives it), warmed up before it is returned.
std::shared_ptr<BodyWorld> new_world(const sim::Level& level);
// Forces the graph cells on scoped worker threads and returns when all have finished: the mesh graph (and then
// the level's cover points), the tank grid, and the swim grid only when `gridswim`.
void warm_up(const BodyWorld& world, const sim::Level& level, bool gridswim);

// The three graph cells, forced from a bot's view; none when the level lacks the graph.
const PathGraph* nav_graph(const BodyWorld& world, const sim::BotView& view);
const PathGraph* tank_grid(const BodyWorld& world, const sim::BotView& view);
const PathGraph* swim_grid(const BodyWorld& world, const sim::BotView& view);

// The derived values of every way search: the view's tick (time / tick length, rounded, saturated) and key (the
// bot's player row).
uint64_t view_tick(const sim::BotView& view);
uint64_t view_key(const sim::BotView& view);

// The keys of the route-field cache.
int32_t route_cell(float v);
uint32_t radius_key(float radius);

// The way searches, each locking its slot for the call. Way: `way` holds the way points after the start; Pending:
// ask again in a later tick with the same goal; NoWay (also without the graph, nothing locked): `way` is empty.
// On foot from the bot's position (its height less 1 m), over the mesh graph, with its side's tolls.
WayResult walk_way(BodyWorld& world, const sim::BotView& view, GroundPoint goal, const AreaFilter& filter,
                   std::span<const GroundPoint> avoid, bool keep_goal, std::vector<WorldPoint>& way);
// A ground vehicle from `start`, over the tank grid (else the mesh graph), with the drive slot.
WayResult drive_way(BodyWorld& world, const sim::BotView& view, GroundPoint start, GroundPoint goal,
                    std::span<const GroundPoint> avoid, const AreaFilter& filter, std::vector<GroundPoint>& way);
// A ground vehicle from a point with its height: over the swim grid with the swim slot when asked to swim, the
// gridswim switch is on and the level has a swim grid; else as drive_way without a filter or detour.
WayResult drive_way_from(BodyWorld& world, const sim::BotView& view, bool swim, WorldPoint start, GroundPoint goal,
                         std::span<const GroundPoint> avoid, bool keep_goal, std::vector<GroundPoint>& way);
// An enemy vehicle's likely way as the sapper predicts it: the drive slot's graph, no filter, no detour.
WayResult sapper_way(BodyWorld& world, const sim::BotView& view, GroundPoint start, GroundPoint goal,
                     std::span<const GroundPoint> avoid, bool keep_goal, std::vector<GroundPoint>& way);

void add_escape_hint(BodyWorld& world, GroundPoint stuck, GroundPoint escape);
// The hint whose stuck point lies nearest to the point, strictly within the radius; the earlier one on a tie.
std::optional<EscapeHint> nearest_escape_hint(BodyWorld& world, GroundPoint point, float radius);

// The side's mine list of the view's round: a list laid in an earlier round is emptied first. Side 1 and below
// share the first list, side 2 and above the second. side_mines copies the list into `out`.
void add_side_mine(BodyWorld& world, const sim::BotView& view, uint32_t side, GroundPoint point);
void side_mines(BodyWorld& world, const sim::BotView& view, uint32_t side, std::vector<GroundPoint>& out);

// The mesh graph's distance field for the destination's cell and radius key, flooded by the first request for
// them; none without a mesh graph.
std::shared_ptr<const DistanceField> route_field(BodyWorld& world, const sim::BotView& view, GroundPoint destination,
                                                 float radius);
// The way length [m] from `from` to the destination over its route field; none without a graph or a way.
std::optional<float> route_cost(BodyWorld& world, const sim::BotView& view, GroundPoint from, GroundPoint to,
                                float radius);
// The point down the route field where the way length falls to `stop` [m]; the mesh graph answers none.
std::optional<GroundPoint> route(BodyWorld& world, const sim::BotView& view, GroundPoint from, GroundPoint to,
                                 float radius, float stop);

}  // namespace body
