// A vehicle's sonar or radar: the first SonarObject of its template tree, depth first, nested seats included.
// Reading never fails: a tree without one has no sonar, and a value that does not read takes its default.
#pragma once

#include <optional>
#include <string_view>

#include "sim/control_object.h"
#include "sim/create/property_value.h"
#include "sim/create/tree_transform.h"

namespace create {

// The first SonarObject below `node` (not the node itself), placed in the frame `frame` gives the node.
std::optional<sim::SonarTemplate> find_sonar(const TemplateNode& node, const Transform& frame);

// A flag property: a Number other than 0, or the Text "true" or "c_true" in any letter case; false otherwise.
bool bool_property(const TemplateNode& node, std::string_view name);

}  // namespace create
