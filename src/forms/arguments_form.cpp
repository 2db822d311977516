/*
 * Runs the dialog that edits the value and information of script variables. The entries are moved
 * into answer_ at construction, and the list shows their names in the same order, so a list row is
 * also an index into answer_.entries. Selecting a row copies the entry into the two edits, and
 * Modify copies the edits back; text typed without Modify is dropped at the next selection.
 */
#include "forms/arguments_form.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "forms/form_helpers.h"
#include "platform/windows1252.h"
#include "script/script_variables.h"

namespace zel {
namespace {

QLineEdit* MakeEdit(const char* objectName, std::size_t length, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(objectName));
  // The limit also cuts text set by the program, so a longer stored value would be shown
  // shortened.
  edit->setMaxLength(static_cast<int>(length));
  return edit;
}

QLabel* MakeLabel(const char* objectName, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(objectName));
  return label;
}

}  // namespace

ArgumentsForm::ArgumentsForm(ArgumentsEditorRequest request, QWidget* parent)
    : QDialog(parent), answer_{std::move(request.entries), false} {
  setObjectName(QStringLiteral("TFormArg"));
  setWindowTitle(QString::fromLatin1(kCaption));
  setModal(true);
  BuildControls();
  // Only the entries were moved out of the request, so its file name is still intact here.
  fileLabel_->setText(ToQt(request.fileName));
  for (const ArgumentEntry& entry : answer_.entries) listArgs_->addItem(ToQt(entry.name));
  if (listArgs_->count() > 0) listArgs_->setCurrentRow(0);
  // The signals are not connected yet, so the first entry is shown by hand; with an empty list
  // this clears and disables the controls.
  ShowSelected();

  connect(listArgs_, &QListWidget::currentRowChanged, this, [this](int) { ShowSelected(); });
  // A click on the row that is already current does not change the row, so it needs its own
  // connection to bring the stored texts back.
  connect(listArgs_, &QListWidget::itemClicked, this, [this](QListWidgetItem*) { ShowSelected(); });
  listArgs_->installEventFilter(this);
  connect(modify_, &QPushButton::clicked, this, &ArgumentsForm::Modify);
  connect(done_, &QPushButton::clicked, this, &QDialog::accept);
  adjustSize();
}

void ArgumentsForm::BuildControls() {
  listArgs_ = new QListWidget(this);
  listArgs_->setObjectName(QStringLiteral("ListArgs"));
  listArgs_->setSelectionMode(QAbstractItemView::SingleSelection);
  valueEdit_ = MakeEdit("EValue", ScriptVariables::kValueLength, this);
  informationEdit_ = MakeEdit("EInfo", ScriptVariables::kInformationLength, this);
  fileLabel_ = MakeLabel("LArgFile", QString(), this);
  modify_ = MakeButton("BModify", "&Modify", this);
  done_ = MakeButton("BDone", "&Done", this);
  // Return therefore closes the form, and edits not yet taken over by Modify are not in the
  // answer.
  done_->setDefault(true);

  auto* fields = new QGridLayout;
  fields->addWidget(MakeLabel("LValue", QStringLiteral("Value"), this), 0, 0);
  fields->addWidget(valueEdit_, 0, 1);
  fields->addWidget(MakeLabel("LInfo", QStringLiteral("Information"), this), 1, 0);
  fields->addWidget(informationEdit_, 1, 1);
  fields->addWidget(MakeLabel("LFileCaption", QStringLiteral("Current arguments file:"), this), 2,
                    0);
  fields->addWidget(fileLabel_, 2, 1);
  // The column of the edits starts at least 40 characters wide, measured in the dialog's font.
  fields->setColumnMinimumWidth(1, fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(modify_);
  buttons->addWidget(done_);

  auto* right = new QVBoxLayout;
  right->addLayout(fields);
  right->addStretch();
  right->addLayout(buttons);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(listArgs_);
  layout->addLayout(right, 1);
}

// Gives the entry behind the current row, or null when no row is current (row -1). The pointer
// leads into answer_.entries, so writing through it changes the answer directly, and it holds only
// as long as that vector is not resized.
ArgumentEntry* ArgumentsForm::SelectedEntry() {
  const int row = listArgs_->currentRow();
  if (row < 0 || row >= static_cast<int>(answer_.entries.size())) return nullptr;
  return &answer_.entries[static_cast<std::size_t>(row)];
}

void ArgumentsForm::ShowSelected() {
  const ArgumentEntry* entry = SelectedEntry();
  valueEdit_->setText(entry != nullptr ? ToQt(entry->value) : QString());
  informationEdit_->setText(entry != nullptr ? ToQt(entry->information) : QString());
  for (QWidget* control :
       {static_cast<QWidget*>(valueEdit_), static_cast<QWidget*>(informationEdit_),
        static_cast<QWidget*>(modify_)}) {
    // With no entry there is nothing to write to, so the edits and Modify are locked together.
    control->setEnabled(entry != nullptr);
  }
}

// Takes both edits over at once; the name stays as it was. The modified flag is set even when the
// texts are unchanged, and nothing here clears it again.
void ArgumentsForm::Modify() {
  ArgumentEntry* entry = SelectedEntry();
  if (entry == nullptr) return;
  entry->value = FromQt(valueEdit_->text());
  entry->information = FromQt(informationEdit_->text());
  answer_.modified = true;
}

// The focus entering the list shows the selected name again, as a click does.
bool ArgumentsForm::eventFilter(QObject* watched, QEvent* event) {
  // The event is only observed: it goes on to the base class, so the list still receives its
  // focus.
  if (watched == listArgs_ && event->type() == QEvent::FocusIn) ShowSelected();
  return QDialog::eventFilter(watched, event);
}

}  // namespace zel
