// The template registry: what the game's start-up scripts define (templates by namespace and name), the objects
// they place and the settings they make. Only the start-up scripts' command handler writes it; afterwards it is
// read-only and may be read from any thread. A template, once stored, keeps its kind and name; only its
// properties grow, and only clear_object_templates removes templates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "con-lang/command.h"

namespace con {

// One property or setting command: its name and its arguments after variable expansion.
struct Property {
  std::string name{};                 // the method word, lower case; for settings "object.method"
  std::vector<std::string> values{};  // the command's arguments
};

// Where a script statement stands: the script's normalised path and the statement's 1-based line.
struct Location {
  std::string file{};
  uint64_t line = 0;

  bool operator==(const Location&) const = default;
  // "path:line".
  std::string text() const;
};

struct Template {
  std::string ns{};                    // the create command's object word, lower case ("objecttemplate")
  std::string kind{};                  // as written; readers compare it without regard to ASCII case
  std::string name{};                  // as written
  std::vector<Property> properties{};  // in the order set; a name may occur many times
  Location location{};                 // of the create statement

  // The values of the last property of that name; a "set" prefix on either side is optional.
  std::optional<std::span<const std::string>> get(std::string_view property) const;
  // The values of every property named exactly so (ASCII-lowercased), in order of definition.
  std::vector<std::span<const std::string>> get_all(std::string_view property) const;
};

// The values of the last property of that name among `properties`; ASCII case is ignored and a "set" prefix on
// either side is optional. Templates and placed objects read their properties so alike.
std::optional<std::span<const std::string>> last_property(std::span<const Property> properties,
                                                          std::string_view name);

// An object that Object.create placed, with the properties of the Object commands after it.
struct ScriptObject {
  std::string template_name{};  // Object.create's first argument as written
  std::vector<Property> properties{};
  Location location{};  // of the Object.create statement

  // The values of the last property of that name, read as a template's ("team" finds "setTeam" and the reverse).
  std::optional<std::span<const std::string>> get(std::string_view property) const {
    return last_property(properties, property);
  }
};

// Key of a stored template: the namespace (lower case) and the name key (the name as written in the
// case-keeping namespaces, ASCII-lowercased elsewhere).
struct TemplateKey {
  std::string ns{};
  std::string name{};
  bool operator==(const TemplateKey&) const = default;
};

struct TemplateKeyView {
  std::string_view ns{};
  std::string_view name{};
};

struct TemplateKeyHash {
  using is_transparent = void;
  size_t operator()(TemplateKeyView key) const;
  size_t operator()(const TemplateKey& key) const { return (*this)(TemplateKeyView{key.ns, key.name}); }
};

struct TemplateKeyEq {
  using is_transparent = void;
  static TemplateKeyView view(const TemplateKey& k) { return {k.ns, k.name}; }
  static TemplateKeyView view(TemplateKeyView k) { return k; }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    TemplateKeyView x = view(a), y = view(b);
    return x.ns == y.ns && x.name == y.name;
  }
};

using TemplateMap = std::unordered_map<TemplateKey, Template, TemplateKeyHash, TemplateKeyEq>;

// The namespaces whose template names keep their case (lookups in them are case-sensitive).
bool is_case_keeping(std::string_view ns);

// The name key of `name` in namespace `ns` (already lower case): the name itself in the case-keeping
// namespaces, else the name ASCII-lowercased.
std::string name_key(std::string_view ns, std::string_view name);

// A create that made no template, kept as a note: a create of a key that already exists
// ("{namespace}.{name} at {location}"), or an objecttemplate create of a kind that is_known_kind rejects
// ("{kind} {name} at {location}").
enum class RefusedCreate : uint8_t { Duplicate, UnlistedKind };

template <RefusedCreate Why>
struct CreateNote {
  std::string word{};  // Duplicate: the namespace, lower case; UnlistedKind: the kind as written
  std::string name{};  // as written
  Location location{};

  bool operator==(const CreateNote&) const = default;
  std::string text() const;
};

using DuplicateTemplate = CreateNote<RefusedCreate::Duplicate>;
using UnlistedKind = CreateNote<RefusedCreate::UnlistedKind>;

// The display texts of a list of notes, in order.
template <class Note>
std::vector<std::string> texts(const std::vector<Note>& notes) {
  std::vector<std::string> out;
  out.reserve(notes.size());
  for (const Note& note : notes) out.push_back(note.text());
  return out;
}

struct TemplateRegistry {
  std::string mode_name{};  // "GPM_CQ" and the like; answers game.getGamePlayMode while the scripts run

  TemplateMap templates{};
  std::vector<ScriptObject> objects{};                    // in script order
  std::vector<Property> settings{};                       // in script order, named "object.method"
  std::unordered_map<std::string, std::string> active{};  // namespace -> name key of the template being changed
  std::unordered_set<std::string> muted{};                // namespaces whose property commands are dropped silently
  std::unordered_set<std::string> template_namespaces{};  // namespaces in which a template was created
  std::vector<DuplicateTemplate> duplicates{};            // per create of an existing key, in script order
  std::vector<UnlistedKind> unlisted_kinds{};             // per objecttemplate create of an unknown kind, in order

  // The template of that namespace (ASCII case ignored) and name (by the namespace's case rule), or null.
  const Template* find(std::string_view ns, std::string_view name) const;

  // Removes every objecttemplate template and the objecttemplate active entry; nothing else changes.
  void clear_object_templates();

  // The command handler of the start-up scripts: answers game.getGamePlayMode, hands the rest to
  // template_command.
  HandlerResult handle(Command command);
};

// The template commands: creating and selecting templates, properties, placed objects and settings.
HandlerResult template_command(TemplateRegistry& registry, Command command);

// True when `word` is not empty and is, without regard to ASCII case, a prefix of one of the object template
// kinds.
bool is_known_kind(std::string_view word);

inline constexpr size_t COMMAND_NAMESPACE_COUNT = 38;
inline constexpr size_t TEMPLATE_KIND_COUNT = 43;
extern const std::string_view COMMAND_NAMESPACES[COMMAND_NAMESPACE_COUNT];
extern const std::string_view TEMPLATE_KINDS[TEMPLATE_KIND_COUNT];

}  // namespace con
