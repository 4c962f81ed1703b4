// The English of the texts of boxes and dialogs: every text of the table has
// its English, each text the program makes finds its own entry, and the
// parts that vary (paths, numbers, reasons) come through.
#include "ui/message_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <stdexcept>

#include "temp_folder.h"
#include "ui/bmp_file.h"
#include "ui/file_system.h"
#include "ui/picture.h"

namespace ui {
namespace {

using ui_test::TempFolder;

// Matches a part that varies, such as {path}, and captures the name without its braces. A name
// with a capital, digit or underscore would not match, so FieldsOf would miss it and Filled would
// leave it in the text.
const std::regex kField("\\{([a-z]+)\\}");

// Returns a set so that a translation may put the parts in another order: "{path}: {reason}" and
// "{reason} ({path})" compare equal. The copy into a string is needed because sregex_iterator
// walks string iterators and s must outlive them.
std::set<std::string> FieldsOf(std::string_view text) {
  std::set<std::string> fields;
  const std::string s(text);
  for (auto it = std::sregex_iterator(s.begin(), s.end(), kField); it != std::sregex_iterator(); ++it)
    fields.insert((*it)[1]);
  return fields;
}

// A value for each part that varies, of the kind the program puts there.
std::string SampleOf(const std::string& field) {
  // The sample path deliberately contains a quote, a full stop and a space in a row, the same
  // characters that close a quoted path in texts such as the one for a file that cannot be opened.
  // An entry that stops at the first such place would split path and reason wrongly.
  static const std::map<std::string, std::string> samples = {
      {"path", "/home/user/my \"old\". files/demo.bin"},
      {"reason", "No such file or directory"},
      {"extension", "jpg"},
      {"patterns", "*.jpg;*.jpeg"},
      {"file", "/tmp/colours.gpl"},
      {"detail", "the red value is missing"},
      {"module", "velmorant-picture-qt.so"},
      {"limit", "64 MiB"},
  };
  const auto found = samples.find(field);
  // A field without a sample is taken to be a number. A new field that holds something else needs
  // its own line in the table above.
  return found != samples.end() ? found->second : "1234";
}

// Replaces each field by its sample and copies the text between them unchanged. last marks the end
// of the previous field: for "a {path} b" the loop adds "a " and the sample, and the return adds "
// b". Text without fields comes back as it is.
std::string Filled(std::string_view text) {
  std::string out;
  const std::string s(text);
  std::size_t last = 0;
  for (auto it = std::sregex_iterator(s.begin(), s.end(), kField); it != std::sregex_iterator(); ++it) {
    out += s.substr(last, it->position() - last) + SampleOf((*it)[1]);
    last = it->position() + it->length();
  }
  return out + s.substr(last);
}

// The sign of sizes ("148 × 112") is the one letter past ASCII that English
// texts use.
bool IsPlainAscii(std::string_view text) {
  // The sign takes two bytes in UTF-8, hence the erase of 2. Working on a copy lets the loop below
  // treat each remaining byte past 0x7F as a letter that should not be there.
  std::string rest(text);
  for (std::size_t at; (at = rest.find("\u00D7")) != std::string::npos;) rest.erase(at, 2);
  for (const char c : rest)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

TEST(MessageText, EveryTextHasEnglishThatKeepsItsParts) {
  // Keeps the loop from passing because the table is empty or nearly so.
  ASSERT_GT(MessageTexts().size(), 50u);
  for (const MessageText& text : MessageTexts()) {
    SCOPED_TRACE(std::string(text.original));
    // No French accent, no Arabic letter: untranslated text shows here.
    EXPECT_FALSE(text.english.empty());
    EXPECT_TRUE(IsPlainAscii(text.english)) << text.english;
    // A field lost or misspelt in the translation would drop a path or number from what the user
    // reads.
    EXPECT_EQ(FieldsOf(text.english), FieldsOf(text.original));
    EXPECT_EQ(std::regex_search(std::string(text.original), std::regex("\\}\\{")), false)
        << "two parts side by side cannot be told apart";
    // plain is optional: an entry without it uses its english text on the command line too, which
    // the last check of the loop expects.
    if (!text.plain.empty()) {
      EXPECT_TRUE(IsPlainAscii(text.plain)) << text.plain;
      EXPECT_EQ(FieldsOf(text.plain), FieldsOf(text.original));
      EXPECT_FALSE(text.plain.ends_with('.')) << text.plain;
    }
    // The text filled in finds its own entry, not an earlier one.
    EXPECT_EQ(EnglishOf(Filled(text.original)), Filled(text.english));
    EXPECT_EQ(EnglishOf(Filled(text.original), Wording::CommandLine),
              Filled(text.plain.empty() ? text.english : text.plain));
  }
}

TEST(MessageText, ShownTextsComeOutInEnglish) {
  struct Case {
    std::string shown, window, command_line;
  };
  // The command line wording mostly drops the quotes, the capital and the final full stop, and
  // joins the reason with a colon. The path is split off at the last place that fits: in the
  // second case it is /tmp/a". b and the reason is "Is a directory".
  const Case cases[] = {
      {"Impossible d'ouvrir le fichier \"/tmp/x.bin\". No such file or directory",
       "Cannot open the file \"/tmp/x.bin\". No such file or directory",
       "cannot open /tmp/x.bin: No such file or directory"},
      // A path may hold what follows it in the text.
      {"Impossible d'ouvrir le fichier \"/tmp/a\". b\". Is a directory",
       "Cannot open the file \"/tmp/a\". b\". Is a directory", "cannot open /tmp/a\". b: Is a directory"},
      // The reason is a text of its own.
      {"Impossible d'ouvrir le fichier \"big.bin\". Le fichier est trop volumineux (11 octets, au plus 10).",
       "Cannot open the file \"big.bin\". The file is too large (11 bytes, at most 10).",
       "cannot open big.bin: the file is too large (11 bytes, at most 10)"},
      {"Impossible d'ouvrir le fichier \"pipe\". Ce n'est pas un fichier ordinaire.",
       "Cannot open the file \"pipe\". It is not an ordinary file.", "cannot open pipe: not an ordinary file"},
      {"Impossible de créer le fichier \"out/a.GUI\". Permission denied",
       "Cannot create the file \"out/a.GUI\". Permission denied", "cannot create out/a.GUI: Permission denied"},
      {"Erreur de lecture du fichier \"d.bin\". Input/output error", "Cannot read the file \"d.bin\". Input/output error",
       "cannot read d.bin: Input/output error"},
      {"Impossible d'ouvrir le dossier \"pics/\". No such file or directory",
       "Cannot open the folder \"pics/\". No such file or directory",
       "cannot open the folder pics/: No such file or directory"},
      {"Extension de fichier image inconnue (.)", "Unknown picture file extension (.)",
       "unknown picture file extension (.)"},
      {"Extension de fichier image inconnue (.JPG)", "Unknown picture file extension (.JPG)",
       "unknown picture file extension (.JPG)"},
      {"Erreur de décompression", "Decompression error", "decompression error"},
      {"Tous (*.jpg;*.jpeg;*.bmp)", "All (*.jpg;*.jpeg;*.bmp)", "All (*.jpg;*.jpeg;*.bmp)"},
      // English texts are their own English, in both wordings.
      {"Too much colors for the palette! 1 colour was coded as the nearest colour of the palette.",
       "Too much colors for the palette! 1 colour was coded as the nearest colour of the palette.",
       "Too much colors for the palette! 1 colour was coded as the nearest colour of the palette."},
      {"/p/c.gpl: line 3: \"x\" is not a number", "/p/c.gpl: line 3: \"x\" is not a number",
       "/p/c.gpl: line 3: \"x\" is not a number"},
  };
  for (const Case& c : cases) {
    // Without a second argument EnglishOf gives the wording for windows.
    EXPECT_EQ(EnglishOf(c.shown), c.window);
    EXPECT_EQ(EnglishOf(c.shown, Wording::CommandLine), c.command_line);
  }
}

// The fallback text makes an action that unexpectedly succeeds show up as a mismatch instead of
// passing in silence.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

// The errors as the file system and the picture loader make them.
TEST(MessageText, ErrorsOfFilesAndPicturesHaveTheirEnglish) {
  TempFolder dir;
  // Eleven bytes are one more than the limit of 10 passed below. The content of photo.tif is
  // irrelevant as its extension is refused, and broken.bmp has the right first two bytes but no
  // header after them.
  WriteWholeFile(dir / "big.bin", Bytes(11));
  WriteWholeFile(dir / "photo.tif", Bytes{1});
  WriteWholeFile(dir / "broken.bmp", Bytes{'B', 'M'});
  // The / binds tighter than +, so dir / "missing.bin" is joined into a path before the text
  // around it is added. The expected texts need the real folder, which differs between runs.
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[&] { ReadWholeFile(dir / "missing.bin"); }, "cannot open " + dir / "missing.bin" + ": No such file or directory"},
      {[&] { ReadWholeFile(dir / "big.bin", 10); },
       "cannot open " + dir / "big.bin" + ": the file is too large (11 bytes, at most 10)"},
      {[&] { WriteWholeFile(dir / "none/x.bin", Bytes{1}); },
       "cannot create " + dir / "none/x.bin" + ": No such file or directory"},
      {[&] { ListFolder(dir / "none"); }, "cannot open the folder " + dir / "none" + ": No such file or directory"},
      {[&] { LoadPictureFile(dir / "photo.tif"); }, "unknown picture file extension (.tif)"},
      {[&] { LoadPictureFile(dir / "broken.bmp"); }, "invalid bitmap picture"},
  };
  for (const auto& [action, english] : cases) {
    const std::string shown = ErrorOf(action);
    EXPECT_EQ(InEnglish(shown, Wording::CommandLine), english) << shown;
  }
}

TEST(MessageText, TextsWithoutAnEntryStayAsTheyAre) {
  // The last two come close to entries on purpose: one lacks the quotes around the path, the other
  // has words between "Tous" and the bracket. EnglishOf reports no match as nullopt, while
  // InEnglish hands back the text it was given.
  for (const char* text : {"", "Something else", "Impossible d'ouvrir le fichier x", "Tous les chats (*.cat)"}) {
    EXPECT_EQ(EnglishOf(text), std::nullopt) << text;
    EXPECT_EQ(InEnglish(text), text);
  }
}

TEST(MessageText, FilterCaptionsTurnEnglishAndPatternsStay) {
  // A filter is a row of caption and pattern pairs separated by |. Translating must leave the
  // patterns alone, as they select the files, and "Bitmaps (*.bmp)" is the same in both languages.
  const std::string filter = "Tous (*.jpg;*.bmp)|*.jpg;*.bmp|Image PNG (*.png)|*.png|Bitmaps (*.bmp)|*.bmp";
  EXPECT_EQ(FilterCaptions(filter), (std::vector<std::string>{"Tous (*.jpg;*.bmp)", "Image PNG (*.png)", "Bitmaps (*.bmp)"}));
  EXPECT_EQ(FilterInEnglish(filter), "All (*.jpg;*.bmp)|*.jpg;*.bmp|PNG picture (*.png)|*.png|Bitmaps (*.bmp)|*.bmp");
  // A caption without patterns after it is no entry.
  EXPECT_EQ(FilterCaptions("Tous (*.x)"), std::vector<std::string>{});
  EXPECT_EQ(FilterInEnglish(""), "");
}

TEST(MessageText, SystemReasonsInTheLibrarysEnglish) {
  // strerror may answer in the language of the current locale, while strerrordesc_np, a GNU
  // extension, gives the untranslated description. A reason that is no system text passes through
  // unchanged.
  for (const int error : {ENOENT, EACCES, EISDIR, EFBIG})
    EXPECT_EQ(SystemReasonInEnglish(std::strerror(error)), ::strerrordesc_np(error));
  EXPECT_EQ(SystemReasonInEnglish("not found"), "not found");
}

}  // namespace
}  // namespace ui
