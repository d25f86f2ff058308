// corvalisk-fingerprints <install>: measures every file that the built-in tables list in a clean install
// (size and MD5) and prints the fingerprint text in the layout of the built-in one, so that the rows it lacks
// can be filled in. A file that is not there keeps null for both and is named on standard error.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/platform.h"
#include "base/system.h"
#include "con-game/mod_dirs.h"
#include "content/fingerprint.h"
#include "content/md5.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args = base::program_args(argc, argv);
  if (args.size() != 1) {
    std::fputs("usage: corvalisk-fingerprints <install>\n", stderr);
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path install = base::path_from_utf8(args[0]);
  int absent = 0;
  std::string out = "[";
  const auto& tables = fingerprint::tables();
  for (size_t t = 0; t < tables.size(); ++t) {
    const fingerprint::Table& table = tables[t];
    out += fmt::format("{}\n  {{\"folder\": \"{}\", \"version\": \"{}\", \"files\": [", t ? "," : "", table.folder,
                       table.version);
    auto folder = con::resolve_path_nocase(install, "Mods/" + table.folder);
    for (size_t r = 0; r < table.files.size(); ++r) {
      const std::string& path = table.files[r].path;
      std::string size = "null", md5 = "null";
      std::optional<fs::path> file = folder ? con::resolve_path_nocase(*folder, path) : std::nullopt;
      std::error_code ec;
      if (file && fs::is_regular_file(*file, ec)) {
        if (auto digest = fingerprint::md5_file(*file)) {
          size = std::to_string(fs::file_size(*file, ec));
          md5 = "\"" + fingerprint::hex(*digest) + "\"";
        }
      }
      if (md5 == "null") {
        std::fputs(fmt::format("corvalisk-fingerprints: {}/{}: not there\n", table.folder, path).c_str(), stderr);
        ++absent;
      }
      out += fmt::format("{}\n    [\"{}\", {}, {}]", r ? "," : "", path, size, md5);
    }
    out += "\n  ]}";
  }
  out += "\n]\n";
  std::fputs(out.c_str(), stdout);
  return absent == 0 ? 0 : 1;
}
