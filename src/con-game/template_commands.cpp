// The template commands of the start-up scripts: create, active, property, Object and setting commands of the
// listed namespaces. A create of an existing key keeps the first definition and mutes its namespace until the
// next create or active; no command ever stops the scripts, failures become the interpreter's diagnostics.
#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "base/unicode.h"
#include "con-game/templates.h"

namespace con {

namespace {

// Routes each start-up script statement by its object word and changes one shared
// TemplateRegistry. template_command sends object statements to object_command and the rest to
// create_template, select_template or property_command. Those three cooperate per namespace
// through reg.active, reg.muted and reg.template_namespaces: create and active statements set this
// state, and property statements read it to find where their values belong.
constexpr std::string_view OBJECT_TEMPLATE = "objecttemplate";
constexpr std::string_view CAMERA_KEY = "objectmanagercamera";

bool is_command_namespace(std::string_view word) {
  return std::find(std::begin(COMMAND_NAMESPACES), std::end(COMMAND_NAMESPACES), word) != std::end(COMMAND_NAMESPACES);
}

// Copies the file text, because Command::file is a view that is valid only during the handler
// call.
Location location_of(const Command& command) { return Location{.file = std::string(command.file), .line = command.line}; }

// `kind` and `name` may view into command.args, so the arguments must stay unmoved here. The
// duplicate test comes first, so a repeated key with an unlisted kind is noted only as a
// duplicate.
HandlerResult create_template(TemplateRegistry& reg, const Command& command, std::string_view kind,
                              std::string_view name) {
  const std::string& ns = command.object;
  std::string key = name_key(ns, name);
  Location location = location_of(command);
  if (reg.templates.contains(TemplateKeyView{ns, key})) {
    reg.duplicates.push_back(DuplicateTemplate{.word = ns, .name = std::string(name), .location = std::move(location)});
    // property_command looks at the active entry before the mute, so both steps are needed: a
    // remaining entry would send the refused template's properties to the template selected before
    // it.
    reg.active.erase(ns);
    reg.muted.insert(ns);
    return Done{};
  }
  if (ns == OBJECT_TEMPLATE && !is_known_kind(kind)) {
    reg.unlisted_kinds.push_back(
        UnlistedKind{.word = std::string(kind), .name = std::string(name), .location = std::move(location)});
    reg.active.erase(ns);
    reg.muted.insert(ns);
    return Done{};
  }
  reg.muted.erase(ns);
  reg.templates.emplace(TemplateKey{.ns = ns, .name = key}, Template{.ns = ns,
                                                                     .kind = std::string(kind),
                                                                     .name = std::string(name),
                                                                     .properties = {},
                                                                     .location = std::move(location)});
  // The key is moved only now, since the emplace above still copies it. The entry holds a key, not
  // a pointer, so property_command looks the template up again.
  reg.active.insert_or_assign(ns, std::move(key));
  reg.template_namespaces.insert(ns);
  return Done{};
}

// A failed selection changes neither active nor muted, so later properties still go where they
// went before.
HandlerResult select_template(TemplateRegistry& reg, const Command& command) {
  if (command.args.empty()) return Failed{"active without a name"};
  const std::string& ns = command.object;
  std::string key = name_key(ns, command.args[0]);
  if (!reg.templates.contains(TemplateKeyView{ns, key})) {
    return Failed{fmt::format("no template {}", command.args[0])};
  }
  reg.active.insert_or_assign(ns, std::move(key));
  reg.muted.erase(ns);
  return Done{};
}

// The order of the tests decides the outcome: active template, then mute, then failure in a
// namespace that has had a template, and only then a setting. The method and arguments are moved
// out of `command`.
HandlerResult property_command(TemplateRegistry& reg, Command& command) {
  const std::string& ns = command.object;
  if (auto active = reg.active.find(ns); active != reg.active.end()) {
    if (auto it = reg.templates.find(TemplateKeyView{ns, active->second}); it != reg.templates.end()) {
      it->second.properties.push_back(Property{.name = std::move(command.method), .values = std::move(command.args)});
      return Done{};
    }
  }
  if (reg.muted.contains(ns)) return Done{};
  if (reg.template_namespaces.contains(ns)) return Failed{"no active template"};
  reg.settings.push_back(Property{.name = fmt::format("{}.{}", ns, command.method), .values = std::move(command.args)});
  return Done{};
}

HandlerResult object_command(TemplateRegistry& reg, Command& command) {
  if (command.method == "create") {
    if (command.args.empty()) return Failed{"create without a template"};
    // The game makes its object manager's camera the first time an object of a known template is placed;
    // from then on it is the active object template.
    TemplateKeyView camera{OBJECT_TEMPLATE, CAMERA_KEY};
    // The camera is added directly, without create_template's checks. Once clear_object_templates
    // has removed it, the next placement of a known template adds it again.
    if (reg.find(OBJECT_TEMPLATE, command.args[0]) != nullptr && !reg.templates.contains(camera)) {
      reg.templates.emplace(TemplateKey{.ns = std::string(OBJECT_TEMPLATE), .name = std::string(CAMERA_KEY)},
                            Template{.ns = std::string(OBJECT_TEMPLATE),
                                     .kind = "Camera",
                                     .name = "ObjectManagerCamera",
                                     .properties = {},
                                     .location = location_of(command)});
      reg.active.insert_or_assign(std::string(OBJECT_TEMPLATE), std::string(CAMERA_KEY));
      reg.muted.erase(std::string(OBJECT_TEMPLATE));
    }
    // The object is recorded even when its template is unknown; later Object commands attach to
    // this last entry.
    reg.objects.push_back(
        ScriptObject{.template_name = command.args[0], .properties = {}, .location = location_of(command)});
    return Done{};
  }
  if (reg.objects.empty()) return Failed{"no object created yet"};
  reg.objects.back().properties.push_back(
      Property{.name = std::move(command.method), .values = std::move(command.args)});
  return Done{};
}

}  // namespace

bool is_known_kind(std::string_view word) {
  // An empty word would be a prefix of every kind. "Bund" is accepted through "Bundle", while
  // "Bundles" matches nothing.
  if (word.empty()) return false;
  return std::any_of(std::begin(TEMPLATE_KINDS), std::end(TEMPLATE_KINDS),
                     [word](std::string_view kind) { return base::ascii_istarts_with(kind, word); });
}

HandlerResult template_command(TemplateRegistry& reg, Command command) {
  if (!is_command_namespace(command.object)) return Unknown{};
  const auto& args = command.args;
  if (command.object == "object") return object_command(reg, command);
  // These two forms take the name first, so they must precede the general create, which would read
  // args[0] as a kind when there are two arguments.
  if (command.object == "aistrategicarea" && command.method == "create" && !args.empty()) {
    return create_template(reg, command, "aiStrategicArea", args[0]);
  }
  if (command.object == "networkableinfo" && command.method == "createnewinfo" && !args.empty()) {
    return create_template(reg, command, "NetworkableInfo", args[0]);
  }
  if (command.method == "create" && args.size() >= 2) return create_template(reg, command, args[0], args[1]);
  if (command.method == "create" && args.size() == 1) {
    // With a single argument the namespace serves as the kind. For objecttemplate that word is no
    // prefix of a listed kind, so the create is noted as unlisted and mutes the namespace.
    return create_template(reg, command, command.object, args[0]);
  }
  if (command.method == "active" || command.method == "setactive") return select_template(reg, command);
  // A create without arguments also ends up here and is treated as a property named "create".
  return property_command(reg, command);
}

}  // namespace con
