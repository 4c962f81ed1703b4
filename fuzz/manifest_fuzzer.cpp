// The theme manifest reader on any bytes: it either refuses them with a
// ManifestError that names the file, or gives a manifest that writes and
// reads back equal.
#include <string>

#include "fuzz/fuzz_input.h"
#include "theme/manifest.h"

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ThemeManifest manifest;
  try {
    manifest = ReadThemeManifest(text, "fuzz/theme.json");
  } catch (const ManifestError& e) {
    fuzz::Require(std::string(e.what()).rfind("fuzz/theme.json: ", 0) == 0, "an error that does not name the file");
    return 0;
  }
  fuzz::Require(manifest.graphics.size() <= kMaxThemeGraphics, "more graphics than a script may hold");
  for (const ThemeGraphic& g : manifest.graphics)
    fuzz::Require(g.pixels_sha256.size() == 64, "a pixel hash that is not 64 digits");
  const ThemeManifest again = ReadThemeManifest(WriteThemeManifest(manifest), "again");
  fuzz::Require(again == manifest, "a written manifest reads back different");
  return 0;
}
