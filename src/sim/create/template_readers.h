// The small questions object creation asks of templates and placed objects, each answered one way: x/y/z
// triples, number lists, and whether a template makes a vehicle, has fixed seats, which vehicle category it has
// and whether its spawn waits for a soldier on the spot. Pure functions of the registry, callable from any
// thread; none fails: a missing template, property or value gives the default each names.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/vec3.h"
#include "con-game/templates.h"

namespace create {

// The three numbers of a placed object's last property of that name (read as a template's: "set" optional): none
// when there is no such property, it has no value or its first value is no x/y/z triple (an earlier property is
// not consulted).
std::optional<base::Vec3d> object_vector(std::span<const con::Property> properties, std::string_view name);

// The template's x/y/z property (con::Template::get), or (0, 0, 0) when missing or no triple.
base::Vec3f read_vec3(const con::Template& tmpl, std::string_view name);
// The same with the first value trimmed before it is split; gives the same result for every value.
base::Vec3f read_vec3_trimmed(const con::Template& tmpl, std::string_view name);

// Each value trimmed and read in standard notation; values that are no number are skipped.
std::vector<float> float_list(std::span<const std::string> values);

enum class VehicleCategory : uint8_t { Ground, Sea, Air };
const char* name(VehicleCategory category);

// The template classes; each looks `name` up in "objecttemplate" and answers false (Ground) when it is missing.
// True when the template makes a ControlObject (a vehicle or a manned fixed object).
bool becomes_control_object(const con::TemplateRegistry& registry, std::string_view name);
// True for a PlayerControlObject without mobile physics: its tree's root is its own first seat.
bool has_fixed_seats(const con::TemplateRegistry& registry, std::string_view name);
// "setvehiclecategory" first value, trimmed, with its letter case: "Sea"/"VCSea", "Air"/"VCAir", else Ground.
VehicleCategory vehicle_category(const con::TemplateRegistry& registry, std::string_view name);
// True when a spawn of the template waits while a human soldier stands on the spot.
bool is_player_vehicle(const con::TemplateRegistry& registry, std::string_view name);

}  // namespace create

namespace firearms {

// For each setting in order, the x/y/z triple of its first value; settings without one are skipped.
std::vector<base::Vec3f> collect_values(std::span<const std::span<const std::string>> settings);
// For each setting that collect_values keeps, the triple of its second value, or (0, 0, 0): a companion list of
// the same length and order.
std::vector<base::Vec3f> collect_triples(std::span<const std::span<const std::string>> settings);

}  // namespace firearms
