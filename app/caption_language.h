#pragma once
// The language of the window's captions. By default they stay as written
// (mostly Arabic); on request the Qt backend shows them in another language
// from a translation compiled at build time out of app/translations/*.ts.
#include <QString>
#include <QStringList>

class QTranslator;

namespace velmorant {

// The environment variable that asks for a language when the command line
// does not.
inline constexpr const char* kLanguageVariable = "VELMORANT_LANGUAGE";

// The languages there are captions for, besides the captions' own: "en".
QStringList CaptionLanguages();
// Loads the captions of `language` into `translator`; false when there are
// none for it.
bool LoadCaptions(QTranslator& translator, const QString& language);

}  // namespace velmorant
