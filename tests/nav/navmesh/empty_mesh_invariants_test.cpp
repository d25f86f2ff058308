// A mesh of no tiles and no polygons keeps its invariants only without seams and links: any index they hold
// points past the empty polygon list, and the query world's build would index with it.
#include <gtest/gtest.h>

#include "nav/navmesh/navmesh.h"

namespace navmesh {
namespace {

TEST(NavmeshInvariants, AnEmptyMeshWithASeamOrALinkIsRefused) {
  EXPECT_TRUE(check_invariants(NavMesh{}));
  NavMesh with_link;
  with_link.links.push_back(Link{.a = 5, .b = 6});
  EXPECT_FALSE(check_invariants(with_link));
  NavMesh with_seam;
  with_seam.seams.push_back(Seam{.a = 0, .edge = 0, .b = 0});
  EXPECT_FALSE(check_invariants(with_seam));
}

}  // namespace
}  // namespace navmesh
