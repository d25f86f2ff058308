// The reading side of the template registry: template lookup by namespace and name, property lookup on one
// template, and the one removal the start-up sequence makes. Lookups never scan the templates: they are one
// probe of the hash map, with a lower-case copy of a name made only when it holds a capital letter, on the stack.
#include "con-game/templates.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "base/unicode.h"

namespace con {

namespace {

bool property_matches(std::string_view stored, std::string_view asked) {
  if (stored == asked) return true;
  if (asked.starts_with("set")) return stored == asked.substr(3);
  return stored.size() == asked.size() + 3 && stored.starts_with("set") && stored.substr(3) == asked;
}

}  // namespace

std::string Location::text() const { return fmt::format("{}:{}", file, line); }

template <RefusedCreate Why>
std::string CreateNote<Why>::text() const {
  return fmt::format("{}{}{} at {}", word, Why == RefusedCreate::Duplicate ? "." : " ", name, location.text());
}

template struct CreateNote<RefusedCreate::Duplicate>;
template struct CreateNote<RefusedCreate::UnlistedKind>;

size_t TemplateKeyHash::operator()(TemplateKeyView key) const {
  size_t h = std::hash<std::string_view>{}(key.ns);
  // Mixing constant of the 64-bit golden ratio, so that (a, bc) and (ab, c) land apart.
  return h ^ (std::hash<std::string_view>{}(key.name) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
}

bool is_case_keeping(std::string_view ns) {
  return ns == "aitemplate" || ns == "kittemplate" || ns == "weapontemplate" || ns == "aitemplateplugin";
}

std::string name_key(std::string_view ns, std::string_view name) {
  return is_case_keeping(ns) ? std::string(name) : base::ascii_lower(name);
}

std::optional<std::span<const std::string>> last_property(std::span<const Property> properties,
                                                          std::string_view name) {
  const base::AsciiLowered lowered(name);
  std::string_view asked = lowered.view();
  for (auto it = properties.rbegin(); it != properties.rend(); ++it) {
    if (property_matches(it->name, asked)) return std::span<const std::string>(it->values);
  }
  return std::nullopt;
}

std::optional<std::span<const std::string>> Template::get(std::string_view property) const {
  return last_property(properties, property);
}

std::vector<std::span<const std::string>> Template::get_all(std::string_view property) const {
  const base::AsciiLowered lowered(property);
  std::string_view asked = lowered.view();
  std::vector<std::span<const std::string>> out;
  for (const Property& p : properties) {
    if (p.name == asked) out.emplace_back(p.values);
  }
  return out;
}

const Template* TemplateRegistry::find(std::string_view ns, std::string_view name) const {
  const base::AsciiLowered ns_lowered(ns);
  const std::string_view ns_key = ns_lowered.view();
  std::optional<base::AsciiLowered> name_lowered;
  if (!is_case_keeping(ns_key)) name_lowered.emplace(name);
  std::string_view key = name_lowered ? name_lowered->view() : name;
  auto it = templates.find(TemplateKeyView{ns_key, key});
  return it == templates.end() ? nullptr : &it->second;
}

void TemplateRegistry::clear_object_templates() {
  std::erase_if(templates, [](const auto& entry) { return entry.first.ns == "objecttemplate"; });
  active.erase("objecttemplate");
}

HandlerResult TemplateRegistry::handle(Command command) {
  if (command.object == "game" && command.method == "getgameplaymode") return Done{mode_name};
  return template_command(*this, std::move(command));
}

}  // namespace con
