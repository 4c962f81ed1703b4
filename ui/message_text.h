#pragma once
// The English of what the program says outside its controls: the texts of
// message boxes and error boxes, the titles of file dialogs and the captions
// of their filters. The program writes them as they always were, a few in
// French; the window shows them in English when asked to (--language en),
// and velmorant-cli always writes them in English. The captions of controls
// have their own translation (app/translations).
//
// Texts with parts that vary (a path, a number, the system's reason) are
// looked up by their template, so that every text the program can make
// from it has its English.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// One text as the program writes it, each part that varies named in braces:
// "Impossible d'ouvrir le fichier \"{path}\". {reason}". A part named
// {reason} is a text of its own (one of this table, or the system's reason
// for a failed file operation) and is put in English too; any other part
// is put in as it is.
struct MessageText {
  std::string_view original;
  std::string_view english;  // as the window shows it
  // As velmorant-cli writes it, in the lower-case style of its own lines;
  // empty when it writes the window's English.
  std::string_view plain = {};
};

// Every text the program shows, in the order they are tried. The English
// ones are there too, as themselves: a test fails for a text without an
// entry, whatever its language.
std::span<const MessageText> MessageTexts();

enum class Wording { Window, CommandLine };

// The English of a shown text, from the first entry whose template it fits;
// nothing when none fits.
std::optional<std::string> EnglishOf(std::string_view shown, Wording wording = Wording::Window);
// EnglishOf, or the text as it is.
std::string InEnglish(std::string_view shown, Wording wording = Wording::Window);

// The system's reason for a failed file operation in the C library's
// English: strerror speaks the user's language once the window set the
// locale. Any other text comes back as it is.
std::string SystemReasonInEnglish(std::string_view reason);

// The captions of a file dialog's filter "caption|patterns|caption|patterns".
std::vector<std::string> FilterCaptions(std::string_view filter);
// The filter with its captions in English and its patterns as they are.
std::string FilterInEnglish(std::string_view filter);

}  // namespace ui
