// The entry editor as a Qt dialog: spin boxes for the stored bytes, the
// colour they show, a hex field and the system colour picker, all kept in
// step through the toolkit-free model.
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <array>

#include "ui/qt/qt_backend.h"
#include "ui/qt/qt_widgets.h"

namespace ui {
namespace {

class EntryEditorDialog : public QDialog {
 public:
  EntryEditorDialog(const EntryEditorRequest& request, QWidget* parent) : QDialog(parent), model_(request) {
    setObjectName("dlgEntryEditor");
    setWindowTitle(ShownCaption("تحرير مدخل الالوان") + " " + QString::number(request.index));
    auto* form = new QFormLayout(this);
    static const char* const kByteCaptions[4] = {"Y", "Cb", "Cr", "ألفا"};
    static const char* const kByteNames[4] = {"spnY", "spnCb", "spnCr", "spnAlpha"};
    for (int b = 0; b < 4; ++b) {
      auto* spin = new QSpinBox(this);
      spin->setObjectName(kByteNames[b]);
      spin->setRange(0, 255);
      spins_[b] = spin;
      form->addRow(ShownCaption(kByteCaptions[b]), spin);
      connect(spin, &QSpinBox::valueChanged, this, [this, b](int value) {
        model_.SetByte(static_cast<EntryEditorModel::Byte>(b), value);
        Show();
      });
    }
    swatch_ = new QLabel(this);
    swatch_->setObjectName("lblShown");
    swatch_->setMinimumSize(96, 20);
    form->addRow(ShownCaption("اللون المعروض"), swatch_);
    auto* hex_row = new QHBoxLayout;
    hex_ = new QLineEdit(this);
    hex_->setObjectName("edtHex");
    hex_->setMaxLength(7);
    hex_row->addWidget(hex_);
    auto* pick = new QPushButton(ShownCaption("اختيار اللون..."), this);
    pick->setObjectName("cmdPickColour");
    pick->setAutoDefault(false);
    hex_row->addWidget(pick);
    form->addRow("#RRGGBB", hex_row);
    // A hex colour is taken when Enter or the focus leaves the field; one
    // that is not a colour gives the field back its colour. Only typed text
    // is taken: the field's own text (Show resets the modified flag) is the
    // colour shown already, and Qt also finishes editing when the dialog
    // closes after Enter.
    connect(hex_, &QLineEdit::editingFinished, this, [this] {
      if (!hex_->isModified()) return;
      model_.SetHex(hex_->text().toStdString());
      Show();
    });
    connect(pick, &QPushButton::clicked, this, [this] {
      const QColor chosen = QColorDialog::getColor(ToQColor(model_.Shown()), this);
      if (chosen.isValid()) model_.SetColour(FromQColor(chosen));
      Show();
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    Show();
    // Typing a colour is the quickest edit: the hex field starts with the
    // focus, its text selected.
    hex_->setFocus();
    hex_->selectAll();
  }
  std::uint32_t Entry() const { return model_.Entry(); }

 private:
  void Show() {
    for (int b = 0; b < 4; ++b) {
      const QSignalBlocker quiet(spins_[b]);
      spins_[b]->setValue(model_.ByteOf(static_cast<EntryEditorModel::Byte>(b)));
    }
    const Colour c = model_.Shown();
    swatch_->setText(QString("%1, %2, %3").arg(RedOf(c)).arg(GreenOf(c)).arg(BlueOf(c)));
    const QColor q = ToQColor(c);
    swatch_->setStyleSheet(QString("background: %1; color: %2; padding: 2px")
                               .arg(q.name(), q.lightness() < 128 ? "white" : "black"));
    const QSignalBlocker quiet(hex_);
    hex_->setText(QString::fromStdString(model_.HexText()));
  }

  EntryEditorModel model_;
  std::array<QSpinBox*, 4> spins_{};
  QLabel* swatch_ = nullptr;
  QLineEdit* hex_ = nullptr;
};

}  // namespace

std::optional<std::uint32_t> QtBackend::EditEntry(const EntryEditorRequest& request) {
  EntryEditorDialog dialog(request, QApplication::activeWindow());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Entry();
}

}  // namespace ui
