// The content story's machine. Pack and mod files are written the way the real downloads are: CRLF scripts,
// mixed-case folders, stray read-me files, real .rfa archives.
#include "gamemaker/content_story.h"

#include <string>
#include <system_error>

#include "gamemaker/demo_game.h"
#include "gamemaker/game_folder.h"

namespace gamemaker {

namespace {

base::Bytes bytes(std::string_view text) { return base::Bytes(text.begin(), text.end()); }

base::IoResult<void> text_file(const std::filesystem::path& path, std::string_view text) {
  base::Bytes data = bytes(text);
  return write_file(path, data);
}

base::IoResult<void> archive(const std::filesystem::path& path, std::string_view name, std::string_view content) {
  const RfaFile files[] = {RfaFile{.name = std::string(name), .data = bytes(content)}};
  base::Bytes data = make_rfa(files, RfaOptions{.compression = RfaCompression::Lzo1x1});
  return write_file(path, data);
}

// A Wine registry file with the installer's key, the way Wine writes it: doubled backslashes, CRLF, a time stamp.
constexpr std::string_view SYSTEM_REG =
    "WINE REGISTRY Version 2\r\n"
    ";; All keys relative to \\\\Machine\r\n"
    "\r\n"
    "#arch=win64\r\n"
    "\r\n"
    "[Software\\\\Wow6432Node\\\\EA GAMES\\\\Battlefield 1942] 1734400000\r\n"
    "#time=1db4f1c2a3e5f00\r\n"
    "\"GAMEDIR\"=\"C:\\\\Program Files (x86)\\\\EA GAMES\\\\Battlefield 1942\"\r\n"
    "\"Language\"=\"English\"\r\n"
    "\"Version\"=\"1.61\"\r\n"
    "\r\n"
    "[Software\\\\Wow6432Node\\\\Microsoft\\\\DirectX] 1734400000\r\n"
    "\"Version\"=\"4.09.00.0904\"\r\n";

}  // namespace

base::IoResult<void> make_content_story(const std::filesystem::path& root) {
  const std::filesystem::path wine = root / STORY_WINE;
  if (auto made = make_demo_game(wine / STORY_GAME); !made) return made;
  if (auto written = text_file(wine / "system.reg", SYSTEM_REG); !written) return written;
  std::error_code ec;
  std::filesystem::create_directories(root / STORY_HOME, ec);
  if (ec) return tl::unexpected(base::os_error(ec.value()));

  // The HD Remaster's graphics pack as its zip unpacks: the "Graphics Mod" folder, with tools we do not use.
  const std::filesystem::path hd = root / STORY_DOWNLOADS / "Graphics Mod";
  if (auto w = text_file(hd / "Mods/bf1942/Settings/VideoDefault.con",
                         "rem HD video defaults\r\ngame.setTextureQuality 2\r\n");
      !w) {
    return w;
  }
  if (auto w = archive(hd / "Mods/bf1942/Archives/texture.rfa", "Texture/hd_grass.dds", "DDS stand-in"); !w) return w;
  if (auto w = text_file(hd / "ReadMe.TXT", "Copy the Mods folder over your game.\r\n"); !w) return w;
  if (auto w = text_file(hd / "dgVoodoo.conf", "[General]\r\n"); !w) return w;

  // The skies pack: one level archive.
  const std::filesystem::path sky = root / STORY_DOWNLOADS / "SkyboxMultiplayer";
  if (auto w = archive(sky / "mods/BF1942/archives/bf1942/levels/El_Alamein_006.rfa", "Textures/sky_day.dds",
                       "DDS stand-in");
      !w) {
    return w;
  }

  // Dropped into the content folder: a pack nobody catalogued and a mod of its own.
  const std::filesystem::path content = root / STORY_CONTENT;
  if (auto w = text_file(content / "Crisp HUD/Mods/bf1942/Menu/hud.con", "rem sharper HUD\r\n"); !w) return w;
  return text_file(content / "Demo_Night/Init.con",
                   "game.setCustomGameName \"Demo Night\"\r\ngame.setCustomGameVersion 0.3\r\n"
                   "game.addModPath Mods/Demo_Night/\r\ngame.addModPath Mods/bf1942/\r\n");
}

}  // namespace gamemaker
