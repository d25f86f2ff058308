// Reading the material manager's lines: a walk in script order that keeps the current material and the current
// attack and defence groups, as the game's material manager does while its script runs. A line with a value
// that does not read changes nothing, except where the material or a group is selected and then deselected.
#include "sim/material_table.h"

#include <memory>
#include <utility>

#include "base/numbers.h"
#include "base/unicode.h"
#include "sim/level.h"

namespace material {

namespace {

using sim::GroupPair;
using sim::MaterialEntry;
using sim::MaterialTable;

// Lower case, because read_table lowers each name before comparing.
constexpr std::string_view PREFIX = "materialmanager.";

// A missing value becomes nullopt, which the word readers below pass on, so a short line is
// treated like one whose value does not read.
std::optional<std::string_view> arg(const con::Property& line, size_t i) {
  if (i >= line.values.size()) return std::nullopt;
  return line.values[i];
}

std::optional<uint32_t> index_word(std::optional<std::string_view> w) {
  return w ? base::parse_int<uint32_t>(*w) : std::nullopt;
}
std::optional<int64_t> group_word(std::optional<std::string_view> w) {
  return w ? base::parse_int<int64_t>(*w) : std::nullopt;
}
std::optional<float> value_word(std::optional<std::string_view> w) {
  return w ? base::parse_f32(*w) : std::nullopt;
}

// The state of the walk over the lines.
struct Reader {
  MaterialTable table;
  std::optional<uint32_t> material;
  // -1 stands for no group selected; a script that writes -1 itself therefore deselects as well.
  int64_t attack = -1;
  int64_t defence = -1;

  bool groups_set() const { return attack != -1 && defence != -1; }

  // The lookup cannot miss: the "material" command inserts the entry in the same step that selects
  // its index.
  MaterialEntry* current() { return material ? &table.materials.at(*material) : nullptr; }

  // The member pointer names the field to write, so the float commands share one rule: without a
  // selected material or a readable value, nothing is written.
  void set_value(float MaterialEntry::*field, const con::Property& line) {
    auto v = value_word(arg(line, 0));
    if (MaterialEntry* m = current(); m && v) m->*field = *v;
  }

  void set_group(int64_t MaterialEntry::*field, const con::Property& line) {
    auto g = group_word(arg(line, 0));
    if (MaterialEntry* m = current(); m && g) m->*field = *g;
  }

  // Selections last from line to line. After attgroup 2 and defgroup 5, damagemod 0.5 stores 0.5
  // under {2, 5}; setcell 7 0.25 then stores 0.25 under {2, 7} and leaves the defence group at 5.
  // A command not listed here is ignored.
  void line(std::string_view command, const con::Property& line) {
    if (command == "material") {
      // An unreadable index clears the selection, so the property lines after it are dropped and
      // do not land on the previous material.
      material = index_word(arg(line, 0));
      // try_emplace leaves an existing entry alone, so selecting a material again adds to its
      // earlier values.
      if (material) table.materials.try_emplace(*material, MaterialEntry{.index = *material});
    } else if (command == "attgroup") {
      attack = group_word(arg(line, 0)).value_or(-1);
    } else if (command == "defgroup") {
      defence = group_word(arg(line, 0)).value_or(-1);
    } else if (command == "damagemod") {
      // A later line for the same pair of groups replaces the earlier value.
      if (auto v = value_word(arg(line, 0)); v && groups_set()) table.damage_mods[{attack, defence}] = *v;
    } else if (command == "setcell") {
      auto d = group_word(arg(line, 0));
      auto v = value_word(arg(line, 1));
      // Both values are checked before either map is touched, so a cell with an unreadable
      // modifier stores no effect either.
      if (!d || !v || attack == -1) return;
      table.damage_mods[{attack, *d}] = *v;
      // The effect is optional; without a third value, one stored earlier for this pair stays.
      if (auto e = arg(line, 2)) table.effects[{attack, *d}] = std::string(*e);
    } else if (command == "seteffecttemplate") {
      if (auto e = arg(line, 0); e && groups_set()) table.effects[{attack, defence}] = std::string(*e);
    } else if (command == "materialfriction") {
      set_value(&MaterialEntry::friction, line);
    } else if (command == "materialelasticity") {
      set_value(&MaterialEntry::elasticity, line);
    } else if (command == "materialresistance") {
      set_value(&MaterialEntry::resistance, line);
    } else if (command == "materialdamage") {
      set_value(&MaterialEntry::damage, line);
    } else if (command == "materialattgroup") {
      // This records a group in the material's own entry, whereas "attgroup" moves the walk's
      // current selection.
      set_group(&MaterialEntry::attack_group, line);
    } else if (command == "materialdefgroup") {
      set_group(&MaterialEntry::defence_group, line);
    } else if (command == "defaultdamagemod") {
      if (auto v = value_word(arg(line, 0))) table.default_damage_mod = *v;
    } else if (command == "speeddamagemod") {
      if (auto v = value_word(arg(line, 0))) table.speed_damage_mod = *v;
    }
  }
};

}  // namespace

MaterialTable read_table(std::span<const con::Property> lines) {
  Reader reader;
  for (const con::Property& line : lines) {
    // Only the name is lowered, so commands match in any case while the values, effect names among
    // them, keep their spelling.
    std::string name = base::ascii_lower(line.name);
    if (!name.starts_with(PREFIX)) continue;
    reader.line(std::string_view(name).substr(PREFIX.size()), line);
  }
  // The table is a member of the local reader, so without std::move it would be copied.
  return std::move(reader.table);
}

// The reference outlives the temporary shared pointer because the Level's slot keeps the table; it
// must not be used after the Level is gone.
const sim::MaterialTable& table(const sim::Level& level) {
  return *sim::material_table(level);
}

}  // namespace material

namespace sim {

std::shared_ptr<const MaterialTable> material_table(const Level& level) {
  // The lines are read on the first call and later calls share that table, which relies on the
  // registry staying unchanged after loading.
  return level.materials_.get(
      [&] { return std::make_shared<const MaterialTable>(material::read_table(level.registry.settings)); });
}

}  // namespace sim
