// The object factory: any template name becomes a control object (a vehicle or other controllable object), a
// placed object (a kit, bundle or simple object) or nothing, by the template's kind. The factory then gives the
// object the spawners and supply depots its template tree carries. It prints nothing and fails with nothing: a
// name that makes no object gives none and changes no table.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/sim.h"

namespace create {

// Where the factory put an object; none when it made nothing.
std::optional<sim::ObjectRef> create_object(sim::Sim& sim, std::string_view name, sim::Vec3 position,
                                            const sim::Mat3& rotation);

// A supply depot the level's scripts placed, to be built once by the depot phase.
struct DepotSite {
  std::string template_name;
  sim::Vec3 position{};
};

// The supply depots of the level's placed objects: for each placed instance with a position, the depots nested
// in its template's tree (walk order), then the instance itself when its template is a SupplyDepot.
std::vector<DepotSite> static_depot_sites(const sim::Level& level);

}  // namespace create
