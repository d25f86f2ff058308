// The armour reader: one pass over the table of properties, each read from the first word of its last setting.
#include "sim/create/armor_reader.h"

#include <algorithm>

#include "base/numbers.h"
#include "base/white_space.h"

namespace create {
namespace {

// Position of the last setting stored as `name` or "set" + `name`, scanning from the end.
std::optional<size_t> last_setting(const con::Template& tmpl, std::string_view name) {
  for (size_t i = tmpl.properties.size(); i-- > 0;) {
    const std::string& stored = tmpl.properties[i].name;
    if (stored == name || (stored.size() == name.size() + 3 && stored.starts_with("set") && stored.ends_with(name))) {
      return i;
    }
  }
  return std::nullopt;
}

std::optional<std::string_view> first_word(const con::Template& tmpl, std::optional<size_t> at) {
  if (!at || tmpl.properties[*at].values.empty()) return std::nullopt;
  return base::trim_white_space(tmpl.properties[*at].values.front());
}

float f32_or(std::optional<std::string_view> word, float fallback) {
  if (!word) return fallback;
  return base::parse_f32(*word).value_or(fallback);
}

// False when missing or without a word; otherwise true unless the word is exactly "0".
bool flag(const con::Template& tmpl, std::string_view name) {
  auto word = first_word(tmpl, last_setting(tmpl, name));
  return word && *word != "0";
}

}  // namespace

std::optional<sim::ArmorTemplate> read_armor_template(const con::Template& tmpl) {
  auto has = tmpl.get("hasarmor");
  if (!has || has->empty()) return std::nullopt;
  if (base::trim_white_space(has->front()) == "0") return std::nullopt;

  // The last sinking setting decides which after-death settings count.
  std::optional<size_t> sinking = last_setting(tmpl, "speedsinkintolandafterdeath");
  auto after_death = [&](std::string_view name) -> std::optional<std::string_view> {
    auto at = last_setting(tmpl, name);
    if (sinking && (!at || *at < *sinking)) return std::nullopt;
    return first_word(tmpl, at);
  };
  auto word = [&](std::string_view name) { return first_word(tmpl, last_setting(tmpl, name)); };

  sim::ArmorTemplate a;
  if (auto w = word("material")) a.material = base::parse_int<int64_t>(*w).value_or(-1);
  a.hitpoints = f32_or(word("hitpoints"), a.hitpoints);
  a.maxhitpoints = f32_or(word("maxhitpoints"), a.maxhitpoints);
  a.damagemod = f32_or(word("damagemod"), a.damagemod);
  a.speedmod = f32_or(word("speedmod"), a.speedmod);
  a.anglemod = f32_or(word("anglemod"), a.anglemod);
  a.criticaldamage = f32_or(word("criticaldamage"), a.criticaldamage);
  a.hplostwhilecriticaldamage = f32_or(word("hplostwhilecriticaldamage"), a.hplostwhilecriticaldamage);
  a.hplostwhileupsidedown = f32_or(word("hplostwhileupsidedown"), a.hplostwhileupsidedown);
  a.explosionradius = f32_or(word("explosionradius"), a.explosionradius);
  a.explosiondamage = f32_or(word("explosiondamage"), a.explosiondamage);
  if (auto w = word("explosionmaterial")) a.explosionmaterial = base::parse_int<uint32_t>(*w).value_or(204);
  a.explosionforce = f32_or(word("explosionforce"), a.explosionforce);
  a.explosionforcemod = f32_or(word("explosionforcemod"), a.explosionforcemod);
  a.explosionforcemax = f32_or(word("explosionforcemax"), a.explosionforcemax);
  a.timetoliveafterdeath = f32_or(after_death("timetoliveafterdeath"), a.timetoliveafterdeath);
  a.timetostartfadeafterdeath = f32_or(after_death("timetostartfadeafterdeath"), a.timetostartfadeafterdeath);
  a.waterdamagedelay = f32_or(word("waterdamagedelay"), a.waterdamagedelay);
  a.hplostwhiledamagefromwater = f32_or(word("hplostwhiledamagefromwater"), a.hplostwhiledamagefromwater);
  a.deepwaterdamagedelay = f32_or(word("deepwaterdamagedelay"), a.deepwaterdamagedelay);
  a.hplostwhiledamagefromdeepwater = f32_or(word("hplostwhiledamagefromdeepwater"), a.hplostwhiledamagefromdeepwater);
  a.deepwaterlevel = f32_or(word("deepwaterlevel"), a.deepwaterlevel);
  {
    auto at = last_setting(tmpl, "fadeattimetoliveafterdeath");
    bool counts = at && !(sinking && *at < *sinking);
    auto w = counts ? first_word(tmpl, at) : std::nullopt;
    a.fadeattimetoliveafterdeath = !w || *w != "0";
  }
  a.damagefromwater = flag(tmpl, "damagefromwater");
  a.damagefromdeepwater = flag(tmpl, "damagefromdeepwater");
  a.resetwhenremoved = flag(tmpl, "resetwhenremoved");
  a.stayasdestroyed = flag(tmpl, "stayasdestroyed");
  return a;
}

float start_hit_points(const sim::ArmorTemplate& armor) { return armor.hitpoints <= 0.001f ? 0.0f : armor.hitpoints; }

float start_max_hit_points(const sim::ArmorTemplate& armor) { return std::max(armor.hitpoints, armor.maxhitpoints); }

sim::Armour new_armour(const sim::ArmorTemplate& armor) {
  return sim::Armour{.values = armor,
                     .hit_points = start_hit_points(armor),
                     .max_hit_points = start_max_hit_points(armor),
                     .last_contact_value = -1.0f,
                     .time_to_live_after_death = armor.timetoliveafterdeath,
                     .water_damage_delay = armor.waterdamagedelay,
                     .deep_water_damage_delay = armor.deepwaterdamagedelay};
}

}  // namespace create
