// Writing game folders: mod folders with loose files and archives. Files are written whole; a folder that already
// holds a file of the same name gets it overwritten.
#include "gamemaker/game_folder.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "base/platform.h"
#include "base/files.h"

namespace gamemaker {

// Gathers a mod's files in memory and then writes them below a game folder. Writers fill a
// ModLayout through archive_in, file_in, text_file and append_lines, and nothing reaches the disk
// until write_mod runs. It writes the loose files and then the archives, and both kinds end in
// write_file. The first error is returned at once, and files written before it stay on disk.
std::filesystem::path mod_folder(const std::filesystem::path& game, std::string_view mod) {
  return game / "Mods" / std::string(mod);
}

base::IoResult<void> write_file(const std::filesystem::path& path, std::span<const uint8_t> data) {
  std::error_code ec;
  // A bare file name has no parent folder to create; `ec` then stays clear and the check below
  // passes.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) return tl::unexpected(base::os_error(ec.value()));
  return base::write_file_atomic(path, data);
}

base::IoResult<void> write_loose(const std::filesystem::path& mod_folder, std::string_view rel,
                                 std::span<const uint8_t> data) {
  // The relative path is UTF-8 text, as mod files name themselves, on every system.
  return write_file(mod_folder / base::path_from_utf8(rel), data);
}

base::IoResult<void> write_archive(const std::filesystem::path& mod_folder, std::string_view rel,
                                   std::span<const RfaFile> files, const RfaOptions& options) {
  return write_file(mod_folder / "Archives" / std::string(rel), make_rfa(files, options));
}

base::IoResult<void> write_mod(const std::filesystem::path& mod_folder, const ModLayout& mod) {
  std::error_code ec;
  // Made up front, so that a mod without any files still gets its folder.
  std::filesystem::create_directories(mod_folder, ec);
  if (ec) return tl::unexpected(base::os_error(ec.value()));
  for (const RfaFile& file : mod.loose) {
    if (auto written = write_loose(mod_folder, file.name, file.data); !written) return written;
  }
  for (const ArchiveLayout& archive : mod.archives) {
    if (auto written = write_archive(mod_folder, archive.path, archive.files, archive.options); !written) {
      return written;
    }
  }
  return {};
}

// An archive that is already there keeps its own options and `options` is ignored. The reference
// points into mod.archives: a later call that adds an archive may move the elements, so finish
// with one reference before asking for the next.
ArchiveLayout& archive_in(ModLayout& mod, std::string_view path, const RfaOptions& options) {
  auto found = std::find_if(mod.archives.begin(), mod.archives.end(),
                            [&](const ArchiveLayout& a) { return a.path == path; });
  if (found != mod.archives.end()) return *found;
  return mod.archives.emplace_back(ArchiveLayout{.path = std::string(path), .options = options, .files = {}});
}

// Names are compared byte for byte, so "Init.con" and "init.con" are two entries. As with
// archive_in, adding to `files` can invalidate the returned reference.
RfaFile& file_in(std::vector<RfaFile>& files, std::string_view name) {
  auto found = std::find_if(files.begin(), files.end(), [&](const RfaFile& f) { return f.name == name; });
  if (found != files.end()) return *found;
  return files.emplace_back(RfaFile{.name = std::string(name), .data = {}});
}

RfaFile text_file(std::string name, std::string_view text) {
  return RfaFile{.name = std::move(name), .data = base::Bytes(text.begin(), text.end())};
}

void append_lines(RfaFile& file, std::string_view text) {
  // An empty file gets no leading line end. Appending "b" to "a" gives "a\r\nb"; that last line
  // stays open until the next append closes it.
  if (!file.data.empty() && file.data.back() != '\n') file.data.insert(file.data.end(), {'\r', '\n'});
  file.data.insert(file.data.end(), text.begin(), text.end());
}

}  // namespace gamemaker
