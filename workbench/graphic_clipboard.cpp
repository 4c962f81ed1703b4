// The graphic shown through the clipboard: copied as the indexed PNG the
// export writes, pasted as a loaded picture replacing it.
#include "app/main_window.h"
#include "core/text.h"

namespace velmorant {

void TformVelmorantEditor::mnuCopyGraphicClick() {
  const int k = ShownGraphic();
  if (k < 0) return;
  const TGFX& g = state_.Graphics[static_cast<std::size_t>(k)];
  if (g.Width == 0 || g.Height == 0) {
    ReportStatus("Graphic " + std::to_string(k + 1) + " has no pixels: nothing was copied");
    return;
  }
  app_.GetClipboard().PutPng(ui::EncodeIndexedPng(IndexedPictureOf(static_cast<std::uint32_t>(k))));
  ReportStatus("Copied graphic " + std::to_string(k + 1) + " (" + WithThousands(g.Width) + " \u00D7 " +
               WithThousands(g.Height) + ") to the clipboard");
}

// The same path as the load-picture button followed by the replace button,
// with its questions, as one step.
void TformVelmorantEditor::mnuPasteGraphicClick() {
  const int k = ShownGraphic();
  if (k < 0) return;
  std::optional<ui::Picture> picture = app_.GetClipboard().GetPicture();
  if (!picture) {
    ReportStatus("The clipboard holds no picture: nothing was pasted");
    return;
  }
  TakeImportedPicture(std::move(*picture));
  cmdGFXReplaceClick();
}

}  // namespace velmorant
