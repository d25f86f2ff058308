// Runs arbitrary bytes as an object script and reads every template it makes as a firearm; each firearm becomes a
// weapon state that is pressed, ticked, reloaded, refilled and fired from. None may crash or hang, a weapon never
// holds more magazines than the cap, and its spread stays finite.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>

#include "fuzz/sim/one_script.h"
#include "sim/firearms/firearm_template.h"
#include "weapons/firearms/shots.h"

namespace {

constexpr std::string_view PATH = "objects/fuzz/weapons.con";

[[noreturn]] void fail(const char* what) { sim_fuzz::fail("fuzz_firearms", what); }

void check(const firearms::WeaponState& w) {
  if (w.magazines.size() > static_cast<size_t>(firearms::MAX_MAGAZINES)) fail("more magazines than the cap");
  if (!std::isfinite(w.deviation) && std::isfinite(w.tmpl->min_dev)) fail("spread not finite");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > sim_fuzz::MAX_SCRIPT_BYTES) return 0;
  const con::TemplateRegistry registry = sim_fuzz::run_script(PATH, data, size);
  for (const auto& [key, tmpl] : registry.templates) {
    if (key.ns != "objecttemplate") continue;
    auto t = firearms::read_template(registry, tmpl.name);
    if (!t) continue;
    if (t->mag_count > firearms::MAX_MAGAZINES) fail("magazine count above the cap");
    firearms::WeaponState w = firearms::new_weapon(std::make_shared<const firearms::FirearmTemplate>(std::move(*t)));
    check(w);
    const firearms::ShotInput in{.aim_frame = {1, 0, 0, 0, 1, 0, 0, 0, 1}, .seed = static_cast<uint32_t>(size)};
    for (int i = 0; i < 40; ++i) {
      const uint32_t code = 6 + static_cast<uint32_t>(i % 4);
      if (firearms::handle_input(w, code, i % 3 == 0).kind == firearms::WeaponEventKind::Shot) {
        for (const auto& shot : firearms::firing_positions(w, in)) (void)shot;
        (void)firearms::next_projectile_name(w);
      }
      for (const auto& e : firearms::tick(w, 1.0f / 30)) {
        if (e.kind == firearms::WeaponEventKind::Shot) (void)firearms::firing_positions(w, in);
      }
      firearms::deviation_step(w, {.yaw = 1, .throttle = 1, .look_x = 0.5f, .stance = static_cast<uint64_t>(i % 4),
                                   .jumping = i % 2 == 0});
      if (i == 20) firearms::select(w);
      if (i == 30) (void)firearms::refill(w, 0xffffffffu);
      check(w);
    }
  }
  return 0;
}
