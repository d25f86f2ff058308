// Runs arbitrary bytes as an object script and hands every template it makes to the object template readers:
// seats, sonar, armour, radius, the collision LOD search, placements and the material table. None may crash,
// hang or fail; the radius is never negative and every seat gets one occupant slot.
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "one_script.h"
#include "sim/create/armor_template.h"
#include "sim/create/kit_parts.h"
#include "sim/create/object_template.h"
#include "sim/create/part_words.h"
#include "sim/create/placement.h"
#include "sim/create/seat_templates.h"
#include "sim/create/sonar_template.h"
#include "sim/create/template_radius.h"
#include "sim/material_table.h"

namespace {

constexpr std::string_view PATH = "objects/fuzz/objects.con";

[[noreturn]] void fail(const char* what) { sim_fuzz::fail("fuzz_template_readers", what); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > sim_fuzz::MAX_SCRIPT_BYTES) return 0;
  const con::TemplateRegistry registry = sim_fuzz::run_script(PATH, data, size);

  // Every geometry has a unit box, so that radii grow through the whole tree.
  const create::GeometryBoxes boxes = [](std::string_view) -> std::optional<sim::MeshBox> {
    return sim::MeshBox{-1, -1, -1, 1, 1, 1};
  };
  for (const auto& [key, tmpl] : registry.templates) {
    if (key.ns != "objecttemplate") continue;
    (void)create::read_armor_template(tmpl);
    (void)create::is_part_kind(tmpl);
    (void)create::find_dist_compare_lod(registry, tmpl, 0);
    float r = create::template_radius(registry, boxes, tmpl.name, 0, false);
    if (r < 0) fail("negative radius");
    for (const con::Property& p : tmpl.properties) {
      for (const std::string& word : p.values) (void)create::grip_flags(word);
    }
    auto tree = create::read_object_template(registry, tmpl.name);
    if (!tree) fail("an existing template gives no tree");
    auto seats = create::init_vehicle_seats(create::vehicle_seats(*tree));
    if (seats.occupants.size() != seats.seats.size()) fail("occupant slots do not match the seats");
    (void)create::find_sonar(*tree, {});
    for (const sim::KitItem& item : create::read_active_kit_parts(registry, tmpl.name)) {
      if (item.part->trigger > sim::INPUT_NONE || item.part->activater > sim::INPUT_NONE) fail("an input past PINone");
    }
  }
  for (const con::ScriptObject& object : registry.objects) (void)create::object_placement(object);
  (void)material::read_table(registry.settings);
  return 0;
}
