#include "app/caption_language.h"

#include <QTranslator>

namespace velmorant {

QStringList CaptionLanguages() { return {"en"}; }

bool LoadCaptions(QTranslator& translator, const QString& language) {
  if (!CaptionLanguages().contains(language)) return false;
  return translator.load(":/i18n/velmorant_" + language + ".qm");
}

}  // namespace velmorant
