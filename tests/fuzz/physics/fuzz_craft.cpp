// Runs arbitrary bytes as an object script and builds a craft from the template tree of every object template it
// makes, then steps it for a few ticks with its engines running and every input held: none may crash or hang, and
// the running values of the engines and wings and the body's motion stay finite.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "fuzz/sim/one_script.h"
#include "physics/craft_step.h"
#include "physics/physics.h"
#include "sim/create/object_template.h"

namespace {

constexpr std::string_view PATH = "objects/fuzz/objects.con";
constexpr int TICKS = 8;
constexpr size_t MAX_PARTS = 4096;  // a tree the interpreter's budget allows stays far below this

[[noreturn]] void fail(const char* what) { sim_fuzz::fail("fuzz_craft", what); }

bool finite(sim::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void check(const sim::Craft& craft, const sim::BodyState& body) {
  for (const sim::CraftPart& part : craft.parts) {
    if (part.parent && *part.parent >= craft.parts.size()) fail("a parent past the part list");
    if (part.group > craft.group_inputs.size()) fail("an input group without its vector");
    if (!part.bundle && part.kind != sim::CraftPartKind::Firearms) fail("a part without its bundle");
    if (const sim::EnginePart* e = sim::engine_of(part)) {
      const sim::EngineState& s = e->state;
      if (!std::isfinite(s.output) || !std::isfinite(s.load) || !std::isfinite(s.rpm_share) ||
          !std::isfinite(s.heat)) {
        fail("an engine value is not finite");
      }
      if (e->number_of_gears < 1 || e->number_of_gears > 5) fail("gears outside 1 to 5");
    }
    if (const auto* w = std::get_if<sim::WingPart>(&part.data); w && !std::isfinite(w->regulator_pitch)) {
      fail("a regulator pitch is not finite");
    }
  }
  if (!finite(body.position) || !finite(body.velocity) || !finite(body.spin)) fail("the body's motion is not finite");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > sim_fuzz::MAX_SCRIPT_BYTES) return 0;
  const con::TemplateRegistry registry = sim_fuzz::run_script(PATH, data, size);
  for (const auto& [key, tmpl] : registry.templates) {
    if (key.ns != "objecttemplate") continue;
    auto tree = create::read_object_template(registry, tmpl.name);
    if (!tree) fail("an existing template gives no tree");
    sim::Craft craft = craft::build_parts(*tree);
    if (craft.parts.size() > MAX_PARTS) continue;
    craft.in_water = true;
    craft.inputs.fill(1.0f);
    for (sim::InputVector& v : craft.group_inputs) v.fill(-1.0f);
    for (sim::CraftPart& part : craft.parts) {
      if (sim::EnginePart* e = sim::engine_of(part)) e->state.running = true;
    }
    sim::BodyState body;
    body.rest_counter = sim::REST_COUNTER_AWAKE;
    body.gravity_scale = 1.0f;
    body.position = {0, 1, 0};
    for (int tick = 0; tick < TICKS; ++tick) {
      craft::prepare(craft, body, 1.0f / 30, {});
      craft::forces(craft, body, {});
      physics::settle(body, 1.0f / 30);
      check(craft, body);
    }
  }
  return 0;
}
