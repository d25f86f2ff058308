// The shared world's start-up: one scoped worker forces the level's graph cell and cover points, so that the
// navigation mesh is loaded or built (and cached) before the server's loop starts.
#include "bots/body/world.h"

#include "nav/navmesh/tile_build.h"
#include "sim/level.h"
#include "sim/level_slots.h"

namespace body {

std::shared_ptr<BodyWorld> new_world(const sim::Level& level) {
  auto world = std::make_shared<BodyWorld>();
  navmesh::run_workers(1, [&] {
    query::world_query(world->graph, level);
    world->cover = cover::world_cover(level);
  });
  return world;
}

}  // namespace body
