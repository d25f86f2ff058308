// Reading an ArmorTemplate from the registry's Template: each property's last setting, its first word trimmed.
// The three after-death values obey the sinking rule: after a speedSinkIntoLandAfterDeath setting only the
// settings written after it count, so a mod that adds sinking to a vehicle resets the older wreck timings.
#include "sim/create/armor_template.h"

#include <string>

#include "base/numbers.h"
#include "base/white_space.h"

namespace create {

namespace {

using sim::ArmorTemplate;

// The first word of the last setting of `name`, trimmed; none when there is no setting or it has no word.
std::optional<std::string_view> first_word(const con::Template& tmpl, std::string_view name) {
  auto values = tmpl.get(name);
  if (!values || values->empty()) return std::nullopt;
  return base::trim_white_space(values->front());
}

float f32_or(std::optional<std::string_view> word, float fallback) {
  if (!word) return fallback;
  return base::parse_f32(*word).value_or(fallback);
}

// Present and not exactly "0" (an empty word counts as true).
bool flag_word(std::optional<std::string_view> word) { return word && *word != "0"; }

// Index of the last setting stored exactly as `name` or as "set" followed by it.
std::optional<size_t> last_setting(const con::Template& tmpl, std::string_view name) {
  const std::string with_set = "set" + std::string(name);
  for (size_t i = tmpl.properties.size(); i-- > 0;) {
    const std::string& stored = tmpl.properties[i].name;
    if (stored == name || stored == with_set) return i;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> after_death_value(std::optional<std::string_view> word, std::string_view property,
                                                  const con::Template& tmpl, std::optional<size_t> sinking) {
  if (!sinking) return word;
  std::optional<size_t> own = last_setting(tmpl, property);
  if (!own || *own < *sinking) return std::nullopt;
  return word;
}

std::optional<ArmorTemplate> read_armor_template(const con::Template& tmpl) {
  std::optional<std::string_view> has = first_word(tmpl, "hasarmor");
  if (!has || *has == "0") return std::nullopt;

  const std::optional<size_t> sinking = last_setting(tmpl, "speedsinkintolandafterdeath");
  auto word = [&](std::string_view name) { return first_word(tmpl, name); };
  auto after_death = [&](std::string_view name) { return after_death_value(word(name), name, tmpl, sinking); };
  const ArmorTemplate d{};

  ArmorTemplate a;
  if (auto w = word("material")) a.material = base::parse_int<int64_t>(*w).value_or(d.material);
  a.hitpoints = f32_or(word("hitpoints"), d.hitpoints);
  a.maxhitpoints = f32_or(word("maxhitpoints"), d.maxhitpoints);
  a.damagemod = f32_or(word("damagemod"), d.damagemod);
  a.speedmod = f32_or(word("speedmod"), d.speedmod);
  a.anglemod = f32_or(word("anglemod"), d.anglemod);
  a.criticaldamage = f32_or(word("criticaldamage"), d.criticaldamage);
  a.hplostwhilecriticaldamage = f32_or(word("hplostwhilecriticaldamage"), d.hplostwhilecriticaldamage);
  a.hplostwhileupsidedown = f32_or(word("hplostwhileupsidedown"), d.hplostwhileupsidedown);
  a.explosionradius = f32_or(word("explosionradius"), d.explosionradius);
  a.explosiondamage = f32_or(word("explosiondamage"), d.explosiondamage);
  if (auto w = word("explosionmaterial")) {
    a.explosionmaterial = base::parse_int<uint32_t>(*w).value_or(d.explosionmaterial);
  }
  a.explosionforce = f32_or(word("explosionforce"), d.explosionforce);
  a.explosionforcemod = f32_or(word("explosionforcemod"), d.explosionforcemod);
  a.explosionforcemax = f32_or(word("explosionforcemax"), d.explosionforcemax);
  a.timetoliveafterdeath = f32_or(after_death("timetoliveafterdeath"), d.timetoliveafterdeath);
  a.timetostartfadeafterdeath = f32_or(after_death("timetostartfadeafterdeath"), d.timetostartfadeafterdeath);
  a.waterdamagedelay = f32_or(word("waterdamagedelay"), d.waterdamagedelay);
  a.hplostwhiledamagefromwater = f32_or(word("hplostwhiledamagefromwater"), d.hplostwhiledamagefromwater);
  a.deepwaterdamagedelay = f32_or(word("deepwaterdamagedelay"), d.deepwaterdamagedelay);
  a.hplostwhiledamagefromdeepwater = f32_or(word("hplostwhiledamagefromdeepwater"), d.hplostwhiledamagefromdeepwater);
  a.deepwaterlevel = f32_or(word("deepwaterlevel"), d.deepwaterlevel);
  if (auto w = after_death("fadeattimetoliveafterdeath")) a.fadeattimetoliveafterdeath = *w != "0";
  a.damagefromwater = flag_word(word("damagefromwater"));
  a.damagefromdeepwater = flag_word(word("damagefromdeepwater"));
  a.resetwhenremoved = flag_word(word("resetwhenremoved"));
  a.stayasdestroyed = flag_word(word("stayasdestroyed"));
  return a;
}

}  // namespace create
