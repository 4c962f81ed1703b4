#include "app/about_box.h"

namespace velmorant {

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
  ProductName->SetCaption("Velmorant Editor- palette graphics of firmware images");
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
  OKButton = &form_.Add<ui::Button>("OKButton");
  OKButton->SetBounds({127, 204, 75, 25});
  OKButton->SetCaption("نعم");
  OKButton->Default = true;
  OKButton->ModalResult = 1;
  form_.OnShow = [this] { FormShow(); };
}

void TformAboutBox::FormShow() { Version->SetCaption("Version " + state_.VersionText); }

}  // namespace velmorant
