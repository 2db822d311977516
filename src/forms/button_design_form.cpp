#include "forms/button_design_form.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "buttons/button_def.h"
#include "forms/form_helpers.h"

namespace zel {
namespace {

QLabel* LabelFor(const char* text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->setBuddy(buddy);
  return label;
}

QCheckBox* MakeCheck(const char* objectName, const char* text, QWidget* parent) {
  auto* check = new QCheckBox(QString::fromLatin1(text), parent);
  check->setObjectName(QString::fromLatin1(objectName));
  return check;
}

}  // namespace

ButtonDesignForm::ButtonDesignForm(ButtonFormRequest request, QWidget* parent)
    : QDialog(parent), request_(std::move(request)) {
  setObjectName(QStringLiteral("TFormButton"));
  setWindowTitle(QString::fromLatin1(kCaption));
  setModal(true);
  BuildControls();
  LayOut();
  ShowFields(request_.fields);
  ShowColour(request_.colour);
  erase_->setEnabled(request_.existing);
  move_->setEnabled(request_.selectionExists);
  copy_->setEnabled(request_.selectionExists);

  connect(ok_, &QPushButton::clicked, this,
          [this] { CloseIf(request_.ok && request_.ok(Fields())); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(erase_, &QPushButton::clicked, this,
          [this] { CloseIf(request_.erase && request_.erase()); });
  connect(copy_, &QPushButton::clicked, this,
          [this] { CloseIf(request_.copyToSelection && request_.copyToSelection()); });
  connect(move_, &QPushButton::clicked, this, [this] {
    if (request_.moveToSelection && request_.moveToSelection()) {
      move_->setEnabled(false);
      copy_->setEnabled(false);
    }
  });
  connect(colour_, &QPushButton::clicked, this, [this] {
    if (!request_.chooseColour) return;
    if (const std::optional<Rgb> colour = request_.chooseColour()) ShowColour(*colour);
  });
  connect(script_, &QPushButton::clicked, this, [this] {
    if (request_.editScript) request_.editScript();
  });
  // The Alt key is one character, shown in upper case.
  connect(altKey_, &QLineEdit::textEdited, this, [this](const QString& text) {
    const QString upper = text.toUpper();
    if (upper != text) altKey_->setText(upper);
  });
}

void ButtonDesignForm::BuildControls() {
  text_ = new QLineEdit(this);
  text_->setObjectName(QStringLiteral("EButtCaption"));
  text_->setMaxLength(static_cast<int>(ButtonDef::kMaxText));
  altKey_ = new QLineEdit(this);
  altKey_->setObjectName(QStringLiteral("EAltKey"));
  altKey_->setMaxLength(1);
  altKey_->setMaximumWidth(altKey_->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 4);
  executeAtLoad_ = MakeCheck("cExecAtLoad", "&Execute at load", this);

  selection_ = new QGroupBox(QStringLiteral("Selection actions"), this);
  move_ = MakeButton("BMove", "&Move to selection", selection_);
  copy_ = MakeButton("BCopy", "Cop&y to selection", selection_);
  keepSelecting_ = MakeCheck("CKeepSelect", "c&ontinue selecting buttons", selection_);

  ok_ = MakeButton("BOk", "OK", this);
  ok_->setDefault(true);
  ok_->setAutoDefault(true);
  cancel_ = MakeButton("BCancel", "Cancel", this);
  erase_ = MakeButton("BErase", "Erase", this);
  colour_ = MakeButton("BColor", "&Color", this);
  script_ = MakeButton("BScript", "&Script...", this);

  swatch_ = new QFrame(this);
  swatch_->setObjectName(QStringLiteral("PColour"));
  swatch_->setFrameShape(QFrame::Box);
  swatch_->setAutoFillBackground(true);
  swatch_->setMinimumSize(40, 20);
}

void ButtonDesignForm::LayOut() {
  auto* fields = new QGridLayout;
  fields->addWidget(LabelFor("&Button text", text_, this), 0, 0);
  fields->addWidget(text_, 0, 1, 1, 2);
  fields->addWidget(LabelFor("&Alt-key", altKey_, this), 1, 0);
  fields->addWidget(altKey_, 1, 1);
  fields->addWidget(executeAtLoad_, 1, 2);

  auto* selection = new QVBoxLayout(selection_);
  auto* selectionButtons = new QHBoxLayout;
  selectionButtons->addWidget(move_);
  selectionButtons->addWidget(copy_);
  selection->addLayout(selectionButtons);
  selection->addWidget(keepSelecting_);

  auto* look = new QHBoxLayout;
  look->addWidget(colour_);
  look->addWidget(swatch_);
  look->addWidget(script_);
  look->addStretch();

  auto* ends = new QHBoxLayout;
  ends->addWidget(ok_);
  ends->addWidget(cancel_);
  ends->addStretch();
  ends->addWidget(erase_);

  auto* form = new QVBoxLayout(this);
  form->addLayout(fields);
  form->addLayout(look);
  form->addWidget(selection_);
  form->addLayout(ends);
  text_->setMinimumWidth(text_->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 36);
}

void ButtonDesignForm::ShowFields(const ButtonFormFields& fields) {
  text_->setText(ToQt(fields.text));
  altKey_->setText(ToQt(fields.altKey).left(1).toUpper());
  executeAtLoad_->setChecked(fields.executeAtLoad);
  keepSelecting_->setChecked(fields.keepSelecting);
}

void ButtonDesignForm::ShowColour(Rgb colour) {
  QPalette palette = swatch_->palette();
  palette.setColor(QPalette::Window, QColor(static_cast<int>(RedOf(colour)),
                                            static_cast<int>(GreenOf(colour)),
                                            static_cast<int>(BlueOf(colour))));
  swatch_->setPalette(palette);
  swatch_->update();
}

ButtonFormFields ButtonDesignForm::Fields() const {
  ButtonFormFields fields;
  fields.text = FromQt(text_->text());
  fields.altKey = FromQt(altKey_->text().left(1).toUpper());
  fields.executeAtLoad = executeAtLoad_->isChecked();
  fields.keepSelecting = keepSelecting_->isChecked();
  return fields;
}

void ButtonDesignForm::CloseIf(bool closes) {
  if (closes) accept();
}

}  // namespace zel
