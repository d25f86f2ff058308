// Reading the catalog text into entries, and the two lookups over them. The built-in list is parsed once,
// behind a one-time initialiser, and only read afterwards.
#include "content/catalog.h"

#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "base/unicode.h"
#include "con-game/mod_dirs.h"
#include "content/json_tree_internal.h"

namespace catalog {

namespace {

using content::json::Node;

// The string is copied out of the tree, so the entry does not depend on the parsed nodes. The
// error names only the field; load puts the entry's number in front.
tl::expected<std::string, std::string> want_string(const Node& v, std::string_view key) {
  if (const std::string* s = v.string()) return *s;
  return tl::unexpected(fmt::format("field {} is a {}, not a string", key, content::json::type_name(v)));
}

// One item of another type fails the whole list, with nothing kept from the items before it. An
// empty array gives an empty list and is no error.
tl::expected<std::vector<std::string>, std::string> want_strings(const Node& v, std::string_view key) {
  const content::json::Array* a = v.array();
  if (!a) return tl::unexpected(fmt::format("field {} is a {}, not an array", key, content::json::type_name(v)));
  std::vector<std::string> out;
  for (const Node& item : *a) {
    const std::string* s = item.string();
    if (!s) return tl::unexpected(fmt::format("field {} holds a {}, not a string", key, content::json::type_name(item)));
    out.push_back(*s);
  }
  return out;
}

// Keys may come in any order: each is sorted into its field as it turns up, and the required three
// are checked after the loop. They are tracked by flags, not by testing for empty text, so "id":
// "" counts as present.
tl::expected<Entry, std::string> read_entry(const Node& node) {
  const content::json::Object* obj = node.object();
  if (!obj) return tl::unexpected(fmt::format("a {}, not an object", content::json::type_name(node)));
  Entry e;
  bool has_id = false, has_name = false, has_kind = false;
  for (size_t m = 0; m < obj->keys.size(); ++m) {
    const std::string& key = obj->keys[m];
    const Node& v = obj->values[m];
    // Starts out as success, so a key that no branch takes, or a null folder, passes the check at
    // the end of the loop.
    tl::expected<void, std::string> ok;
    auto set_text = [&](std::string& field) {
      auto s = want_string(v, key);
      // The error is wrapped again because s carries a string on success while ok carries nothing.
      if (!s) return tl::expected<void, std::string>(tl::unexpected(s.error()));
      field = std::move(*s);
      return tl::expected<void, std::string>();
    };
    auto set_list = [&](std::vector<std::string>& field) {
      auto s = want_strings(v, key);
      if (!s) return tl::expected<void, std::string>(tl::unexpected(s.error()));
      field = std::move(*s);
      return tl::expected<void, std::string>();
    };
    if (key == "id") {
      ok = set_text(e.id);
      has_id = true;
    } else if (key == "name") {
      ok = set_text(e.name);
      has_name = true;
    } else if (key == "kind") {
      ok = set_text(e.kind);
      has_kind = true;
    } else if (key == "folder") {
      // A null leaves folder unset, just as leaving the key out does, and by_folder then passes
      // the entry over.
      if (!v.is_null()) {
        std::string f;
        ok = set_text(f);
        e.folder = std::move(f);
      }
    } else if (key == "versions") {
      ok = set_list(e.versions);
    } else if (key == "markers") {
      ok = set_list(e.markers);
    } else if (key == "needs") {
      ok = set_list(e.needs);
    } else if (key == "links") {
      ok = set_list(e.links);
    } else if (key == "license") {
      ok = set_text(e.license);
    } else if (key == "note") {
      ok = set_text(e.note);
    } else if (key == "internal") {
      if (const bool* b = v.boolean()) {
        e.internal = *b;
      } else {
        ok = tl::unexpected(fmt::format("field internal is a {}, not true/false", content::json::type_name(v)));
      }
    }
    // Any other key is skipped with its value.
    if (!ok) return tl::unexpected(ok.error());
  }
  if (!has_id) return tl::unexpected(std::string("missing field id"));
  if (!has_name) return tl::unexpected(std::string("missing field name"));
  if (!has_kind) return tl::unexpected(std::string("missing field kind"));
  return e;
}

}  // namespace

// All or nothing: the first bad entry ends the read. Entries are numbered from 1 in the message,
// so a third entry without a kind gives "entry 3: missing field kind".
tl::expected<std::vector<Entry>, std::string> load(std::string_view text) {
  auto root = content::json::parse(text);
  if (!root) return tl::unexpected(root.error());
  const content::json::Array* list = root->array();
  if (!list) return tl::unexpected(fmt::format("a {}, not an array of entries", content::json::type_name(*root)));
  std::vector<Entry> out;
  out.reserve(list->size());
  for (size_t i = 0; i < list->size(); ++i) {
    auto e = read_entry((*list)[i]);
    if (!e) return tl::unexpected(fmt::format("entry {}: {}", i + 1, e.error()));
    out.push_back(std::move(*e));
  }
  return out;
}

const std::vector<Entry>& entries() {
  // The language runs this initialiser once even when several threads arrive together; later calls
  // return the same list.
  static const std::vector<Entry> list = [] {
    auto read = load(builtin_text());
    if (!read) {
      std::fprintf(stderr, "catalog.json: %s\n", read.error().c_str());
      std::exit(70);
    }
    // Moved explicitly, since returning *read alone would copy every entry.
    return std::move(*read);
  }();
  return list;
}

// The pointer points into `list`, so it holds only while that vector lives and is not changed.
const Entry* by_folder(const std::vector<Entry>& list, std::string_view folder_name) {
  for (const Entry& e : list) {
    if (e.folder && e.folder->size() == folder_name.size() && base::ascii_iequals(*e.folder, folder_name)) return &e;
  }
  return nullptr;
}

const Entry* by_folder(std::string_view folder_name) { return by_folder(entries(), folder_name); }

const Entry* pack_for(const std::vector<Entry>& list, const std::filesystem::path& folder) {
  for (const Entry& e : list) {
    // Without the test for empty markers, `all` would stay true for a pack that lists none, and it
    // would match every folder.
    if (e.kind != "pack" || e.markers.empty()) continue;
    bool all = true;
    for (const std::string& m : e.markers) {
      if (!con::resolve_path_nocase(folder, m)) {
        all = false;
        break;
      }
    }
    // List order decides when a folder satisfies several packs, so moving entries can change the
    // answer.
    if (all) return &e;
  }
  return nullptr;
}

const Entry* pack_for(const std::filesystem::path& folder) { return pack_for(entries(), folder); }

}  // namespace catalog
