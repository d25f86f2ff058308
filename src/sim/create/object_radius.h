// The bounding radius of an object around its origin, cached in the Level by template name: the one template
// radius reader's answer at depth 0.
#pragma once

#include "sim/create/template_radius.h"
