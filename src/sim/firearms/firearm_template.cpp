// Reading a firearm template: each property by its own rule, the defaults where a property is absent or does not
// read, and the two mends of script values that would otherwise break a weapon (a huge "numofmag", which is cut,
// and a short "setdevmod", whose missing stance factors the spread treats as "no spread in that stance").
#include "sim/firearms/firearm_template.h"

#include <algorithm>

#include "base/numbers.h"
#include "base/unicode.h"
#include "base/white_space.h"
#include "sim/create/template_readers.h"

namespace firearms {
namespace {

// The result is a view into the template's own string, so it must not outlive the template's
// values. A property written with a blank value still gives a view, an empty one; only an absent
// property or an empty value list gives none.
std::optional<std::string_view> first_trimmed(const con::Template& t, std::string_view property) {
  auto values = t.get(property);
  if (!values || values->empty()) return std::nullopt;
  return base::trim_white_space(values->front());
}

// `field` must already hold its default on entry: an absent or unreadable value leaves it as it
// was. This is how the initialisers in FirearmTemplate become the defaults of the script
// properties.
void number(const con::Template& t, std::string_view property, float& field) {
  if (auto v = first_trimmed(t, property)) field = base::parse_f32(*v).value_or(field);
}

// Same rule as number(): text that does not parse as an int32_t keeps the default.
void integer(const con::Template& t, std::string_view property, int32_t& field) {
  if (auto v = first_trimmed(t, property)) field = base::parse_int<int32_t>(*v).value_or(field);
}

// Only the exact text "0" turns the field off; "false", "00" or a blank value turns it on. An
// absent property leaves it unchanged.
void flag(const con::Template& t, std::string_view property, bool& field) {
  if (auto v = first_trimmed(t, property)) field = *v != "0";
}

// With `single_value_only`, a property holding two or more values counts as unwritten and gives
// the zero vector. An absent or unreadable one gives zero as well.
base::Vec3f vector(const con::Template& t, std::string_view property, bool single_value_only) {
  auto values = t.get(property);
  if (!values || values->empty()) return {};
  if (single_value_only && values->size() >= 2) return {};
  return create::read_vec3_entry(*values).value_or(base::Vec3f{});
}

// The first N values, each trimmed and read as a float; a missing or unreadable one gives 0.
template <size_t N>
std::array<float, N> numbers(std::span<const std::string> values) {
  std::array<float, N> out{};
  for (size_t i = 0; i < N && i < values.size(); ++i) {
    out[i] = base::parse_f32(base::trim_white_space(values[i])).value_or(0.0f);
  }
  return out;
}

// An absent property becomes an empty span and so gives N zeros, the same as one written with
// zeros. A caller whose default is not zero has to test for the property first.
template <size_t N>
std::array<float, N> numbers(const con::Template& t, std::string_view property) {
  auto values = t.get(property);
  return numbers<N>(values.value_or(std::span<const std::string>{}));
}

// Absent and unreadable text both give the default RandomValue, so the caller cannot tell them
// apart.
create::RandomValue random_value(const con::Template& t, std::string_view property) {
  auto v = first_trimmed(t, property);
  if (!v) return {};
  return create::read_random_value(*v).value_or(create::RandomValue{});
}

// Needs two values, the tracer's template name and then its interval. If either is missing, or the
// interval does not read, the weapon has no tracer at all.
std::optional<Tracer> tracer(const con::Template& t) {
  auto values = t.get("settracertemplate");
  if (!values || values->size() < 2) return std::nullopt;
  auto interval = create::read_random_value(base::trim_white_space((*values)[1]));
  if (!interval) return std::nullopt;
  return Tracer{.tracer_template = std::string(base::trim_white_space(values->front())), .tracer_interval = *interval};
}

HandDeviation hand_deviation(const con::Template& t) {
  HandDeviation d;
  d.turn_dev = numbers<4>(t, "setturndev");
  d.speed_dev = numbers<4>(t, "setspeeddev");
  d.misc_dev = numbers<3>(t, "setmiscdev");
  // Guarded because the default is {1, 1, 1}, which numbers() would overwrite with zeros if the
  // property were absent. Once written, the list replaces all three: a lone "0.5" gives {0.5, 0,
  // 0}.
  if (auto mod = t.get("setdevmod"); mod && !mod->empty()) d.dev_mod = numbers<3>(*mod);
  return d;
}

}  // namespace

std::optional<FirearmTemplate> read_template(const con::TemplateRegistry& registry, std::string_view name) {
  const con::Template* t = registry.find("objecttemplate", name);
  if (!t) return std::nullopt;
  // The kind also decides below whether movement spread is read; a "firearms" template leaves
  // `deviation` empty.
  const bool hand = base::ascii_iequals(t->kind, "handfirearms");
  if (!hand && !base::ascii_iequals(t->kind, "firearms")) return std::nullopt;

  FirearmTemplate f;
  f.name = t->name;
  if (auto values = t->get("projectiletemplate"); values && !values->empty()) {
    f.projectile_template = values->front();
  }
  // Both lists are built from the same settings, so offsets and rotations describe the same firing
  // positions.
  const auto settings = t->get_all("addfirearmsposition");
  f.positions = collect_values(settings);
  f.position_rotations = collect_triples(settings);
  f.tracer = tracer(*t);
  if (auto v = first_trimmed(*t, "setinputfire"); v && base::ascii_iequals(*v, "c_pialtfire")) {
    f.fire_input = INPUT_ALT_FIRE;
  }
  if (hand) f.deviation = hand_deviation(*t);
  // Without this switch, or with it at "0", recoil mode stays 2 and the force properties are not
  // read, even if the script writes them.
  if (auto has = first_trimmed(*t, "sethasrecoilforce"); has && *has != "0") {
    f.recoil_up = random_value(*t, "setrecoilforceup");
    f.recoil_side = random_value(*t, "setrecoilforceleftright");
    // Going back is the default once recoil is on: an absent "setgobackonrecoil" gives mode 1, "0"
    // gives mode 0.
    bool go_back = true;
    flag(*t, "setgobackonrecoil", go_back);
    f.recoil_mode = go_back ? 1 : 0;
  }
  number(*t, "velocity", f.velocity);
  f.projectile_position = vector(*t, "projectileposition", true);
  f.rotational_speed = vector(*t, "rotationalspeed", false);
  integer(*t, "magsize", f.mag_size);
  integer(*t, "numofmag", f.mag_count);
  // A "numofmag" of 5000 records a cut of 4000 and leaves 1000. The excess must be taken before
  // the count is overwritten. The unlimited value −1 passes through untouched.
  if (f.mag_count > MAX_MAGAZINES) {
    f.mag_count_cut = int64_t{f.mag_count} - MAX_MAGAZINES;
    f.mag_count = MAX_MAGAZINES;
  }
  integer(*t, "magtype", f.mag_type);
  number(*t, "reloadtime", f.reload_time);
  number(*t, "roundoffire", f.rate_of_fire);
  number(*t, "firedelay", f.fire_delay);
  number(*t, "timetonotallowchange", f.time_to_not_allow_change);
  f.fire_dev = numbers<3>(*t, "setfiredev");
  number(*t, "setmindev", f.min_dev);
  number(*t, "heataddwhenfire", f.heat_per_shot);
  // The script gives cooling per second, the field holds it per tick at 30 ticks a second: 0.6
  // becomes 0.02. Absent means no cooling.
  float cooling_per_s = 0;
  number(*t, "cooldownpersec", cooling_per_s);
  f.cooling_per_tick = cooling_per_s / 30.0f;
  number(*t, "timedelayonoverheat", f.overheat_delay);
  number(*t, "hideduringfiretime", f.hide_time);
  integer(*t, "itemindex", f.item_index);
  number(*t, "fireingforce", f.firing_force);
  number(*t, "zoomfov", f.zoom_fov);
  number(*t, "unzoombetweenfiretime", f.unzoom_between_fire_time);
  number(*t, "ejectcliptime", f.eject_clip_time);
  integer(*t, "ammotype", f.ammo_type);
  // Relies on `projectile_template` having been read above. A weapon that names no projectile is
  // not marked missing; only a name the registry cannot find is.
  f.projectile_missing =
      !f.projectile_template.empty() && registry.find("objecttemplate", f.projectile_template) == nullptr;
  // Starts true, unlike the flags after it, so a script has to write "0" to switch it off.
  flag(*t, "addrootspeed", f.add_root_speed);
  flag(*t, "fireonce", f.fire_once);
  flag(*t, "autoreload", f.auto_reload);
  flag(*t, "autofire", f.auto_fire);
  flag(*t, "allowreloadonemptycliponly", f.reload_empty_only);
  flag(*t, "changeweaponwhennoammo", f.change_when_empty);
  flag(*t, "cantselectwhennoammo", f.cant_select_when_empty);
  flag(*t, "destroyvehiclewhennoammo", f.destroy_vehicle_when_empty);
  flag(*t, "disablewhenfired", f.disable_when_fired);
  flag(*t, "velocitydependentonheat", f.velocity_from_heat);
  flag(*t, "fireincameradof", f.fire_in_camera_dof);
  // Both spellings of these two switches are the same setting: get() matches "set" on either side.
  flag(*t, "setasynchronyfire", f.asynchronous);
  flag(*t, "setblastammocount", f.blast_ammo_count);
  flag(*t, "altfireonce", f.alt_fire_once);
  return f;
}

}  // namespace firearms
