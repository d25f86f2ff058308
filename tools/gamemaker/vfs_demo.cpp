// The file-system part of the demo game: archives laid out as an installed game lays them out, with contents
// that show each kind of archive at work. The texts are harmless comment-only scripts and small notes.
#include "gamemaker/vfs_demo.h"

#include <string>

#include "gamemaker/byte_writer.h"

namespace gamemaker {

namespace {

// A text of `lines` comment lines, long enough to need several segments when the lines are many.
base::Bytes comment_script(std::string_view title, int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += "rem " + std::string(title) + " line " + std::to_string(i) + "\n";
  return bytes_of(text);
}

}  // namespace

base::Bytes tiny_dds() {
  ByteWriter out;
  out.bytes("DDS ");
  out.u32(124);
  for (int i = 0; i < (120 + 16) / 4; ++i) out.u32(0);  // word by word: g++ 12 misreads a bulk fill here
  return out.take();
}

void add_vfs_demo(ModLayout& mod) {
  const RfaOptions best{.compression = RfaCompression::Lzo1x999, .segment_bytes = 0x8000};
  const RfaOptions fast{.compression = RfaCompression::Lzo1x1, .segment_bytes = 0x8000};
  const RfaOptions plain{};

  file_in(mod.loose, "Settings/demo_readme.txt").data =
      bytes_of("This demo game was written by corvalisk-makegame from the file formats.\n");

  auto& objects = archive_in(mod, "objects.rfa", best).files;
  file_in(objects, std::string(DEMO_PATCHED_PATH)).data = bytes_of("rem demo notes, first release\n");
  file_in(objects, "objects/common/demo_long.con").data = comment_script("long", 4000);

  auto& patch = archive_in(mod, "objects_001.rfa", fast).files;
  file_in(patch, std::string(DEMO_PATCHED_PATH)).data = bytes_of(DEMO_PATCHED_TEXT);

  auto& textures = archive_in(mod, "texture.rfa", plain).files;
  file_in(textures, "texture/demo_sky.dds").data = tiny_dds();

  auto& game = archive_in(mod, "bf1942/game.rfa", best).files;
  file_in(game, "bf1942/game/demo_notes.con").data = comment_script("game", 3);
}

}  // namespace gamemaker
