#include "app/about_box.h"

#include <algorithm>

namespace velmorant {
namespace {

// Our logo: a small palette grid in the colours of a colour wheel, the kind
// of picture the program edits.
ui::Bitmap PaletteLogo(int width, int height, int cell) {
  ui::Bitmap logo(width, height, 0xF0F0F0);
  const int columns = width / cell;
  const int rows = height / cell;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const unsigned hue = static_cast<unsigned>(c * 255 / std::max(1, columns - 1));
      const unsigned shade = static_cast<unsigned>(255 - r * 160 / std::max(1, rows));
      const ui::Colour colour = ui::Rgb(hue * shade / 255, (255 - hue) * shade / 255, shade / 2);
      logo.FillRect(c * cell + 1, r * cell + 1, (c + 1) * cell - 1, (r + 1) * cell - 1, colour);
    }
  }
  return logo;
}

}  // namespace

TformAboutBox::TformAboutBox(const EditorState& state) : state_(state), form_("formAboutBox", "عن") {
  form_.SetBounds({0, 0, 330, 237});
  form_.SetCentreOnScreen(true);
  form_.SetResizable(false);
  Panel1 = &form_.Add<ui::Panel>("Panel1");
  Panel1->SetBounds({8, 8, 313, 193});
  Panel1->Inner = ui::Bevel::Raised;
  Panel1->Outer = ui::Bevel::Lowered;
  ProgramIcon = &Panel1->Add<ui::Image>("ProgramIcon");
  ProgramIcon->SetBounds({32, 24, 32, 32});
  ProgramIcon->Stretch = true;
  ProgramIcon->Transparent = true;

  ProductName = &Panel1->Add<ui::Label>("ProductName");
  ProductName->SetBounds({128, 16, 93, 13});
  ProductName->SetBold(true);
  // Short enough to stay within the panel in the window's bold font.
  ProductName->SetCaption("Velmorant Editor- palette graphics");
  Version = &Panel1->Add<ui::Label>("Version");
  Version->SetBounds({146, 35, 65, 13});
  Version->SetCaption("Version");
  Comments = &Panel1->Add<ui::Label>("Comments");
  Comments->SetBounds({132, 58, 91, 13});
  Comments->SetCaption("By the Velmorant team");
  Image1 = &Panel1->Add<ui::Image>("Image1");
  Image1->SetBounds({81, 79, 145, 81});
  Image1->Stretch = true;
  Image1->Transparent = true;
  Image1->SetShowHint(true);
  Image1->SetHint("Velmorant Editor");
  OKButton = &form_.Add<ui::Button>("OKButton");
  OKButton->SetBounds({127, 204, 75, 25});
  OKButton->SetCaption("نعم");
  OKButton->Default = true;
  OKButton->ModalResult = 1;
  form_.OnShow = [this] { FormShow(); };
}

void TformAboutBox::FormShow() {
  Version->SetCaption("Version " + state_.VersionText);
  DrawLogos();
}

// On the first show: a window whose about box never shows (the
// command-line tool's) does not draw them. An icon the program set stays.
void TformAboutBox::DrawLogos() {
  if (ProgramIcon->GetPicture().kind == ui::PictureKind::None)
    ProgramIcon->SetPicture({ui::PictureKind::Bitmap, PaletteLogo(32, 32, 8)});
  if (Image1->GetPicture().kind == ui::PictureKind::None)
    Image1->SetPicture({ui::PictureKind::Bitmap, PaletteLogo(145, 81, 9)});
}

}  // namespace velmorant
