// The fingerprints of the game's data folders (every file's path, size and MD5 digest, per folder and game
// version), read once from the built-in "fingerprints.json" text, and the check of an install's folders against
// them. A row whose size and digest are not recorded is never counted as the same: a file found for it is
// "unknown".
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

namespace fingerprint {

struct FileRow {
  std::string path;                 // relative to the folder, "/" between components
  std::optional<uint64_t> size;     // bytes; none: not recorded
  std::optional<std::string> md5;   // 32 hexadecimal digits, any case; none: not recorded

  bool operator==(const FileRow&) const = default;
};

struct Table {
  std::string folder;   // folder name under the install's Mods folder
  std::string version;  // the game version the rows describe
  std::vector<FileRow> files;

  bool operator==(const Table&) const = default;
};

struct TableCheck {
  std::string folder;
  std::string version;
  std::vector<std::string> different;  // present but size or digest differ, or unreadable; table order
  std::vector<std::string> missing;    // not found as a regular file; table order
  std::vector<std::string> unknown;    // present, but the row's size and digest are not recorded; table order
  uint64_t same = 0;                   // size and digest match

  bool operator==(const TableCheck&) const = default;
};

// Reads a fingerprint text: an array of tables {folder, version, files}, each row [path, size, md5]; a size or
// digest may be null where it is not recorded.
tl::expected<std::vector<Table>, std::string> load(std::string_view text);

std::string_view builtin_text();

// The built-in tables, parsed on first use; a broken built-in text stops the program with a message that begins
// with "fingerprints.json".
const std::vector<Table>& tables();

// Checks every row of `table` inside `folder`. Never fails; prints nothing.
TableCheck check(const std::filesystem::path& folder, const Table& table);

// Checks each table whose folder is under <install>/Mods; per folder name the table with the most identical
// files is kept, the earlier of equals.
std::vector<TableCheck> check_all(const std::filesystem::path& install, const std::vector<Table>& tables);
std::vector<TableCheck> check_all(const std::filesystem::path& install);

}  // namespace fingerprint
