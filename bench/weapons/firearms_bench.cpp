// The weapons' per-tick work for a full match: the selected weapons of 64 soldiers (hand weapons with movement
// spread) and the mounted weapons of 40 vehicles, all held on fire; reported in µs per tick. And shots made per ms
// from a twin gun with spread and tracers.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "con-game/templates.h"
#include "con-lang/lexer.h"
#include "weapons/firearms/shots.h"

namespace {

// Describes two guns as script text, turns it into templates through the lexer and the template
// registry, and times weapon states made from them. BM_WeaponsTick runs every weapon through
// fire_and_tick, the rifles with movement inputs and the twin guns without. BM_Shots leaves the
// trigger and timer steps out of its loop and only asks one twin gun for shots and projectile
// names. Weapon states live across iterations, so the times are averages over firing and waiting
// ticks.
constexpr std::string_view WEAPONS =
    "ObjectTemplate.create Projectile Bullet\n"
    "ObjectTemplate.create Projectile Tracer\n"
    "ObjectTemplate.create HandFireArms Rifle\n"
    "ObjectTemplate.setProjectileTemplate Bullet\n"
    "ObjectTemplate.setTracerTemplate Tracer CRD_UNIFORM/3/5/0\n"
    "ObjectTemplate.magSize 30\nObjectTemplate.numOfMag 6\nObjectTemplate.roundOfFire 12\n"
    "ObjectTemplate.autoReload 1\n"
    "ObjectTemplate.setTurnDev 4 0.1 0.1 0.2\nObjectTemplate.setSpeedDev 3 1 1 0.3\n"
    "ObjectTemplate.setMiscDev 5 2 0.5\nObjectTemplate.setDevMod 1 0.5 0.25\n"
    "ObjectTemplate.setFireDev 2 0.5 0.05\nObjectTemplate.setMinDev 0.1\n"
    "ObjectTemplate.create FireArms TwinGun\n"
    "ObjectTemplate.setProjectileTemplate Bullet\n"
    "ObjectTemplate.setTracerTemplate Tracer CRD_UNIFORM/3/3/0\n"
    "ObjectTemplate.addFireArmsPosition -0.1/0/1\nObjectTemplate.addFireArmsPosition 0.1/0/1\n"
    "ObjectTemplate.setAsynchronyFire 1\nObjectTemplate.magSize 200\nObjectTemplate.autoReload 1\n"
    "ObjectTemplate.setFireDev 2 0.25 0.05\nObjectTemplate.setMinDev 0.2\n";

con::TemplateRegistry registry() {
  con::TemplateRegistry reg;
  // The statements must go in as written: a line such as magSize names no template and belongs to
  // the one created before it.
  for (con::Statement& s : con::lex(WEAPONS)) {
    // "ObjectTemplate.magSize" has its dot at 14 and splits into "objecttemplate" and "magsize".
    // Every statement above has a dot; without one, npos + 1 wraps to 0 and both halves would be
    // the whole word.
    size_t dot = s.word.find('.');
    reg.handle(con::Command{.object = base::ascii_lower(s.word.substr(0, dot)),
                            .method = base::ascii_lower(s.word.substr(dot + 1)),
                            .args = std::move(s.args),
                            .word = s.word,
                            .file = "bench.con",
                            .line = s.line});
  }
  return reg;
}

std::shared_ptr<const firearms::FirearmTemplate> read(const con::TemplateRegistry& reg, std::string_view name) {
  auto t = firearms::read_template(reg, name);
  // A benchmark without its weapon would measure nothing, so a template that can't be read stops
  // the program.
  if (!t) std::abort();
  return std::make_shared<const firearms::FirearmTemplate>(std::move(*t));
}

// An identity frame and a fixed seed give every shot the same input.
const firearms::ShotInput AIM{.aim_frame = {1, 0, 0, 0, 1, 0, 0, 0, 1}, .seed = 17};

// One weapon's tick as its owner runs it: the press, the spread, the weapon's timers and the shots it asks for.
size_t fire_and_tick(firearms::WeaponState& w, const firearms::SpreadInputs* spread) {
  size_t shots = 0;
  // Pressed anew on every tick, as a held trigger. The weapon decides whether that makes a shot,
  // and only then are positions and a projectile name asked for.
  if (firearms::handle_input(w, firearms::CODE_FIRE, false).kind == firearms::WeaponEventKind::Shot) {
    shots += firearms::firing_positions(w, AIM).size();
    (void)firearms::next_projectile_name(w);
  }
  // A null spread marks a mounted weapon: it has no movement inputs, so only the deviation from
  // firing is stepped.
  if (spread) {
    firearms::deviation_step(w, *spread);
  } else {
    firearms::fire_deviation_step(w);
  }
  for (const auto& e : firearms::tick(w, 1.0f / 30)) {
    // Answers an empty magazine with a press of reload, since the loop may run for far more ticks
    // than one magazine lasts.
    if (e.kind == firearms::WeaponEventKind::Empty) (void)firearms::handle_input(w, firearms::CODE_RELOAD, false);
  }
  return shots;
}

void BM_WeaponsTick(benchmark::State& state) {
  const con::TemplateRegistry reg = registry();
  const auto rifle = read(reg, "Rifle");
  const auto twin = read(reg, "TwinGun");
  // Copies of one new state, so all the rifles start alike; the same holds for the twin guns
  // below.
  std::vector<firearms::WeaponState> soldiers(64, firearms::new_weapon(rifle));
  std::vector<firearms::WeaponState> vehicles(40, firearms::new_weapon(twin));
  const firearms::SpreadInputs moving{.yaw = 0.3f, .throttle = 1, .look_x = 0.2f, .look_y = 0.1f, .stance = 1};
  size_t shots = 0;
  for (auto _ : state) {
    for (auto& w : soldiers) shots += fire_and_tick(w, &moving);
    for (auto& w : vehicles) shots += fire_and_tick(w, nullptr);
  }
  benchmark::DoNotOptimize(shots);
}
BENCHMARK(BM_WeaponsTick)->Unit(benchmark::kMicrosecond);

void BM_Shots(benchmark::State& state) {
  const con::TemplateRegistry reg = registry();
  firearms::WeaponState w = firearms::new_weapon(read(reg, "TwinGun"));
  firearms::try_fire(w, false);  // builds up a spread, so every shot draws it
  int64_t shots = 0;
  for (auto _ : state) {
    for (const auto& shot : firearms::firing_positions(w, AIM)) benchmark::DoNotOptimize(shot);
    benchmark::DoNotOptimize(firearms::next_projectile_name(w));
    ++shots;
  }
  // kIsRate divides by the measured seconds, so dividing by 1000 first gives shots per
  // millisecond: 2,000,000 shots in 0.5 s are 2000 / 0.5 = 4000. One loop pass counts as one shot,
  // however many positions it returns.
  state.counters["shots_per_ms"] = benchmark::Counter(static_cast<double>(shots) / 1000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Shots);

}  // namespace
