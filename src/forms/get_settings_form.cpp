/*
 * Asks the user which settings file to use and records the outcome in answer_. Taking a listed
 * file, browsing to one and choosing the defaults all pass through EndWith, which stores the
 * choice and accepts the dialog. Cancel rejects it instead and leaves answer_ at its initial
 * value.
 */
#include "forms/get_settings_form.h"

#include <utility>

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "forms/form_helpers.h"
#include "platform/windows1252.h"

namespace zel {

GetSettingsForm::GetSettingsForm(SettingsChooserRequest request, QWidget* parent)
    : QDialog(parent), request_(std::move(request)) {
  setObjectName(QStringLiteral("TFormGetSettings"));
  setWindowTitle(QString::fromLatin1(kCaption));
  setModal(true);
  BuildControls();
  for (const std::string& name : request_.files) fileList_->addItem(ToQt(name));
  // The first file stands selected, so that Enter takes it.
  if (fileList_->count() > 0) fileList_->setCurrentRow(0);
  // The selection signal is connected further down, and an empty list would never send it, so the
  // button's first state is set here.
  UpdateUseSelected();
  // With no files the button is disabled, so it is not made the default either.
  useSelected_->setDefault(fileList_->count() > 0);

  connect(fileList_, &QListWidget::itemSelectionChanged, this, &GetSettingsForm::UpdateUseSelected);
  connect(fileList_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    // The name comes from the item that was double-clicked, without asking for the selection.
    if (item != nullptr) EndWith(SettingsChoice::UseSelected, FromQt(item->text()));
  });
  connect(useSelected_, &QPushButton::clicked, this, &GetSettingsForm::UseSelected);
  connect(browse_, &QPushButton::clicked, this, &GetSettingsForm::Browse);
  connect(useDefault_, &QPushButton::clicked, this, &GetSettingsForm::UseDefault);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  // The size must be settled first, because centring works from the window's current width and
  // height.
  adjustSize();
  CentreOnScreen();
}

void GetSettingsForm::BuildControls() {
  auto* question = new QLabel(
      QStringLiteral("You did not specify a settings file, what do you want to do ?"), this);
  question->setObjectName(QStringLiteral("QuestionLabel"));
  question->setWordWrap(true);

  auto* files = new QGroupBox(QStringLiteral("existing settings files"), this);
  files->setObjectName(QStringLiteral("FilesGroup"));
  fileList_ = new QListWidget(files);
  fileList_->setObjectName(QStringLiteral("FileList"));
  fileList_->setSelectionMode(QAbstractItemView::SingleSelection);
  auto* filesLayout = new QVBoxLayout(files);
  filesLayout->addWidget(fileList_);

  useSelected_ = MakeButton("UseSelectedButton", "Use the selected settings file", this);
  browse_ = MakeButton("BrowseButton", "Select another settings file...", this);
  useDefault_ = MakeButton("UseDefaultButton", "Use the default settings", this);
  cancel_ = MakeButton("CancelButton", "Cancel", this);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* button : {useSelected_, browse_, useDefault_, cancel_}) {
    buttons->addWidget(button);
  }
  buttons->addStretch();

  auto* body = new QHBoxLayout;
  body->addWidget(files, 1);
  body->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(question);
  layout->addLayout(body);
}

// The frame around the window is known once it is shown; centring then takes it in.
void GetSettingsForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Later shows leave the window where it is, so a position the user chose is kept.
  if (centred_) return;
  centred_ = true;
  CentreOnScreen();
}

// Uses the screen of the parent, or the primary screen when there is no parent; with no screen at
// all the window stays where it is.
void GetSettingsForm::CentreOnScreen() {
  const QScreen* screen = parentWidget() != nullptr ? parentWidget()->screen()
                                                    : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  QRect frame = frameGeometry();
  // The available area leaves out task bars and the like. On an area of 1920 by 1080 at the
  // origin, a frame of 600 by 400 gets its top left corner at 660, 340.
  frame.moveCenter(screen->availableGeometry().center());
  move(frame.topLeft());
}

// Follows the selection, so the button can be pressed only while a file is selected.
void GetSettingsForm::UpdateUseSelected() {
  useSelected_->setEnabled(!fileList_->selectedItems().isEmpty());
}

void GetSettingsForm::UseSelected() {
  const QList<QListWidgetItem*> selected = fileList_->selectedItems();
  // Guards the front() below, which must not be called on an empty list.
  if (selected.isEmpty()) return;
  EndWith(SettingsChoice::UseSelected, FromQt(selected.front()->text()));
}

// Runs the request's own file chooser. If there is none, or it gives no name or an empty one, the
// form stays open and the user can choose again.
void GetSettingsForm::Browse() {
  if (!request_.browse) return;
  std::optional<std::string> name = request_.browse();
  if (name && !name->empty()) EndWith(SettingsChoice::Browsed, std::move(*name));
}

void GetSettingsForm::UseDefault() { EndWith(SettingsChoice::UseDefault, std::string()); }

// The answer is stored before accept(), because accept() ends the dialog and whoever it notifies
// may read the answer at once.
void GetSettingsForm::EndWith(SettingsChoice choice, std::string name) {
  answer_ = SettingsChooserAnswer{choice, std::move(name)};
  accept();
}

}  // namespace zel
