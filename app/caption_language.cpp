/*
 * Puts a compiled caption translation into the application and switches the backend's own texts to
 * match, once the language is known to be on offer.
 */
#include "app/caption_language.h"

#include <QCoreApplication>
#include <QTranslator>

#include "ui/qt/qt_backend.h"

namespace velmorant {

QStringList CaptionLanguages() { return {"en"}; }

bool LoadCaptions(QTranslator& translator, const QString& language) {
  // An unlisted name is refused before it becomes part of a resource path.
  if (!CaptionLanguages().contains(language)) return false;
  return translator.load(":/i18n/velmorant_" + language + ".qm");
}

bool ShowInLanguage(const QString& language, QTranslator& captions, ui::QtBackend& backend) {
  if (!LoadCaptions(captions, language)) return false;
  QCoreApplication::installTranslator(&captions);
  backend.SetEnglishTexts(language == "en");
  return true;
}

}  // namespace velmorant
