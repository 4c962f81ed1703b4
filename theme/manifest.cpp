/*
 * Turns a theme's manifest from JSON text into a ThemeManifest and back. Reading parses the text
 * within fixed bounds, then passes the root object from one field reader to the next. They fill
 * one shared manifest, and the first problem throws a ManifestError that names the place, so a
 * caller gets a complete manifest or none. Writing puts out the keys that the readers require, so
 * a field added on one side needs its counterpart on the other.
 */
#include "theme/manifest.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

#include "core/text.h"
#include "theme/json_reading.h"

namespace velmorant {
namespace {

using nlohmann::json;

// The message in ReadSource spells these out, so a new kind has to be added in both places.
constexpr const char* kSourceKinds[] = {"firmware", "block", "script"};

using Field = JsonField<ManifestError>;

void ReadFormat(const json& root, const Field& top) {
  const Field format = top.Member("format");
  if (TextOf(MemberOf(root, top, "format"), format) != kThemeFormat)
    format.Fail(std::string("must be \"") + kThemeFormat + "\"");
  const Field version = top.Member("format_version");
  // The bound is the whole 32-bit range, not the one known version, so that a 2 gets the message
  // about versions below instead of one about ranges.
  const std::uint64_t number = WholeNumberOf(MemberOf(root, top, "format_version"), version, 0xFFFFFFFF);
  if (number != kThemeFormatVersion)
    version.Fail(std::to_string(number) + " is not a version this program reads (" +
                 std::to_string(kThemeFormatVersion) + ")");
}

void ReadSource(const json& root, const Field& top, ThemeManifest& manifest) {
  const Field source = top.Member("source");
  const json& value = MemberOf(root, top, "source");
  RequireObject(value, source);
  manifest.source_file = TextOf(MemberOf(value, source, "file"), source.Member("file"));
  const Field kind = source.Member("kind");
  manifest.source_kind = TextOf(MemberOf(value, source, "kind"), kind);
  if (std::find(std::begin(kSourceKinds), std::end(kSourceKinds), manifest.source_kind) == std::end(kSourceKinds))
    kind.Fail("must be \"firmware\", \"block\" or \"script\"");
}

void ReadHeader(const json& root, const Field& top, ThemeManifest& manifest) {
  const Field header = top.Member("header");
  const json& value = MemberOf(root, top, "header");
  // The key must be present, but null is a valid value and leaves the optional empty.
  // WriteThemeManifest writes null for a manifest without a header.
  if (value.is_null()) return;
  RequireObject(value, header);
  manifest.header = ThemeHeader{TextOf(MemberOf(value, header, "name"), header.Member("name")),
                                TextOf(MemberOf(value, header, "version"), header.Member("version")),
                                TextOf(MemberOf(value, header, "date"), header.Member("date"))};
}

void ReadPalette(const json& root, const Field& top, ThemeManifest& manifest) {
  const Field palette = top.Member("palette");
  const json& value = MemberOf(root, top, "palette");
  if (!value.is_array() || value.size() != manifest.palette.size())
    palette.Fail("must be a list of 256 entries");
  // The size check above keeps value[i] inside the list. An entry "10808000" becomes 0x10808000,
  // and a bad fourth entry is reported at palette[3].
  for (std::size_t i = 0; i < manifest.palette.size(); ++i) manifest.palette[i] = EntryOf(value[i], palette.Item(i));
}

ThemeGraphic GraphicOf(const json& value, const Field& field) {
  RequireObject(value, field);
  ThemeGraphic g;
  // WholeNumberOf refuses a value over its maximum, so the narrowing casts lose nothing: a width
  // of 65535 passes and 65536 fails. Negative numbers and fractions, even 12.0, fail too, since
  // the parser does not hold them as unsigned.
  g.id = static_cast<std::uint32_t>(WholeNumberOf(MemberOf(value, field, "id"), field.Member("id"), 0xFFFFFFFF));
  g.width = static_cast<std::uint16_t>(WholeNumberOf(MemberOf(value, field, "width"), field.Member("width"), 0xFFFF));
  g.height =
      static_cast<std::uint16_t>(WholeNumberOf(MemberOf(value, field, "height"), field.Member("height"), 0xFFFF));
  g.pixels_sha256 = Sha256Of(MemberOf(value, field, "pixels_sha256"), field.Member("pixels_sha256"));
  return g;
}

// Each ID once: a theme has one picture per ID.
void ReadGraphics(const json& root, const Field& top, ThemeManifest& manifest) {
  const Field graphics = top.Member("graphics");
  const json& value = MemberOf(root, top, "graphics");
  if (!value.is_array()) graphics.Fail("must be a list");
  // Comes before the loop, so a list that is too long is refused before its items are read.
  if (value.size() > kMaxThemeGraphics)
    graphics.Fail("has " + std::to_string(value.size()) + " graphics, more than a script may hold (" +
                  std::to_string(kMaxThemeGraphics) + ")");
  std::set<std::uint32_t> ids;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const ThemeGraphic g = GraphicOf(value[i], graphics.Item(i));
    // insert gives false in second when the ID is already in the set. The place named is the later
    // entry, such as graphics[5].id.
    if (!ids.insert(g.id).second) graphics.Item(i).Member("id").Fail(std::to_string(g.id) + " is listed twice");
    manifest.graphics.push_back(g);
  }
}

}  // namespace

ManifestError::ManifestError(const std::string& file, const std::string& field, const std::string& problem)
    : std::runtime_error(file + ": " + (field.empty() ? "" : field + ": ") + EscapedForMessage(problem)),
      field_(field) {}

ThemeManifest ReadThemeManifest(const std::string& text, const std::string& file) {
  const json root = ParseBoundedJson<ManifestError>(text, file, {kMaxManifestDepth, kMaxManifestValues});
  // Fields made from this one copy the path but keep a reference to `file`, so they must not
  // outlive the caller's string.
  const Field top{file, ""};
  // find on a value that is not an object finds nothing, so without this check a list would be
  // reported as a missing "format".
  if (!root.is_object()) top.Fail("must hold one JSON object");
  ThemeManifest manifest;
  ReadFormat(root, top);
  ReadSource(root, top, manifest);
  ReadHeader(root, top, manifest);
  const Field compressed = top.Member("compressed");
  const json& flag = MemberOf(root, top, "compressed");
  if (!flag.is_boolean()) compressed.Fail("must be true or false");
  manifest.compressed = flag.get<bool>();
  ReadPalette(root, top, manifest);
  ReadGraphics(root, top, manifest);
  return manifest;
}

std::string WriteThemeManifest(const ThemeManifest& manifest) {
  using ordered = nlohmann::ordered_json;
  ordered root;
  root["format"] = kThemeFormat;
  root["format_version"] = kThemeFormatVersion;
  root["source"] = {{"file", manifest.source_file}, {"kind", manifest.source_kind}};
  // Set first so that the key is there even without a header, since ReadHeader requires it;
  // ordered_json also keeps it in this place when the next line replaces the value.
  root["header"] = nullptr;
  if (const auto& h = manifest.header) root["header"] = {{"name", h->name}, {"version", h->version}, {"date", h->date}};
  root["compressed"] = manifest.compressed;
  ordered palette = ordered::array();
  for (const std::uint32_t entry : manifest.palette) palette.push_back(EntryText(entry));
  root["palette"] = std::move(palette);
  ordered graphics = ordered::array();
  for (const ThemeGraphic& g : manifest.graphics) {
    graphics.push_back(
        {{"id", g.id}, {"width", g.width}, {"height", g.height}, {"pixels_sha256", g.pixels_sha256}});
  }
  root["graphics"] = std::move(graphics);
  // A file name that is not UTF-8 keeps its other characters.
  return root.dump(2, ' ', false, ordered::error_handler_t::replace) + "\n";
}

std::string ThemePictureName(std::uint32_t id) { return "Im_ID_" + std::to_string(id) + ".png"; }

}  // namespace velmorant
