// Reading fingerprint texts and checking folders against them. A check never fails: what it meets on disk ends
// up in one of its lists, and same + different + missing + unknown is always the table's number of rows.
#include "content/fingerprint.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include <fmt/format.h>

#include "base/unicode.h"
#include "con-game/mod_dirs.h"
#include "content/json_tree_internal.h"
#include "content/md5.h"

namespace fingerprint {

namespace fs = std::filesystem;

namespace {

using content::json::Node;

// Turns fingerprint text into tables and compares the files on disk with them. load() parses the
// text and hands each table node to read_table(), which hands each row node to read_row(). The
// first error ends the read, and each level puts its position in front, counted from 1, as in
// "table 2: row 5: a row of 2 values, not 3". tables() keeps the built-in result for the whole
// run. check() sorts the rows of one table into the lists of a TableCheck, and check_all() does so
// for each table whose folder is found, keeping one result per folder name.
tl::expected<FileRow, std::string> read_row(const Node& node) {
  const content::json::Array* a = node.array();
  if (!a) return tl::unexpected(fmt::format("a {}, not a row", content::json::type_name(node)));
  if (a->size() != 3) return tl::unexpected(fmt::format("a row of {} values, not 3", a->size()));
  FileRow row;
  const std::string* path = (*a)[0].string();
  if (!path) return tl::unexpected(fmt::format("path is a {}, not a string", content::json::type_name((*a)[0])));
  row.path = *path;
  // Null leaves the optional empty, which check() reads as "do not compare". Anything else that is
  // not a whole number is an error, so a mistyped size cannot pass for an unrecorded one.
  const Node& size = (*a)[1];
  if (const uint64_t* n = size.whole()) {
    row.size = *n;
  } else if (!size.is_null()) {
    return tl::unexpected(fmt::format("{}: size is a {}, not a whole number of 64 bits", row.path,
                                      content::json::type_name(size)));
  }
  // The digest follows the same rule as the size, but its length and digits are not checked here.
  // A malformed digest loads and then simply never matches in check().
  const Node& md5 = (*a)[2];
  if (const std::string* s = md5.string()) {
    row.md5 = *s;
  } else if (!md5.is_null()) {
    return tl::unexpected(
        fmt::format("{}: digest is a {}, not a string", row.path, content::json::type_name(md5)));
  }
  return row;
}

tl::expected<Table, std::string> read_table(const Node& node) {
  const content::json::Object* obj = node.object();
  if (!obj) return tl::unexpected(fmt::format("a {}, not an object", content::json::type_name(node)));
  Table t;
  // The flags tell an absent field from an empty one: "folder": "" or an empty files array is
  // accepted, a missing key is not.
  bool has_folder = false, has_version = false, has_files = false;
  for (size_t m = 0; m < obj->keys.size(); ++m) {
    const std::string& key = obj->keys[m];
    const Node& v = obj->values[m];
    if (key == "folder" || key == "version") {
      const std::string* s = v.string();
      if (!s) return tl::unexpected(fmt::format("field {} is a {}, not a string", key, content::json::type_name(v)));
      (key == "folder" ? t.folder : t.version) = *s;
      (key == "folder" ? has_folder : has_version) = true;
    } else if (key == "files") {
      const content::json::Array* rows = v.array();
      if (!rows) return tl::unexpected(fmt::format("field files is a {}, not an array", content::json::type_name(v)));
      t.files.reserve(rows->size());
      for (size_t i = 0; i < rows->size(); ++i) {
        auto row = read_row((*rows)[i]);
        if (!row) return tl::unexpected(fmt::format("row {}: {}", i + 1, row.error()));
        t.files.push_back(std::move(*row));
      }
      has_files = true;
    }
    // Any other key is skipped with its value.
  }
  if (!has_folder) return tl::unexpected(std::string("missing field folder"));
  if (!has_version) return tl::unexpected(std::string("missing field version"));
  if (!has_files) return tl::unexpected(std::string("missing field files"));
  return t;
}

}  // namespace

// All or nothing: one bad table or row discards the tables read before it. An empty array is valid
// and gives an empty list. Tables keep the order of the text, which check_all() relies on to
// settle ties.
tl::expected<std::vector<Table>, std::string> load(std::string_view text) {
  auto root = content::json::parse(text);
  if (!root) return tl::unexpected(root.error());
  const content::json::Array* list = root->array();
  if (!list) return tl::unexpected(fmt::format("a {}, not an array of tables", content::json::type_name(*root)));
  std::vector<Table> out;
  for (size_t i = 0; i < list->size(); ++i) {
    auto t = read_table((*list)[i]);
    if (!t) return tl::unexpected(fmt::format("table {}: {}", i + 1, t.error()));
    out.push_back(std::move(*t));
  }
  return out;
}

const std::vector<Table>& tables() {
  // A function-local static is initialised once even when several threads call at the same time,
  // so the returned reference stays valid and the list is never parsed twice.
  static const std::vector<Table> list = [] {
    auto read = load(builtin_text());
    if (!read) {
      std::fprintf(stderr, "fingerprints.json: %s\n", read.error().c_str());
      std::exit(70);
    }
    return std::move(*read);
  }();
  return list;
}

TableCheck check(const fs::path& folder, const Table& table) {
  TableCheck out{.folder = table.folder, .version = table.version};
  for (const FileRow& row : table.files) {
    // The lookup ignores case because a row's spelling may differ from the disk's, for example
    // "Archives/Bf1942/Game.rfa" against "archives/bf1942/game.rfa".
    std::optional<fs::path> file = con::resolve_path_nocase(folder, row.path);
    std::error_code ec;
    // The error_code overload keeps status() from throwing. A path that cannot be examined, or
    // that names a folder, has no regular-file type and so counts as missing.
    if (!file || !fs::is_regular_file(fs::status(*file, ec))) {
      out.missing.push_back(row.path);
      continue;
    }
    if (row.size) {
      uint64_t length = fs::file_size(*file, ec);
      // The error is tested along with the length, since file_size() returns a meaningless huge
      // number when it fails.
      if (ec || length != *row.size) {
        out.different.push_back(row.path);  // a file of the wrong size is never read
        continue;
      }
    }
    // This comes after the size test, so a row with a size but no digest can still end up as
    // different. It is unknown only when its size matches or is not recorded.
    if (!row.md5) {
      out.unknown.push_back(row.path);
      continue;
    }
    base::IoResult<Digest> digest = md5_file(*file);
    if (!digest) {
      out.different.push_back(row.path);
      continue;
    }
    std::string text = hex(*digest);
    if (text.size() == row.md5->size() && base::ascii_iequals(text, *row.md5)) {
      out.same += 1;
    } else {
      out.different.push_back(row.path);
    }
  }
  return out;
}

std::vector<TableCheck> check_all(const fs::path& install, const std::vector<Table>& list) {
  std::vector<TableCheck> checks;
  for (const Table& table : list) {
    std::optional<fs::path> folder = con::resolve_path_nocase(install, "Mods/" + table.folder);
    if (!folder) continue;
    TableCheck c = check(*folder, table);
    // c.folder must be compared before c is moved into the list. The search is linear over the
    // results kept so far.
    auto earlier = std::find_if(checks.begin(), checks.end(), [&](const TableCheck& k) { return k.folder == c.folder; });
    if (earlier == checks.end()) {
      // With two tables for one folder, counts of 10 then 12 replace the first result in its place
      // in the list, while 12 then 12 keep the first, because the comparison is strict.
      checks.push_back(std::move(c));
    } else if (c.same > earlier->same) {
      *earlier = std::move(c);
    }
  }
  return checks;
}

std::vector<TableCheck> check_all(const fs::path& install) { return check_all(install, tables()); }

}  // namespace fingerprint
