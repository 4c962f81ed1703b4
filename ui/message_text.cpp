/*
 * Takes a message that has already been put together, finds the template it was made from, and
 * words it again in English with the same varying parts. EnglishOf tries the cut templates in
 * table order with Fits, which also collects the parts, and Fill puts those parts into the English
 * or the command-line wording. A part called reason is translated in turn, by the table itself or
 * else by the system's error texts. File dialog filters are split at their bars, and their
 * captions take the same path. The table and the templates cut from it are the shared state, and
 * nothing here changes them once they are built.
 */
#include "ui/message_text.h"

#include <cstring>
#include <utility>

namespace ui {

namespace {

// Each row holds the original, its English and, where given, a shorter plain wording for the
// command line; a row of two texts leaves plain empty, and EnglishOf then uses the English. Rows
// are tried from the top and the first fit wins, so a row whose last or middle part could swallow
// a more special text must stand below it. A name in braces has to be spelt the same in all
// wordings of a row, because a name that the original lacks is filled with nothing. Sentences that
// can arrive as a {reason} need rows of their own.
constexpr MessageText kTexts[] = {
    // Files (ui/file_system.cpp, ui/picture_on_demand.cpp); the reasons last.
    {"Impossible d'ouvrir le fichier \"{path}\". {reason}", "Cannot open the file \"{path}\". {reason}",
     "cannot open {path}: {reason}"},
    {"Impossible de créer le fichier \"{path}\". {reason}", "Cannot create the file \"{path}\". {reason}",
     "cannot create {path}: {reason}"},
    {"Impossible d'écrire le fichier \"{path}\". {reason}", "Cannot write the file \"{path}\". {reason}",
     "cannot write {path}: {reason}"},
    {"Erreur de lecture du fichier \"{path}\". {reason}", "Cannot read the file \"{path}\". {reason}",
     "cannot read {path}: {reason}"},
    {"Impossible d'ouvrir le dossier \"{path}\". {reason}", "Cannot open the folder \"{path}\". {reason}",
     "cannot open the folder {path}: {reason}"},
    {"Impossible de créer le dossier \"{path}\". {reason}", "Cannot create the folder \"{path}\". {reason}",
     "cannot create the folder {path}: {reason}"},
    {"Impossible de charger le module d'images {module}. {reason}", "Cannot load the picture module {module}. {reason}",
     "cannot load the picture module {module}: {reason}"},
    {"Ce n'est pas un fichier ordinaire.", "It is not an ordinary file.", "not an ordinary file"},
    {"Le fichier est trop volumineux ({size} octets, au plus {max}).", "The file is too large ({size} bytes, at most {max}).",
     "the file is too large ({size} bytes, at most {max})"},
    {"Le fichier est trop volumineux.", "The file is too large.", "the file is too large"},

    // Pictures (ui/picture_loader.cpp, ui/picture_decoder.h, ui/bmp_file.cpp,
    // ui/picture.h, ui/png_encoder_qt.cpp).
    {"Extension de fichier image inconnue (.{extension})", "Unknown picture file extension (.{extension})",
     "unknown picture file extension (.{extension})"},
    {"Image bitmap incorrecte", "Invalid bitmap picture", "invalid bitmap picture"},
    {"Icône incorrecte", "Invalid icon", "invalid icon"},
    {"Image PNG incorrecte", "Invalid PNG picture", "invalid PNG picture"},
    {"Image PNG incorrecte (\"{path}\")", "Invalid PNG picture (\"{path}\")", "{path}: invalid PNG picture"},
    {"Image GIF incorrecte", "Invalid GIF picture", "invalid GIF picture"},
    {"Image JPEG incorrecte", "Invalid JPEG picture", "invalid JPEG picture"},
    {"L'image est trop grande (plus de {max} pixels de large ou de haut).",
     "The picture is too large (more than {max} pixels wide or high).",
     "the picture is too large (more than {max} pixels wide or high)"},
    {"L'image est trop grande pour être chargée (plus de {max} pixels).",
     "The picture is too large to load (more than {max} pixels).", "the picture is too large to load (more than {max} pixels)"},
    {"L'image est trop grande pour un fichier bitmap.", "The picture is too large for a bitmap file.",
     "the picture is too large for a bitmap file"},
    {"Une image ne peut être modifiée que si elle contient un bitmap", "A picture can be changed only when it holds a bitmap",
     "a picture can be changed only when it holds a bitmap"},
    {"A picture without pixels cannot be written as PNG.", "A picture without pixels cannot be written as PNG."},
    {"Not enough memory for the PNG picture.", "Not enough memory for the PNG picture."},
    {"PNG: {detail}", "PNG: {detail}"},

    // The default error box (ui/application.cpp).
    {"Erreur inconnue", "Unknown error", "unknown error"},

    // Opening (block/open_command.cpp, block/zlib_stream.cpp, script/script_loader.cpp).
    {"No Velmorant in this file!", "No Velmorant in this file!"},
    {"True Velmorant", "True Velmorant"},
    {"Binary Velmorant", "Binary Velmorant"},
    {"The script \"{path}\" is {size} bytes long; a script may be at most {max} MiB.",
     "The script \"{path}\" is {size} bytes long; a script may be at most {max} MiB."},
    {"The script inflates to more than {limit}; the file is not a valid GUI block.",
     "The script inflates to more than {limit}; the file is not a valid GUI block."},
    {"The compressed script of the GUI block in \"{name}\" does not inflate (zlib: {detail}). The file was not opened.",
     "The compressed script of the GUI block in \"{name}\" does not inflate (zlib: {detail}). The file was not opened."},
    {"The compressed script needs a preset dictionary, which this program does not have.",
     "The compressed script needs a preset dictionary, which this program does not have."},
    {"The script is too large to compress.", "The script is too large to compress."},
    // zlib's own words for what went wrong.
    {"data error", "data error"},
    {"buffer error", "buffer error"},
    {"stream error", "stream error"},
    {"insufficient memory", "insufficient memory"},
    {"incompatible version", "incompatible version"},
    {"No palette!", "No palette!"},
    {"No graphics!", "No graphics!"},
    {"Erreur de décompression", "Decompression error", "decompression error"},
    {"Too many graphics: only the first {count} were read. A script may hold at most {max} graphics, {mib} MiB of "
     "pixels, and no more code than its own size.",
     "Too many graphics: only the first {count} were read. A script may hold at most {max} graphics, {mib} MiB of "
     "pixels, and no more code than its own size."},

    // Editing, compiling and exporting (workbench/, block/compile_commands.cpp).
    {"Color Used in another graphics! Do you want to modify?", "Color Used in another graphics! Do you want to modify?"},
    {"A .{extension} picture cannot be imported: only .bmp, .png, .gif, .jpg and .jpeg pictures can.",
     "A .{extension} picture cannot be imported: only .bmp, .png, .gif, .jpg and .jpeg pictures can."},
    {"Too much colors for the palette! {count} colour was coded as the nearest colour of the palette.",
     "Too much colors for the palette! {count} colour was coded as the nearest colour of the palette."},
    {"Too much colors for the palette! {count} colours were coded as the nearest colour of the palette.",
     "Too much colors for the palette! {count} colours were coded as the nearest colour of the palette."},
    {"The graphics has not the same size! Do you want to continue?",
     "The graphics has not the same size! Do you want to continue?"},
    {"Do you want to compress it?", "Do you want to compress it?"},
    {"The file \"{path}\" already exists. Do you want to replace it?",
     "The file \"{path}\" already exists. Do you want to replace it?"},
    // The colour usage window (workbench/usage_window.cpp).
    // The longer forms first: a part of the shorter one would take their extra sentence.
    {"Swap palette entries {a} and {b}? Every graphic keeps its look, but firmware code that draws with fixed palette indices will draw the other colour. The transparent index moves with its entry, to {c}. Do you want to continue?",
     "Swap palette entries {a} and {b}? Every graphic keeps its look, but firmware code that draws with fixed palette indices will draw the other colour. The transparent index moves with its entry, to {c}. Do you want to continue?"},
    {"Swap palette entries {a} and {b}? Every graphic keeps its look, but firmware code that draws with fixed palette indices will draw the other colour. Do you want to continue?",
     "Swap palette entries {a} and {b}? Every graphic keeps its look, but firmware code that draws with fixed palette indices will draw the other colour. Do you want to continue?"},
    {"Merge palette entry {a} into entry {b}? Its pixels take index {b} and its colour; entry {a} stays in the palette, unused. Firmware code that draws with fixed palette indices may still use entry {a}. Entry {b} is the transparent index: those pixels become transparent. Do you want to continue?",
     "Merge palette entry {a} into entry {b}? Its pixels take index {b} and its colour; entry {a} stays in the palette, unused. Firmware code that draws with fixed palette indices may still use entry {a}. Entry {b} is the transparent index: those pixels become transparent. Do you want to continue?"},
    {"Merge palette entry {a} into entry {b}? Its pixels take index {b} and its colour; entry {a} stays in the palette, unused. Firmware code that draws with fixed palette indices may still use entry {a}. Entry {a} is the transparent index and stays so: those pixels become visible. Do you want to continue?",
     "Merge palette entry {a} into entry {b}? Its pixels take index {b} and its colour; entry {a} stays in the palette, unused. Firmware code that draws with fixed palette indices may still use entry {a}. Entry {a} is the transparent index and stays so: those pixels become visible. Do you want to continue?"},
    {"Merge palette entry {a} into entry {b}? Its pixels take index {b} and its colour; entry {a} stays in the palette, unused. Firmware code that draws with fixed palette indices may still use entry {a}. Do you want to continue?",
     "Merge palette entry {a} into entry {b}? Its pixels take index {b} and its colour; entry {a} stays in the palette, unused. Firmware code that draws with fixed palette indices may still use entry {a}. Do you want to continue?"},
    {"The compiled GUI block is {size} bytes long and does not fit the 65,536-byte slot of the firmware. Nothing was "
     "written.",
     "The compiled GUI block is {size} bytes long and does not fit the 65,536-byte slot of the firmware. Nothing was "
     "written."},
    {"The GUI block of this firmware has only {size} bytes up to the end of the file, fewer than its 65,536-byte slot. "
     "Nothing was written.",
     "The GUI block of this firmware has only {size} bytes up to the end of the file, fewer than its 65,536-byte slot. "
     "Nothing was written."},
    {"The graphic {id} is {width} \u00D7 {height} pixels, too large to export (at most {max} pixels).",
     "The graphic {id} is {width} \u00D7 {height} pixels, too large to export (at most {max} pixels)."},
    {"The changes have not been compiled! Do you want to quit and lose them?",
     "The changes have not been compiled! Do you want to quit and lose them?"},
    {"The changes have not been compiled! Do you want to open another file and lose them?",
     "The changes have not been compiled! Do you want to open another file and lose them?"},

    // Recovery after a run that died (session/session_commands.cpp), and the
    // buttons of its question (ui/dialogs.h).
    {"Recover the unsaved changes to {name} from {time}? The file \"{path}\" is gone: Recover opens the recovered "
     "script on its own.",
     "Recover the unsaved changes to {name} from {time}? The file \"{path}\" is gone: Recover opens the recovered "
     "script on its own."},
    {"Recover the unsaved changes to {name} from {time}? The file \"{path}\" has changed since (its size, time or "
     "content): Recover opens the recovered script on its own.",
     "Recover the unsaved changes to {name} from {time}? The file \"{path}\" has changed since (its size, time or "
     "content): Recover opens the recovered script on its own."},
    {"Recover the unsaved changes to {name} from {time}?", "Recover the unsaved changes to {name} from {time}?"},
    {"Recover", "Recover"},
    {"Discard", "Discard"},
    {"Later", "Later"},
    {"{count} runs of the editor ended with changes that no compile picked up. Choose what to do with each copy "
     "(one may be recovered):",
     "{count} runs of the editor ended with changes that no compile picked up. Choose what to do with each copy "
     "(one may be recovered):"},
    {"File", "File"},
    {"Saved", "Saved"},
    {"Do", "Do"},
    {"Note", "Note"},
    {"OK", "OK"},
    {"Discard all", "Discard all"},
    {"Later for all", "Later for all"},
    {"the file is gone", "the file is gone"},
    {"the file has changed", "the file has changed"},

    // Palette files (script/palette_file.cpp).
    {"{file}: line {line}: {detail}", "{file}: line {line}: {detail}"},
    {"{file}: byte {byte}: {detail}", "{file}: byte {byte}: {detail}"},
    {"{file}: {size} bytes; an Adobe colour table has 768 or 772 bytes",
     "{file}: {size} bytes; an Adobe colour table has 768 or 772 bytes"},

    // Themes (theme/theme_commands.cpp, theme/manifest.cpp).
    {"One graphic of the theme has another size than in this file ({id}). Do you want to replace it at the "
     "theme's size?",
     "One graphic of the theme has another size than in this file ({id}). Do you want to replace it at the "
     "theme's size?"},
    {"{count} graphics of the theme have another size than in this file ({ids}). Do you want to replace them at "
     "the theme's size?",
     "{count} graphics of the theme have another size than in this file ({ids}). Do you want to replace them at "
     "the theme's size?"},
    {"Theme {folder} applied:\n{report}", "Theme {folder} applied:\n{report}"},
    {"The pictures of the theme {folder} hold more than {max} pixels together, more than this program takes.",
     "The pictures of the theme {folder} hold more than {max} pixels together, more than this program takes."},
    {"{file}: not valid JSON: {detail}", "{file}: not valid JSON: {detail}"},
    {"{file}: must hold one JSON object", "{file}: must hold one JSON object"},
    {"{file}: nests more than {max} levels deep", "{file}: nests more than {max} levels deep"},
    {"{file}: holds more than {max} values", "{file}: holds more than {max} values"},
    {"{file}: {field}: missing", "{file}: {field}: missing"},
    {"{file}: {field}: must be an object", "{file}: {field}: must be an object"},
    {"{file}: {field}: must be a text", "{file}: {field}: must be a text"},
    {"{file}: {field}: must be true or false", "{file}: {field}: must be true or false"},
    {"{file}: {field}: must be a list", "{file}: {field}: must be a list"},
    {"{file}: {field}: must be a list of {count} entries", "{file}: {field}: must be a list of {count} entries"},
    {"{file}: {field}: must be a whole number from 0 to {max}", "{file}: {field}: must be a whole number from 0 to {max}"},
    {"{file}: {field}: must be 8 hexadecimal digits, not \"{text}\"",
     "{file}: {field}: must be 8 hexadecimal digits, not \"{text}\""},
    {"{file}: {field}: must be 64 hexadecimal digits", "{file}: {field}: must be 64 hexadecimal digits"},
    {"{file}: {field}: must be \"{value}\"", "{file}: {field}: must be \"{value}\""},
    {"{file}: {field}: {number} is not a version this program reads ({version})",
     "{file}: {field}: {number} is not a version this program reads ({version})"},
    {"{file}: {field}: has {count} graphics, more than a script may hold ({max})",
     "{file}: {field}: has {count} graphics, more than a script may hold ({max})"},
    {"{file}: {field}: {id} is listed twice", "{file}: {field}: {id} is listed twice"},

    // Sheets (theme/sheet.cpp, theme/sheet_commands.cpp).
    {"{file}: not a sheet: nested more than {max} levels deep",
     "{file}: not a sheet: nested more than {max} levels deep"},
    {"{file}: {field}: must be a list or an object",
     "{file}: {field}: must be a list or an object"},
    {"{file}: {field}: has {count} frames, more than a script may hold ({max})",
     "{file}: {field}: has {count} frames, more than a script may hold ({max})"},
    {"{file}: {field}: \"{name}\" is not a graphic's name (Im_ID_<ID>, or Im_ID_<ID>_<n> for a shared ID)",
     "{file}: {field}: \"{name}\" is not a graphic's name (Im_ID_<ID>, or Im_ID_<ID>_<n> for a shared ID)"},
    {"{file}: {field}: the name is given to two frames",
     "{file}: {field}: the name is given to two frames"},
    {"{file}: {field}: has no pixels (w or h is 0)",
     "{file}: {field}: has no pixels (w or h is 0)"},
    {"{file}: {field}: rotated frames cannot be taken back: export the sheet without rotation",
     "{file}: {field}: rotated frames cannot be taken back: export the sheet without rotation"},
    {"{file}: {field}: trimmed frames cannot be taken back: export the sheet without trimming",
     "{file}: {field}: trimmed frames cannot be taken back: export the sheet without trimming"},
    {"{file}: {field}: names no frame of the sheet",
     "{file}: {field}: names no frame of the sheet"},
    {"{file}: {field}: the frame is listed twice",
     "{file}: {field}: the frame is listed twice"},
    {"{file}: {field}: must be a number from 1 to 65535",
     "{file}: {field}: must be a number from 1 to 65535"},
    {"{file}: {field}: the sheet is {width} x {height} pixels, more than {max} pixels in all",
     "{file}: {field}: the sheet is {width} x {height} pixels, more than {max} pixels in all"},
    {"{file}: the sheet is {width} x {height} pixels, more than {max} pixels in all",
     "{file}: the sheet is {width} x {height} pixels, more than {max} pixels in all"},
    {"{file}: {field}: the frame ({rect}) reaches outside the {width} x {height} sheet",
     "{file}: {field}: the frame ({rect}) reaches outside the {width} x {height} sheet"},
    {"{file}: {field}: the frame ({rect}) overlaps frame {name} ({other})",
     "{file}: {field}: the frame ({rect}) overlaps frame {name} ({other})"},
    {"{file}: not a PNG picture",
     "{file}: not a PNG picture"},
    {"{file}: meta.size: {width} x {height} is not the size of {picture} ({size})",
     "{file}: meta.size: {width} x {height} is not the size of {picture} ({size})"},
    {"{file}: the picture could not be read at its size",
     "{file}: the picture could not be read at its size"},
    {"The sheet would be {width} x {height} pixels, more than {max} pixels in all: nothing was written.",
     "The sheet would be {width} x {height} pixels, more than {max} pixels in all: nothing was written."},
    {"The sheet would be {width} x {height} pixels, too large for a picture.",
     "The sheet would be {width} x {height} pixels, too large for a picture."},
    {"The script has no graphic with pixels: there is no sheet to export.",
     "The script has no graphic with pixels: there is no sheet to export."},
    {"One frame of the sheet has another size than its graphic ({name}). Do you want to replace it at the sheet's size?",
     "One frame of the sheet has another size than its graphic ({name}). Do you want to replace it at the sheet's size?"},
    {"{count} frames of the sheet have another size than their graphics ({names}). Do you want to replace them at the sheet's size?",
     "{count} frames of the sheet have another size than their graphics ({names}). Do you want to replace them at the sheet's size?"},

    // The title of the boxes and those of the file dialogs (app/main_window.h).
    {"Velmorant Editor", "Velmorant Editor"},
    {"Open firmware or script", "Open firmware or script"},
    {"Insert into firmware image", "Insert into firmware image"},
    {"Load picture", "Load picture"},
    {"Add the colours of a folder's pictures", "Add the colours of a folder's pictures"},
    {"Save palette file", "Save palette file"},
    {"Load palette file", "Load palette file"},
    {"Apply theme: choose its theme.json", "Apply theme: choose its theme.json"},
    {"Import sheet: choose its PNG", "Import sheet: choose its PNG"},

    // The captions of the file dialogs' filters (app/main_window.cpp).
    {"firmware [{patterns}]", "firmware [{patterns}]"},
    {"Velmorant [{patterns}]", "Velmorant [{patterns}]"},
    {"firmware, Velmorant [{patterns}]", "firmware, Velmorant [{patterns}]"},
    {"Toutes les images ({patterns})", "All pictures ({patterns})"},
    {"Tous ({patterns})", "All ({patterns})"},
    {"Fichier image JPEG ({patterns})", "JPEG picture file ({patterns})"},
    {"Bitmaps ({patterns})", "Bitmaps ({patterns})"},
    {"Image PNG ({patterns})", "PNG picture ({patterns})"},
    {"Image GIF ({patterns})", "GIF picture ({patterns})"},
    {"Palette files ({patterns})", "Palette files ({patterns})"},
    {"GIMP ({patterns})", "GIMP ({patterns})"},
    {"JASC ({patterns})", "JASC ({patterns})"},
    {"Adobe ({patterns})", "Adobe ({patterns})"},
    {"Theme ({patterns})", "Theme ({patterns})"},
    {"Sheet ({patterns})", "Sheet ({patterns})"},
    {"JSON ({patterns})", "JSON ({patterns})"},
};

// A piece of a template: a literal text, or the name of a part that varies.
struct Piece {
  // Pieces never stores an empty literal, so this is empty exactly when the piece is a field.
  std::string_view literal;
  // The name without its braces, empty for a literal; Fits and Fill test this member to tell the
  // two kinds apart.
  std::string_view field;
};

// Accepts one or more letters from a to z and nothing else. A digit, a capital, a space or an
// underscore makes the braces ordinary text, so a new template has to keep to names such as {path}
// or {count}.
bool IsFieldName(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name)
    if (c < 'a' || c > 'z') return false;
  // Reached only with at least one character seen, since the empty name of "{}" was turned away
  // above.
  return true;
}

// Cuts a template into literals and fields in their order: "cannot open {path}: {reason}" gives
// the literal "cannot open ", the field path, the literal ": " and the field reason. Two literals
// never stand next to each other, and an empty text gives no pieces. The pieces are views into the
// text passed in, which must outlive them.
std::vector<Piece> Pieces(std::string_view text) {
  std::vector<Piece> pieces;
  std::size_t start = 0;
  // Here start is the first character not yet stored in a piece, while open runs ahead over the
  // opening braces; the text between them is pending literal.
  for (std::size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
    const std::size_t close = text.find('}', open);
    // Without a closing brace from here on there can be no further field, so the rest of the text
    // becomes literal after the loop.
    if (close == std::string_view::npos) break;
    const std::string_view name = text.substr(open + 1, close - open - 1);
    // Start stays where it is, so the rejected brace remains part of the pending literal. The
    // search goes on just behind this brace and not behind the closing one, so in "{x{name}" the
    // inner {name} is still found and "{x" becomes literal.
    if (!IsFieldName(name)) continue;
    // Skipped when a field opens the text or directly follows another field; this keeps empty
    // literals out of the list.
    if (open > start) pieces.push_back({text.substr(start, open - start), {}});
    pieces.push_back({{}, name});
    start = close + 1;
    // Moves the search to the closing brace, so that the loop's step looks for the next field
    // behind it.
    open = close;
  }
  // Stores what follows the last field, or the whole text when it has no field at all.
  if (start < text.size()) pieces.push_back({text.substr(start), {}});
  return pieces;
}

// A row of the table with its original already cut, ready for matching. The other wordings are cut
// in Fill, and only for the row that fits.
struct Template {
  const MessageText* text;
  std::vector<Piece> pieces;  // of the original
};

// Cuts the originals once, at the first call, and hands out the same list afterwards. A static
// inside the function is initialised by one thread while others wait, and it does not depend on
// the order in which static objects of different source files are set up. The list keeps the order
// of kTexts, on which the choice of the first fitting row rests.
const std::vector<Template>& Templates() {
  static const std::vector<Template> templates = [] {
    std::vector<Template> all;
    // The loop variable has to be a reference: its address is kept in the Template, and the
    // address of a copy would dangle after the turn of the loop.
    for (const MessageText& text : kTexts) all.push_back({&text, Pieces(text.original)});
    return all;
  }();
  return templates;
}

using Parts = std::vector<std::pair<std::string_view, std::string_view>>;  // name, value

// Whether `shown` is what pieces[k...] make, with the parts that vary taking
// as much as they can (a path may hold the text that follows it; a reason
// never does). The parts go to `parts`.
bool Fits(const std::vector<Piece>& pieces, std::size_t k, std::string_view shown, Parts& parts) {
  // With no piece left, the text must be used up too; otherwise a template would also fit a longer
  // text that merely begins like it.
  if (k == pieces.size()) return shown.empty();
  const Piece& piece = pieces[k];
  if (piece.field.empty()) {
    // A literal has one possible place, the start of what is left, so there is nothing to try
    // again here; a failure goes back to the field before it, which then tries a shorter value.
    return shown.starts_with(piece.literal) && Fits(pieces, k + 1, shown.substr(piece.literal.size()), parts);
  }
  // A field at the end of the template takes all that is left, even nothing, so "PNG: " with an
  // empty detail still fits. This step cannot fail, so what it adds to parts needs no undoing.
  if (k + 1 == pieces.size()) {
    parts.emplace_back(piece.field, shown);
    return true;
  }
  // The field can end only where the literal behind it begins. Were another field to follow
  // directly, this would be empty, and rfind would then offer each position in turn.
  const std::string_view next = pieces[k + 1].literal;
  // Goes from the last place of the literal to the first. With "{file}: {field}: missing" and
  // "a.json: graphics: missing", the last ": " is at 16 and would make file "a.json: graphics",
  // but then "missing" is left and ": missing" is not found in it. The next try, at 6, gives file
  // "a.json" and field "graphics", and fits. The test for 0 ends the search: at - 1 would wrap
  // round to npos there, and rfind would begin again from the end for ever.
  for (std::size_t at = shown.rfind(next); at != std::string_view::npos;
       at = at == 0 ? std::string_view::npos : shown.rfind(next, at - 1)) {
    // Added before the rest is tried, so that parts lists the fields from left to right.
    parts.emplace_back(piece.field, shown.substr(0, at));
    if (Fits(pieces, k + 1, shown.substr(at), parts)) return true;
    // Takes back the failed try. Since deeper calls do the same, parts is as it was on entry
    // whenever Fits gives false.
    parts.pop_back();
  }
  return false;
}

// Gives the first value stored under the name. A template that names a part several times, as the
// merge question does with {a} and {b}, stores one value for each place, and the one furthest left
// is used throughout. A name that was not stored gives an empty view, the same as a part that was
// empty.
std::string_view ValueOf(const Parts& parts, std::string_view name) {
  for (const auto& [field, value] : parts)
    if (field == name) return value;
  return {};
}

// Builds the new wording as a string of its own, so the result does not depend on the message that
// parts looks into. The order of the fields may differ from the original's, because values are
// looked up by name.
std::string Fill(std::string_view wording, const Parts& parts, Wording style) {
  std::string out;
  for (const Piece& piece : Pieces(wording)) {
    if (piece.field.empty()) {
      // Literals are copied as they stand, including braces that do not enclose a field name.
      out += piece.literal;
    } else if (piece.field == "reason") {
      const std::string_view reason = ValueOf(parts, piece.field);
      // A reason may be a sentence of the table or an error text of the system, and the table is
      // asked first. The style is handed on so that both halves agree: the command line gets "not
      // an ordinary file" behind the colon, a box gets "It is not an ordinary file." as a
      // sentence. The recursion ends because a reason is shorter than the message it was cut from,
      // the rows with a {reason} having literal text as well.
      out += EnglishOf(reason, style).value_or(SystemReasonInEnglish(reason));
    } else {
      // Other parts, such as paths, sizes and names, go over unchanged, and so does a {detail}.
      out += ValueOf(parts, piece.field);
    }
  }
  return out;
}

// Splits a filter of the form "caption|patterns|caption|patterns" at its bars, so captions have
// even places and patterns odd ones. Empty pieces are kept, since dropping one would shift all
// that follow. There is always at least one piece, an empty one for an empty filter, and a bar at
// the end gives an empty last piece. The pieces are views into the filter.
std::vector<std::string_view> FilterPieces(std::string_view filter) {
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0;;) {
    const std::size_t bar = filter.find('|', start);
    pieces.push_back(filter.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    // No bar was left, so the piece just stored was the last one; this is the loop's only way out.
    if (bar == std::string_view::npos) return pieces;
    start = bar + 1;
  }
}

}  // namespace

// Gives the rows in table order. The span looks at a constant with static lifetime, so callers may
// keep it.
std::span<const MessageText> MessageTexts() { return kTexts; }

// Gives nullopt when no row fits, which lets a caller tell an unknown text from one whose English
// equals the original. For example, 'Impossible d'ouvrir le fichier "/a/b.bin". Ce n'est pas un
// fichier ordinaire.' gives 'cannot open /a/b.bin: not an ordinary file' for the command line and
// 'Cannot open the file "/a/b.bin". It is not an ordinary file.' otherwise.
std::optional<std::string> EnglishOf(std::string_view shown, Wording wording) {
  for (const Template& t : Templates()) {
    Parts parts;
    if (!Fits(t.pieces, 0, shown, parts)) continue;
    // The plain wording is used only when it was asked for and the row has one; most rows that are
    // already English have none and give their English to the command line too.
    const bool plain = wording == Wording::CommandLine && !t.text->plain.empty();
    return Fill(plain ? t.text->plain : t.text->english, parts, wording);
  }
  return std::nullopt;
}

// For callers that must show something in any case: a text that no row fits comes back unchanged.
std::string InEnglish(std::string_view shown, Wording wording) {
  return EnglishOf(shown, wording).value_or(std::string(shown));
}

// Looks for the error number whose text in the current locale is exactly this reason, then gives
// that error's English text. It works only while the message locale is the one in which the reason
// was made. A text that belongs to no error number is returned as it came.
std::string SystemReasonInEnglish(std::string_view reason) {
  // The error numbers of Linux end well below 256.
  for (int error = 1; error < 256; ++error) {
    // strerror follows the locale of the process, so this compares with the translated text. Its
    // result may be overwritten by the next call and is therefore not kept.
    if (reason != std::strerror(error)) continue;
    // The glibc function that gives the untranslated description, or null for a number it does not
    // know; strerror has a text even for those, so the null has to be handled.
    const char* english = ::strerrordesc_np(error);
    return english != nullptr ? english : std::string(reason);
  }
  return std::string(reason);
}

// Gives the captions without their patterns, in the order of the filter: "Bitmaps
// (*.bmp)|*.bmp|Image PNG (*.png)|*.png" gives "Bitmaps (*.bmp)" and "Image PNG (*.png)". The
// captions are copies and may outlive the filter.
std::vector<std::string> FilterCaptions(std::string_view filter) {
  const std::vector<std::string_view> pieces = FilterPieces(filter);
  std::vector<std::string> captions;
  // Steps from caption to caption. A last piece with no patterns behind it is not counted as a
  // caption, so an empty filter gives an empty list.
  for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) captions.emplace_back(pieces[i]);
  return captions;
}

// Rewords the captions and puts the filter together again with the same number of pieces in the
// same places, so an index into the filter still means the same entry. The example of
// FilterCaptions becomes "Bitmaps (*.bmp)|*.bmp|PNG picture (*.png)|*.png".
std::string FilterInEnglish(std::string_view filter) {
  const std::vector<std::string_view> pieces = FilterPieces(filter);
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out += '|';
    // Only a piece at an even place with patterns behind it is a caption, the same rule as in
    // FilterCaptions. Patterns must stay letter for letter, because they select the files; a
    // caption that the table does not know stays as well.
    out += i % 2 == 0 && i + 1 < pieces.size() ? InEnglish(pieces[i]) : std::string(pieces[i]);
  }
  return out;
}

}  // namespace ui
