// The sonar search and the flag words of template trees.
#include "sim/create/sonar_template.h"

#include "base/unicode.h"

namespace create {

bool bool_property(const TemplateNode& node, std::string_view name) {
  const PropertyValue* value = find_property(node, name);
  // An unset property reaches std::get_if as a null pointer, which it answers with null, so it
  // falls through both tests to false, as a Vector or a List does.
  if (const auto* n = std::get_if<Number>(value)) return n->value != 0;
  if (const auto* t = std::get_if<Text>(value)) {
    return base::ascii_iequals(t->text, "true") || base::ascii_iequals(t->text, "c_true");
  }
  return false;
}

std::optional<sim::SonarTemplate> find_sonar(const TemplateNode& node, const Transform& frame) {
  for (const TemplateNode& child : node.children) {
    const Transform at = child_transform(frame, child.position, child.rotation);
    if (base::ascii_iequals(child.kind, "SonarObject")) {
      // A detectionRadius that is missing or is not a single number gives 50.
      const auto* radius = std::get_if<Number>(find_property(child, "detectionRadius"));
      return sim::SonarTemplate{.name = child.name,
                                .position = at.position,
                                .detection_radius = radius ? static_cast<float>(radius->value) : 50.0f,
                                .scan_for_enemy_sonars = bool_property(child, "scanForEnemySonars"),
                                .radar_mode = bool_property(child, "enableRadarMode")};
    }
    // The search goes below this child before looking at its next sibling, so a deep sonar under
    // an earlier child wins over a shallow one under a later child.
    if (auto found = find_sonar(child, at)) return found;
  }
  return std::nullopt;
}

}  // namespace create
