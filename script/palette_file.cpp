#include "script/palette_file.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

#include "core/text.h"

namespace velmorant {
namespace {

constexpr std::size_t kMaxColours = 256;
constexpr std::size_t kAdobeShort = 768;
constexpr std::size_t kAdobeLong = 772;
// A file that would change nothing is more likely the wrong file.
constexpr const char* kNoColours = "the file holds no colours; a palette file needs at least one";

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

unsigned Red(DisplayColour c) { return c & 0xFF; }
unsigned Green(DisplayColour c) { return (c >> 8) & 0xFF; }
unsigned Blue(DisplayColour c) { return (c >> 16) & 0xFF; }
DisplayColour Colour(unsigned r, unsigned g, unsigned b) { return r | g << 8 | b << 16; }

void Put(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

std::string Number3(unsigned v) {
  std::string text = std::to_string(v);
  return std::string(3 - text.size(), ' ') + text;
}

Bytes WriteGimp(const std::array<DisplayColour, 256>& colours, const std::string& name) {
  Bytes out;
  Put(out, "GIMP Palette\nName: " + name + "\nColumns: 16\n#\n");
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const DisplayColour c = colours[i];
    Put(out, Number3(Red(c)) + " " + Number3(Green(c)) + " " + Number3(Blue(c)) + "\tIndex " + std::to_string(i) +
                 "\n");
  }
  return out;
}

// JASC files come from Windows programs: lines end in CR LF.
Bytes WriteJasc(const std::array<DisplayColour, 256>& colours) {
  Bytes out;
  Put(out, "JASC-PAL\r\n0100\r\n256\r\n");
  for (const DisplayColour c : colours)
    Put(out, std::to_string(Red(c)) + " " + std::to_string(Green(c)) + " " + std::to_string(Blue(c)) + "\r\n");
  return out;
}

Bytes WriteAdobe(const std::array<DisplayColour, 256>& colours, std::uint16_t transparent) {
  Bytes out;
  for (const DisplayColour c : colours) {
    out.push_back(static_cast<std::uint8_t>(Red(c)));
    out.push_back(static_cast<std::uint8_t>(Green(c)));
    out.push_back(static_cast<std::uint8_t>(Blue(c)));
  }
  // Count and transparent index, big-endian.
  out.insert(out.end(), {0x01, 0x00, static_cast<std::uint8_t>(transparent >> 8),
                         static_cast<std::uint8_t>(transparent & 0xFF)});
  return out;
}

// A text file cut into lines, numbered from 1, without their line ends.
class Lines {
 public:
  Lines(const Bytes& bytes, std::string file) : text_(bytes.begin(), bytes.end()), file_(std::move(file)) {
    // A byte-order mark some editors put first.
    if (text_.rfind("\xEF\xBB\xBF", 0) == 0) at_ = 3;
  }
  bool Next(std::string_view& line) {
    if (at_ >= text_.size()) return false;
    const std::size_t end = std::min(text_.find('\n', at_), text_.size());
    line = std::string_view(text_).substr(at_, end - at_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    at_ = end + 1;
    ++number_;
    return true;
  }
  [[noreturn]] void Fail(const std::string& what) const {
    throw PaletteFileError(file_ + ": line " + std::to_string(std::max(number_, 1)) + ": " + what);
  }
  [[noreturn]] void FailAtEnd(const std::string& what) const {
    throw PaletteFileError(file_ + ": line " + std::to_string(number_ + 1) + ": " + what);
  }

 private:
  std::string text_;
  std::string file_;
  std::size_t at_ = 0;
  int number_ = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The next word of `rest`, taken off it.
std::string_view Word(std::string_view& rest) {
  rest = Trim(rest);
  std::size_t end = 0;
  while (end < rest.size() && !IsBlank(rest[end])) ++end;
  const std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end);
  return word;
}

// The file's own text in a message: its start, with what a terminal or a
// message box would take for a command written out.
std::string Quoted(std::string_view text) {
  constexpr std::size_t kShown = 20;
  return "\"" + EscapedForMessage(text.substr(0, kShown)) + (text.size() > kShown ? "..." : "") + "\"";
}

bool AllDigits(std::string_view word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal number of digits only, leading zeros allowed; nothing when it
// exceeds `most`.
std::optional<unsigned> Decimal(std::string_view word, unsigned most) {
  const std::string_view digits = word.substr(std::min(word.find_first_not_of('0'), word.size()));
  if (digits.size() > 3) return std::nullopt;
  unsigned value = 0;
  for (const char c : digits) value = value * 10 + static_cast<unsigned>(c - '0');
  if (value > most) return std::nullopt;
  return value;
}

// A decimal number of 0..255 (what a colour channel holds).
unsigned Channel(std::string_view word, const Lines& lines, const char* what) {
  if (word.empty()) lines.Fail(std::string("the ") + what + " value is missing");
  if (!AllDigits(word)) lines.Fail(Quoted(word) + " is not a number");
  const std::optional<unsigned> value = Decimal(word, 255);
  if (!value) lines.Fail(std::string("the ") + what + " value " + Quoted(word) + " is outside 0..255");
  return *value;
}

DisplayColour ColourOfWords(std::string_view& rest, const Lines& lines) {
  const unsigned r = Channel(Word(rest), lines, "red");
  const unsigned g = Channel(Word(rest), lines, "green");
  const unsigned b = Channel(Word(rest), lines, "blue");
  return Colour(r, g, b);
}

void AddColour(PaletteFileContents& contents, DisplayColour c, const Lines& lines) {
  if (contents.colours.size() == kMaxColours) lines.Fail("more than 256 colours");
  contents.colours.push_back(c);
}

// GIMP: "GIMP Palette", header lines "Name:" and "Columns:", comments "#",
// then one colour a line: red, green, blue and an optional name.
PaletteFileContents ReadGimp(const Bytes& bytes, const std::string& file) {
  Lines lines(bytes, file);
  std::string_view line;
  if (!lines.Next(line) || Trim(line) != "GIMP Palette") lines.Fail("a GIMP palette starts with \"GIMP Palette\"");
  PaletteFileContents contents;
  while (lines.Next(line)) {
    std::string_view rest = Trim(line);
    if (rest.empty() || rest.front() == '#') continue;
    if (contents.colours.empty() && (rest.rfind("Name:", 0) == 0 || rest.rfind("Columns:", 0) == 0)) continue;
    const DisplayColour c = ColourOfWords(rest, lines);
    AddColour(contents, c, lines);
  }
  if (contents.colours.empty()) lines.FailAtEnd(kNoColours);
  return contents;
}

// JASC: "JASC-PAL", "0100", the count, then that many lines "red green blue".
PaletteFileContents ReadJasc(const Bytes& bytes, const std::string& file) {
  Lines lines(bytes, file);
  std::string_view line;
  if (!lines.Next(line) || Trim(line) != "JASC-PAL") lines.Fail("a JASC palette starts with \"JASC-PAL\"");
  if (!lines.Next(line)) lines.FailAtEnd("the version line \"0100\" is missing");
  if (Trim(line) != "0100") lines.Fail("the version is " + Quoted(Trim(line)) + ", not \"0100\"");
  if (!lines.Next(line)) lines.FailAtEnd("the number of colours is missing");
  const std::string_view count_text = Trim(line);
  if (!AllDigits(count_text)) lines.Fail(Quoted(count_text) + " is not a number of colours");
  const std::optional<unsigned> announced = Decimal(count_text, kMaxColours);
  if (!announced) lines.Fail("more than 256 colours (" + Quoted(count_text) + ")");
  if (*announced == 0) lines.Fail(kNoColours);
  const std::size_t count = *announced;
  PaletteFileContents contents;
  while (contents.colours.size() < count) {
    if (!lines.Next(line))
      lines.FailAtEnd("the file ends after " + std::to_string(contents.colours.size()) + " of " +
                      std::to_string(count) + " colours");
    std::string_view rest = line;
    const DisplayColour c = ColourOfWords(rest, lines);
    if (!Trim(rest).empty()) lines.Fail("more than three numbers: " + Quoted(Trim(rest)));
    contents.colours.push_back(c);
  }
  while (lines.Next(line))
    if (!Trim(line).empty()) lines.Fail("more colours than the " + std::to_string(count) + " the file announces");
  return contents;
}

std::uint16_t BE16(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}

// Adobe: 256 colours of red, green, blue bytes; the longer form adds the
// count of colours in use and the transparent index (0xFFFF: none).
PaletteFileContents ReadAdobe(const Bytes& bytes, const std::string& file) {
  if (bytes.size() != kAdobeShort && bytes.size() != kAdobeLong)
    throw PaletteFileError(file + ": " + std::to_string(bytes.size()) +
                           " bytes; an Adobe colour table has 768 or 772 bytes");
  std::size_t count = kMaxColours;
  PaletteFileContents contents;
  if (bytes.size() == kAdobeLong) {
    count = BE16(bytes, kAdobeShort);
    if (count == 0 || count > kMaxColours)
      throw PaletteFileError(file + ": byte 768: the table says it holds " + std::to_string(count) +
                             " colours; it holds 1 to 256");
    const std::uint16_t transparent = BE16(bytes, kAdobeShort + 2);
    if (transparent != 0xFFFF && transparent >= count)
      throw PaletteFileError(file + ": byte 770: the transparent index " + std::to_string(transparent) +
                             " is not one of the table's " + std::to_string(count) + " colours");
    if (transparent != 0xFFFF) contents.transparent = transparent;
  }
  for (std::size_t i = 0; i < count; ++i)
    contents.colours.push_back(Colour(bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]));
  return contents;
}

}  // namespace

std::optional<PaletteFileFormat> PaletteFormatOfName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
  const std::string extension = Lower(path.substr(dot));
  if (extension == ".gpl") return PaletteFileFormat::Gimp;
  if (extension == ".pal") return PaletteFileFormat::Jasc;
  if (extension == ".act") return PaletteFileFormat::Adobe;
  return std::nullopt;
}

Bytes WritePaletteFile(PaletteFileFormat format, const std::array<DisplayColour, 256>& colours,
                       const std::string& name, std::uint16_t transparent) {
  switch (format) {
    case PaletteFileFormat::Gimp: return WriteGimp(colours, name);
    case PaletteFileFormat::Jasc: return WriteJasc(colours);
    case PaletteFileFormat::Adobe: return WriteAdobe(colours, transparent);
  }
  return {};
}

PaletteFileContents ReadPaletteFile(PaletteFileFormat format, const Bytes& bytes, const std::string& file) {
  switch (format) {
    case PaletteFileFormat::Gimp: return ReadGimp(bytes, file);
    case PaletteFileFormat::Jasc: return ReadJasc(bytes, file);
    case PaletteFileFormat::Adobe: return ReadAdobe(bytes, file);
  }
  return {};
}

}  // namespace velmorant
