// The question about several recovery copies at once: a row a copy, newest
// first, each with its own Recover / Discard / Later, and buttons that
// answer for all rows.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

#include "ui/qt/qt_backend.h"

namespace ui {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The order matches the captions put into each combo box in AskRecoveries, so a box's index picks
// its answer: 0 is Recover, 1 Discard, 2 Later. The bare 0 and 2 further down rest on this order
// too.
constexpr MsgAnswer kChoices[] = {MsgAnswer::Recover, MsgAnswer::Discard, MsgAnswer::Later};

}  // namespace

std::vector<MsgAnswer> QtBackend::AskRecoveries(const std::string& text, const std::vector<RecoveryRow>& rows) {
  // With a hook set no dialog is built: the hook gets the shown text and the rows, and its answers
  // are returned as they are.
  if (recovery_list_hook) return recovery_list_hook(Shown(text), rows);
  QDialog dialog(QApplication::activeWindow());
  dialog.setObjectName("RecoveryList");
  if (app_ != nullptr) dialog.setWindowTitle(Q(Shown(app_->Title())));
  auto* layout = new QVBoxLayout(&dialog);
  auto* question = new QLabel(Q(Shown(text)), &dialog);
  question->setWordWrap(true);
  layout->addWidget(question);

  auto* table = new QTableWidget(static_cast<int>(rows.size()), 4, &dialog);
  table->setHorizontalHeaderLabels({Q(Shown(kRecoveryFileColumn)), Q(Shown(kRecoveryTimeColumn)),
                                    Q(Shown(kRecoveryChoiceColumn)), Q(Shown(kRecoveryNoteColumn))});
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  std::vector<QComboBox*> choices;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = static_cast<int>(i);
    table->setItem(row, 0, new QTableWidgetItem(Q(rows[i].file)));
    table->setItem(row, 1, new QTableWidgetItem(Q(rows[i].time)));
    table->setItem(row, 3, new QTableWidgetItem(rows[i].note.empty() ? QString() : Q(Shown(rows[i].note))));
    auto* choice = new QComboBox(table);
    for (const char* caption : {kRecoverButton, kDiscardButton, kLaterButton}) choice->addItem(Q(Shown(caption)));
    // The first row starts at Recover and the others at Later, so a plain OK recovers one copy and
    // discards nothing.
    choice->setCurrentIndex(i == 0 ? 0 : 2);
    table->setCellWidget(row, 2, choice);
    choices.push_back(choice);
  }
  // One document at a time: a row chosen for Recover takes it from another.
  for (QComboBox* choice : choices) {
    // Connected only after the starting indexes are set, so filling the table does not run this.
    // With row 0 at Recover, choosing Recover in row 2 puts row 0 at Later; that change calls the
    // handler again with index 2, which returns at once.
    QObject::connect(choice, &QComboBox::currentIndexChanged, &dialog, [choice, &choices](int index) {
      if (index != 0) return;
      for (QComboBox* other : choices)
        if (other != choice && other->currentIndex() == 0) other->setCurrentIndex(2);
    });
  }
  table->resizeColumnsToContents();
  // The boxes hold the same three captions, so the first one's width serves for the whole column.
  // Without rows there is no box to ask.
  if (!choices.empty()) table->setColumnWidth(2, std::max(table->columnWidth(2), choices[0]->sizeHint().width() + 8));
  table->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(table);

  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* ok = buttons->addButton(Q(Shown(kOkButton)), QDialogButtonBox::AcceptRole);
  QPushButton* discard_all = buttons->addButton(Q(Shown(kDiscardAllButton)), QDialogButtonBox::DestructiveRole);
  QPushButton* later_all = buttons->addButton(Q(Shown(kLaterAllButton)), QDialogButtonBox::RejectRole);
  ok->setDefault(true);
  layout->addWidget(buttons);
  std::optional<MsgAnswer> for_all;
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  // Ends the dialog as OK does; for_all, set before, is what tells the two apart once exec
  // returns.
  QObject::connect(discard_all, &QPushButton::clicked, &dialog, [&] {
    for_all = MsgAnswer::Discard;
    dialog.accept();
  });
  QObject::connect(later_all, &QPushButton::clicked, &dialog, &QDialog::reject);
  // Three rows give a height of 210; from twelve rows on it stays at 480 and the table scrolls.
  dialog.resize(640, 120 + 30 * static_cast<int>(std::min<std::size_t>(rows.size(), 12)));

  // Closing the window or pressing Escape rejects the dialog just as the Later button for all rows
  // does, so the choices made in the rows are then dropped.
  const bool accepted = dialog.exec() == QDialog::Accepted;
  std::vector<MsgAnswer> answers;
  // One answer a row in the order of `rows`; the caller matches them by position.
  for (QComboBox* choice : choices) {
    if (!accepted) {
      answers.push_back(MsgAnswer::Later);
    } else if (for_all) {
      answers.push_back(*for_all);
    } else {
      answers.push_back(kChoices[std::clamp(choice->currentIndex(), 0, 2)]);
    }
  }
  return answers;
}

}  // namespace ui
