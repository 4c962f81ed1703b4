#pragma once
// theme.json, the manifest of a theme folder: where the theme came from, and
// the exact values that its pictures and palette.gpl cannot carry: the 256
// palette entries with their alpha bytes, and for each graphic its size and
// the SHA-256 of its pixel indices, which tells whether its picture has been
// edited since the export.
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmorant {

inline constexpr const char* kThemeManifestName = "theme.json";
inline constexpr const char* kThemeFormat = "velmorant-theme";
inline constexpr int kThemeFormatVersion = 1;
// A manifest of 256 graphics is some 40 KB; one of 30,000 about 4 MiB. A
// larger file is refused before it is parsed.
inline constexpr std::uint64_t kMaxManifestSize = std::uint64_t{4} << 20;
// The manifest nests three levels deep; the parser stops well before a
// stranger's file nests deep enough to matter.
inline constexpr int kMaxManifestDepth = 16;
// Values in all: the 256 entries and five for each graphic, with room.
inline constexpr std::size_t kMaxManifestValues = 6 * std::size_t{65535} + 1024;
inline constexpr std::size_t kMaxThemeGraphics = 65535;

// The block header's texts, as UTF-8 (each stored byte read as Latin-1).
struct ThemeHeader {
  std::string name;
  std::string version;
  std::string date;
  bool operator==(const ThemeHeader&) const = default;
};

struct ThemeGraphic {
  std::uint32_t id = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::string pixels_sha256;  // 64 lower-case hexadecimal digits
  bool operator==(const ThemeGraphic&) const = default;
};

struct ThemeManifest {
  std::string source_file;  // the file name only, no folder
  std::string source_kind;  // "firmware", "block" or "script"
  std::optional<ThemeHeader> header;  // none for a bare script
  bool compressed = false;
  std::array<std::uint32_t, 256> palette{};  // stored entries: Y, Cb, Cr, alpha
  std::vector<ThemeGraphic> graphics;        // one per ID, in table order
  bool operator==(const ThemeManifest&) const = default;
};

// A manifest that cannot be read: the message names the file and the field.
class ManifestError : public std::runtime_error {
 public:
  ManifestError(const std::string& file, const std::string& field, const std::string& problem);
  const std::string& Field() const { return field_; }

 private:
  std::string field_;
};

// Reads and checks the whole manifest before anything else is done with it.
// Throws ManifestError; unknown fields are left alone.
ThemeManifest ReadThemeManifest(const std::string& text, const std::string& file);
// The manifest as JSON text, indented, ending in a line break.
std::string WriteThemeManifest(const ThemeManifest& manifest);

// "Im_ID_<id>.png": the picture of a graphic, named from its ID alone.
std::string ThemePictureName(std::uint32_t id);

}  // namespace velmorant
