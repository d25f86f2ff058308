// The working lists of a distance-field flood, kept by a caller that floods often (the shared world's route
// fields, under their mutex). Each graph uses only its own part; once a part has met the graph's size, a flood of
// the mesh graph in it allocates nothing.
#pragma once

#include "nav/query/query.h"

namespace body {

struct FieldScratch {
  query::FloodScratch nav;  // the mesh graph's flood; the grid floods in lists of its own
};

}  // namespace body
