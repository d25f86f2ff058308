// The template readers of a craft's parts: the rotational bundle most parts carry, each kind's own values with
// their defaults, the engines' shared torque and gear curves, and the input names a bundle is bound to. A value
// that does not read leaves its default; nothing fails.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <string_view>

#include "sim/craft.h"
#include "sim/create/property_value.h"

namespace craft {

inline constexpr size_t CURVE_SAMPLES = 101;
using EngineCurve = std::array<float, CURVE_SAMPLES>;

// The curves, the same for every engine: torque by output share and gear ratio by gear share, sampled 0 .. 100.
const EngineCurve& torque_curve();
const EngineCurve& gear_curve();

// 101 samples from (index, value) control points in rising index order: flat before the first and after the last,
// linear between two points.
EngineCurve engine_curve(std::span<const std::pair<uint32_t, float>> points);

// The PlayerInput index of a "c_PI..." name (ASCII case ignored); none for an empty text or no match.
std::optional<uint64_t> input_index_by_name(std::string_view text);

// The input a bundle axis is bound to: a number (truncated, not checked against the table) or a "c_PI..." name;
// none when absent, unmatched or a list.
std::optional<uint64_t> input_by_name(const create::TemplateNode& node, std::string_view property);

// The node's bundle with its running state zeroed and `toggle_mouse_look` false.
sim::RotationalBundle read_rotational_bundle(const create::TemplateNode& node);

// "engineType": the six names (case ignored) or a number clamped to 32 bits; any other text 0.
uint32_t engine_type(const create::PropertyValue* value);

// Each kind's own values; `holder` is the node that holds a floating bundle (none for the vehicle root).
sim::WingPart read_wing(const create::TemplateNode& node);
sim::EnginePart read_engine(const create::TemplateNode& node);
sim::FloatingBundlePart read_floating_bundle(const create::TemplateNode& node, const create::TemplateNode* holder);
sim::LandingGearPart read_landing_gear(const create::TemplateNode& node);

}  // namespace craft
