// Setting parameters through the descriptor table, applying layers and loading them in order. Nothing is cached:
// every load applies the built-in layers again and reads the environment's file again.
#include "bots/params/params.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "base/platform.h"
#include "base/rows.h"
#include "base/unicode.h"
#include "bots/params/params_internal.h"
#include "sim/env_switches.h"

namespace params {

namespace {

std::optional<size_t> row_of(std::string_view name) {
  for (size_t i = 0; i < PARAM_COUNT; ++i) {
    if (PARAM_TABLE[i].name == name) return i;
  }
  return std::nullopt;
}

}  // namespace

std::string number_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // The shortest digits that read back the same come in scientific form ("-1.25e+02"); they are written out
  // in full, padded with zeros, since a fixed form of its own would give every exact digit of a large number.
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  if (ec != std::errc()) return fmt::format("{}", value);
  const std::string_view sci(buffer, static_cast<size_t>(end - buffer));
  const size_t e = sci.find('e');
  std::string_view mantissa = sci.substr(0, e);
  const bool negative = mantissa.starts_with('-');
  if (negative) mantissa.remove_prefix(1);
  std::string digits;
  for (char c : mantissa) {
    if (c != '.') digits += c;
  }
  int exponent = 0;
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
  // digits = d0 d1 d2 ... with the point after d0, times 10^exponent.
  std::string out;
  const int point = exponent + 1;  // digits before the point
  if (point <= 0) {
    out = "0." + std::string(static_cast<size_t>(-point), '0') + digits;
  } else if (static_cast<size_t>(point) >= digits.size()) {
    out = digits + std::string(static_cast<size_t>(point) - digits.size(), '0');
  } else {
    out = digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point));
  }
  if (out == "0") return negative ? "-0" : "0";
  return negative ? "-" + out : out;
}

std::optional<double> get(const BotParams& p, std::string_view name) {
  const std::optional<size_t> row = row_of(name);
  if (!row) return std::nullopt;
  return std::visit([&](auto field) { return static_cast<double>(p.*field); }, PARAM_FIELDS[*row]);
}

tl::expected<void, std::string> set(BotParams& p, std::string_view name, double value) {
  const std::optional<size_t> row = row_of(name);
  if (!row) return tl::unexpected(fmt::format("bots has no parameter {}", name));
  const ParamDesc& d = PARAM_TABLE[*row];
  if (!(d.min <= value && value <= d.max)) {
    return tl::unexpected(fmt::format("{} = {}: out of its range [{}, {}] {}", name, number_text(value),
                                      number_text(d.min), number_text(d.max), d.unit));
  }
  if (d.unit == "n" && std::trunc(value) != value) {
    return tl::unexpected(fmt::format("{} = {}: a count, it takes a whole number", name, number_text(value)));
  }
  std::visit(
      [&](auto field) {
        using T = std::remove_reference_t<decltype(p.*field)>;
        p.*field = static_cast<T>(value);  // in range, so a count converts exactly and a float rounds to nearest
      },
      PARAM_FIELDS[*row]);
  return {};
}

tl::expected<void, std::string> apply_layer_checked(BotParams& p, std::string_view layer_name,
                                                    std::string_view text) {
  auto layer = parse_layer(text);
  if (!layer) return tl::unexpected(fmt::format("bots parameters, {}: {}", layer_name, layer.error()));
  // Every entry passed the same tests in parse_layer, so these sets cannot fail half-way.
  for (const auto& [name, value] : layer->params) {
    if (auto ok = set(p, name, value); !ok) {
      return tl::unexpected(fmt::format("bots parameters, {}: {}", layer_name, ok.error()));
    }
  }
  return {};
}

void apply_layer(BotParams& p, std::string_view layer_name, std::string_view text) {
  if (auto ok = apply_layer_checked(p, layer_name, text); !ok) base::fail(ok.error());
}

std::optional<std::string_view> builtin_layer(std::string_view name) {
  for (const BuiltinLayer& layer : BUILTIN_LAYERS) {
    if (layer.name == name) return layer.text;
  }
  return std::nullopt;
}

std::optional<std::string_view> mod_layer(std::string_view level_name) {
  const std::string head = base::ascii_lower(level_name.substr(0, 3));
  if (head == "dc_") return DC_LAYER;
  if (head == "gc_") return std::nullopt;
  return BF1942_LAYER;
}

tl::expected<std::string, std::string> read_env_layer(const std::string& path) {
  auto fault = [&](std::string_view text) {
    return tl::unexpected(fmt::format("CORVALISK_BOTS_PARAMS={}: {}", path, text));
  };
  // Opening refuses a pipe or device instead of waiting on it; a folder gives the system's error.
  auto file = base::RegularFile::open(base::path_from_utf8(path));
  if (!file) return fault(file.error().text());
  if (file->size_bytes() > MAX_LAYER_BYTES) {
    return fault(fmt::format("the file is {} bytes, more than the {} a bot parameter layer may hold",
                             file->size_bytes(), MAX_LAYER_BYTES));
  }
  auto bytes = file->read_up_to(0, static_cast<size_t>(file->size_bytes()));
  if (!bytes) return fault(bytes.error().text());
  std::string text(bytes->begin(), bytes->end());
  if (!base::is_valid_utf8(text)) return fault("stream did not contain valid UTF-8");
  return text;
}

tl::expected<BotParams, std::string> load_checked(std::string_view level_name, std::span<const Override> overrides,
                                                  const std::optional<std::string>& env_path) {
  BotParams p;
  auto apply_builtin = [&](std::string_view name) -> tl::expected<void, std::string> {
    const std::optional<std::string_view> text = builtin_layer(name);
    if (!text) return tl::unexpected(fmt::format("bots parameters, {}: no such built-in layer", name));
    return apply_layer_checked(p, name, *text);
  };
  if (auto ok = apply_builtin(GLOBAL_LAYER); !ok) return tl::unexpected(ok.error());
  if (const std::optional<std::string_view> mod = mod_layer(level_name)) {
    if (auto ok = apply_builtin(*mod); !ok) return tl::unexpected(ok.error());
  }
  if (env_path) {
    auto text = read_env_layer(*env_path);
    if (!text) return tl::unexpected(text.error());
    if (auto ok = apply_layer_checked(p, *env_path, *text); !ok) return tl::unexpected(ok.error());
  }
  for (const Override& o : overrides) {
    if (auto ok = set(p, o.name, o.value); !ok) return tl::unexpected(fmt::format("bots: {}", ok.error()));
  }
  return p;
}

BotParams load(std::string_view level_name, std::span<const Override> overrides) {
  auto p = load_checked(level_name, overrides, sim::env_switches().bots_params);
  if (!p) base::fail(p.error());
  return *p;
}

uint8_t parse_skill(std::string_view name) {
  const std::string lower = base::ascii_lower(name);
  if (lower == "rookie") return SKILL_ROOKIE;
  if (lower == "normal") return SKILL_NORMAL;
  if (lower == "veteran") return SKILL_VETERAN;
  return SKILL_UNKNOWN;
}

}  // namespace params
