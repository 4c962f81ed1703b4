// "Adjust colours" as a Qt dialog: a slider and a spin box for each of hue,
// saturation and lightness, kept in step through the toolkit-free model.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <array>

#include "ui/qt/qt_backend.h"
#include "ui/qt/qt_widgets.h"

namespace ui {
namespace {

// Both widgets of a field feed one handler, which stores the value in model_ and then has Show()
// write all six widgets from it. The model alone holds the state, so a value it changes or refuses
// shows as the model has it. AdjustColours() reads the result after the dialog closes.
class ColourAdjustDialog : public QDialog {
 public:
  ColourAdjustDialog(const ColourAdjustRequest& request, QWidget* parent) : QDialog(parent), model_(request) {
    setObjectName("dlgColourAdjust");
    // The entries between left-to-right marks: in the Arabic title "5–13"
    // would otherwise read "13–5".
    setWindowTitle(ShownCaption("ضبط الالوان") + " " + QChar(0x200E) + QString::fromStdString(request.entries) +
                   QChar(0x200E));
    auto* form = new QFormLayout(this);
    static const char* const kCaptions[3] = {"درجة اللون", "التشبع", "الإضاءة"};
    static const char* const kNames[3] = {"Hue", "Saturation", "Lightness"};
    for (int f = 0; f < 3; ++f) {
      const auto field = static_cast<ColourAdjustModel::Field>(f);
      auto* row = new QHBoxLayout;
      auto* slider = new QSlider(Qt::Horizontal, this);
      slider->setObjectName(QString("sld") + kNames[f]);
      slider->setRange(ColourAdjustModel::Lowest(field), ColourAdjustModel::Highest(field));
      slider->setMinimumWidth(200);
      auto* spin = new QSpinBox(this);
      spin->setObjectName(QString("spn") + kNames[f]);
      spin->setRange(ColourAdjustModel::Lowest(field), ColourAdjustModel::Highest(field));
      spin->setSuffix(field == ColourAdjustModel::kHue ? QString::fromUtf8("°") : QString("%"));
      row->addWidget(slider);
      row->addWidget(spin);
      form->addRow(ShownCaption(kCaptions[f]), row);
      sliders_[f] = slider;
      spins_[f] = spin;
      // The field is captured by value, as the loop is long over when a signal arrives.
      const auto take = [this, field](int value) {
        model_.Set(field, value);
        Show();
      };
      // Connected after setRange(), which may move a value into range and emit valueChanged.
      // Show() goes over all three fields, and the pointers of those not yet built are still null.
      connect(slider, &QSlider::valueChanged, this, take);
      connect(spin, &QSpinBox::valueChanged, this, take);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    spins_[0]->setFocus();
    spins_[0]->selectAll();
  }
  ColourAdjustValues Values() const { return model_.Values(); }

 private:
  void Show() {
    for (int f = 0; f < 3; ++f) {
      const int value = model_.ValueOf(static_cast<ColourAdjustModel::Field>(f));
      // setValue() emits valueChanged on a change; unblocked, it would run the handler again from
      // inside Show(). The blockers last for one pass of the loop.
      const QSignalBlocker quiet_slider(sliders_[f]);
      const QSignalBlocker quiet_spin(spins_[f]);
      sliders_[f]->setValue(value);
      spins_[f]->setValue(value);
    }
  }

  ColourAdjustModel model_;
  // The widgets are children of the dialog, which deletes them; these pointers own nothing.
  std::array<QSlider*, 3> sliders_{};
  std::array<QSpinBox*, 3> spins_{};
};

}  // namespace

std::optional<ColourAdjustValues> QtBackend::AdjustColours(const ColourAdjustRequest& request) {
  ColourAdjustDialog dialog(request, QApplication::activeWindow());
  // Cancel, Escape and closing the window all end here, and the edited values go with the dialog.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Values();
}

}  // namespace ui
