// The off-mesh links a finished set of tiles cannot see, added in a fixed order: ladders found by the material of
// static objects' faces, drops off edges to a lower floor, jumps over gaps and low walls and narrow doorways
// (probed on four threads), and escapes out of small components nothing leads out of. Every pass only reads the
// mesh and the level; the links come out in the same order whatever the threads' timing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nav/navmesh/navmesh.h"

namespace sim {
struct CollisionMesh;
struct SolidWorld;
}  // namespace sim

namespace navmesh {

// One probe's outcome: where it starts and either its target (polygon, landing, kind) or why it was refused.
struct LinkCandidate {
  Point from{};
  bool accepted = false;
  uint32_t target = 0;
  Point landing{};
  LinkKind kind = LinkKind::Drop;
  std::string_view reason;  // one of the fixed texts when refused
};

// A face is a ladder's when its material, without its two low bits, is 192.
bool is_ladder_material(uint32_t material);
// The indices of a collision mesh's ladder faces, in face order.
std::vector<uint32_t> ladder_faces(const sim::CollisionMesh& mesh);

// Per polygon its (min x, min z, max x, max z).
using Rects = std::vector<std::array<float, 4>>;

// The passes, each on its own, over the terrain and the static obstacles (with their grid) the mesh was built
// from; the mesh must have its height grid attached.
std::vector<Link> ladder_pass(const NavMesh& mesh, const sim::SolidWorld& solid);
std::vector<LinkCandidate> drop_links(const NavMesh& mesh, const sim::SolidWorld& solid, uint32_t poly);
std::vector<Link> drop_pass(const NavMesh& mesh, const sim::SolidWorld& solid);
// Mode 0 probes for jumps and doorways; mode 1 (the escape pass) also takes plain walkable crossings.
std::vector<LinkCandidate> jump_link(const NavMesh& mesh, const sim::SolidWorld& solid, uint32_t poly, const Rects& rects,
                                     int mode);
// One step (0 … ceil(distance / 0.1 m)) of the headroom sweep from p to q: true when an upright segment beside or
// on the way is blocked between 0.3 m above the higher end and 1.4 m above p.
bool headroom_blocked(const sim::SolidWorld& solid, const Point& p, const Point& q, uint32_t step);
// Every polygon's mode-0 records, polygon i probed by thread i mod 4, filed by polygon.
std::vector<std::vector<LinkCandidate>> jump_links(const NavMesh& mesh, const sim::SolidWorld& solid, const Rects& rects);
std::vector<Link> jump_pass(const NavMesh& mesh, const sim::SolidWorld& solid, std::span<const Link> so_far);
// The strongly connected component of every polygon over its in-tile neighbours and `links` (ladders and doorways
// both ways, the other kinds one way), numbered in the order the components complete.
std::vector<uint32_t> strong_components(const NavMesh& mesh, std::span<const Link> links);
inline constexpr float SMALL_COMPONENT_M2 = 400;
std::vector<Link> escape_pass(const NavMesh& mesh, const sim::SolidWorld& solid, std::span<const Link> so_far);

// The times of the passes [s]: ladders, drops, and jumps with components and escapes.
struct LinkTimes {
  float ladders = 0;
  float drops = 0;
  float jumps = 0;
};
// Runs the four passes in order and fills `links`.
LinkTimes add_links(NavMesh& mesh, const sim::SolidWorld& solid);
// The timing line the build prints on standard error when asked to.
std::string link_times_line(const LinkTimes& times);

}  // namespace navmesh
