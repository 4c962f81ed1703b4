#pragma once
// The language of the window. By default its captions stay as written
// (mostly Arabic) and its boxes say what the program wrote; on request the
// Qt backend shows the captions in another language from a translation
// compiled at build time out of app/translations/*.ts, and the texts of its
// boxes and file dialogs from ui/message_text.h.
#include <QString>
#include <QStringList>

class QTranslator;

namespace ui {
class QtBackend;
}

namespace velmorant {

// The environment variable that asks for a language when the command line
// does not.
inline constexpr const char* kLanguageVariable = "VELMORANT_LANGUAGE";

// The languages there are captions for, besides the captions' own: "en".
QStringList CaptionLanguages();
// Loads the captions of `language` into `translator`; false when there are
// none for it.
bool LoadCaptions(QTranslator& translator, const QString& language);
// Shows the window of `backend` in `language`: the captions loaded into
// `captions`, which is installed into the application and must outlive the
// window, and the boxes and file dialogs in that language too. False, with
// nothing changed, when there are no captions in it.
bool ShowInLanguage(const QString& language, QTranslator& captions, ui::QtBackend& backend);

}  // namespace velmorant
