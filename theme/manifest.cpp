#include "theme/manifest.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <set>

#include "core/text.h"

namespace velmorant {
namespace {

using nlohmann::json;

constexpr const char* kSourceKinds[] = {"firmware", "block", "script"};

// A place in the manifest, as an error message names it: "graphics[3].width".
struct Field {
  const std::string& file;
  std::string path;

  [[noreturn]] void Fail(const std::string& problem) const { throw ManifestError(file, path, problem); }
  Field Member(const char* key) const { return {file, path.empty() ? key : path + "." + key}; }
  Field Item(std::size_t i) const { return {file, path + "[" + std::to_string(i) + "]"}; }
};

const json& MemberOf(const json& object, const Field& parent, const char* key) {
  const auto found = object.find(key);
  if (found == object.end()) parent.Member(key).Fail("missing");
  return *found;
}

void RequireObject(const json& value, const Field& field) {
  if (!value.is_object()) field.Fail("must be an object");
}

std::string TextOf(const json& value, const Field& field) {
  if (!value.is_string()) field.Fail("must be a text");
  return value.get<std::string>();
}

std::uint64_t WholeNumberOf(const json& value, const Field& field, std::uint64_t max) {
  if (!value.is_number_unsigned() || value.get<std::uint64_t>() > max)
    field.Fail("must be a whole number from 0 to " + std::to_string(max));
  return value.get<std::uint64_t>();
}

bool AllHex(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// 8 hexadecimal digits, as info --json shows an entry.
std::uint32_t EntryOf(const json& value, const Field& field) {
  const std::string text = TextOf(value, field);
  if (text.size() != 8 || !AllHex(text))
    field.Fail("must be 8 hexadecimal digits, not \"" + ShortenedForMessage(text) + "\"");
  return static_cast<std::uint32_t>(std::stoul(text, nullptr, 16));
}

std::string Sha256Of(const json& value, const Field& field) {
  std::string text = TextOf(value, field);
  if (text.size() != 64 || !AllHex(text)) field.Fail("must be 64 hexadecimal digits");
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

void ReadFormat(const json& root, const Field& top) {
  const Field format = top.Member("format");
  if (TextOf(MemberOf(root, top, "format"), format) != kThemeFormat)
    format.Fail(std::string("must be \"") + kThemeFormat + "\"");
  const Field version = top.Member("format_version");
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
  for (std::size_t i = 0; i < manifest.palette.size(); ++i) manifest.palette[i] = EntryOf(value[i], palette.Item(i));
}

ThemeGraphic GraphicOf(const json& value, const Field& field) {
  RequireObject(value, field);
  ThemeGraphic g;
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
  if (value.size() > kMaxThemeGraphics)
    graphics.Fail("has " + std::to_string(value.size()) + " graphics, more than a script may hold (" +
                  std::to_string(kMaxThemeGraphics) + ")");
  std::set<std::uint32_t> ids;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const ThemeGraphic g = GraphicOf(value[i], graphics.Item(i));
    if (!ids.insert(g.id).second) graphics.Item(i).Member("id").Fail(std::to_string(g.id) + " is listed twice");
    manifest.graphics.push_back(g);
  }
}

// nlohmann's message quotes what it read last, which may be a whole text
// of megabytes: that part is cut to a length a message can show.
std::string ShortParseError(const std::string& what) {
  const std::size_t bracket = what.find("] ");
  std::string message = bracket == std::string::npos ? what : what.substr(bracket + 2);
  constexpr std::string_view kLastRead = "last read: '";
  const std::size_t from = message.find(kLastRead);
  const std::size_t to = message.rfind('\'');
  if (from == std::string::npos || to == std::string::npos || to < from + kLastRead.size()) return message;
  const std::size_t start = from + kLastRead.size();
  return message.substr(0, start) + ShortenedForMessage(message.substr(start, to - start)) + message.substr(to);
}

// Bounds the nesting and the number of values from the text itself, in one
// pass before the parser builds anything: each value past the first of a
// list or object follows a comma, each list or object opens with a bracket.
void CheckShape(const std::string& text, const std::string& file) {
  int depth = 0;
  std::size_t values = 1;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxManifestDepth)
        throw ManifestError(file, "", "nests more than " + std::to_string(kMaxManifestDepth) + " levels deep");
      ++values;
    } else if (c == ']' || c == '}') {
      --depth;
    } else if (c == ',') {
      ++values;
    }
    if (values > kMaxManifestValues)
      throw ManifestError(file, "", "holds more than " + std::to_string(kMaxManifestValues) + " values");
  }
}

json ParseJson(const std::string& text, const std::string& file) {
  // The parser takes a NUL byte for the end of its input, and would read a
  // file with anything after one as the JSON before it.
  if (const std::size_t nul = text.find('\0'); nul != std::string::npos)
    throw ManifestError(file, "", "not valid JSON: a NUL byte at byte " + std::to_string(nul + 1));
  CheckShape(text, file);
  try {
    return json::parse(text);
  } catch (const json::exception& e) {
    // A syntax error, or a number too large for any type (1e820). "[json.
    // exception.parse_error.101] parse error at line 2, ...": the user
    // needs only what follows the bracket.
    throw ManifestError(file, "", "not valid JSON: " + ShortParseError(e.what()));
  }
}

std::string EntryText(std::uint32_t entry) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(8, '0');
  for (int i = 7; i >= 0; --i, entry >>= 4) text[static_cast<std::size_t>(i)] = kDigits[entry & 15];
  return text;
}

}  // namespace

ManifestError::ManifestError(const std::string& file, const std::string& field, const std::string& problem)
    : std::runtime_error(file + ": " + (field.empty() ? "" : field + ": ") + EscapedForMessage(problem)),
      field_(field) {}

ThemeManifest ReadThemeManifest(const std::string& text, const std::string& file) {
  const json root = ParseJson(text, file);
  const Field top{file, ""};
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
