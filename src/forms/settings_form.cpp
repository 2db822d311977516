#include "forms/settings_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstdio>
#include <utility>

#include "forms/form_helpers.h"
#include "platform/qt/qt_dialog_runner.h"

namespace zel {
namespace {

using Kind = SettingsWindowControl::Kind;

constexpr int kPageColumns = 2;  // the boxes of a page stand in two columns

void Problem(const QString& text) {
  const std::string line = "scripted settings answer: " + text.toStdString() + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

QString Caption(const std::string& text) { return ToQt(text); }

}  // namespace

SettingsForm::SettingsForm(SettingsWindowRequest request, QWidget* parent)
    : QDialog(parent), request_(std::move(request)) {
  setObjectName(QStringLiteral("TFormZelSet1"));
  setWindowTitle(ToQt(request_.caption));
  setModal(true);
  Build();
  FollowPortList();
  FollowChecks();
  adjustSize();  // its size before it is placed over the terminal window
}

void SettingsForm::Build() {
  auto* layout = new QVBoxLayout(this);
  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("TabbedNotebook1"));
  layout->addWidget(pages_);
  std::vector<QWidget*> pageWidgets;
  std::vector<QGridLayout*> grids;
  for (const std::string& page : request_.pages) {
    auto* widget = new QWidget(pages_);
    auto* grid = new QGridLayout(widget);
    pages_->addTab(widget, Caption(page));
    pageWidgets.push_back(widget);
    grids.push_back(grid);
  }
  // One box for each group, placed in the order its first control comes.
  std::map<std::pair<int, std::string>, QFormLayout*> boxes;
  std::vector<int> boxCount(request_.pages.size(), 0);
  for (const SettingsWindowControl& control : request_.controls) {
    if (control.page < 0 || control.page >= static_cast<int>(pageWidgets.size())) continue;
    const auto page = static_cast<std::size_t>(control.page);
    const auto key = std::make_pair(control.page, control.group);
    QFormLayout*& form = boxes[key];
    if (form == nullptr) {
      QWidget* box = control.group.empty()
                         ? new QWidget(pageWidgets[page])
                         : new QGroupBox(Caption(control.group), pageWidgets[page]);
      form = new QFormLayout(box);
      const int n = boxCount[page]++;
      grids[page]->addWidget(box, n / kPageColumns, n % kPageColumns, Qt::AlignTop);
    }
    QWidget* widget = MakeControl(control, form->parentWidget());
    if (control.kind == Kind::Check || control.kind == Kind::Radio) {
      form->addRow(widget);
    } else {
      auto* label = new QLabel(Caption(control.caption), form->parentWidget());
      label->setBuddy(widget);
      form->addRow(label, widget);
    }
  }
  for (QGridLayout* grid : grids) grid->setRowStretch(grid->rowCount(), 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  ok_ = MakeButton("BOk", "OK", this);
  ok_->setDefault(true);
  saveAs_ = MakeButton("BSaveAs", "Save &as...", this);
  cancel_ = MakeButton("BCancel", "Cancel", this);
  buttons->addWidget(ok_);
  buttons->addWidget(saveAs_);
  buttons->addWidget(cancel_);
  layout->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, [this] { End(SettingsWindowEnd::Ok); });
  connect(saveAs_, &QPushButton::clicked, this, [this] { End(SettingsWindowEnd::SaveAs); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget* SettingsForm::MakeControl(const SettingsWindowControl& control, QWidget* parent) {
  QWidget* widget = nullptr;
  switch (control.kind) {
    case Kind::Check: {
      auto* check = new QCheckBox(Caption(control.caption), parent);
      check->setChecked(control.checked);
      connect(check, &QCheckBox::toggled, this, &SettingsForm::FollowChecks);
      widget = check;
      break;
    }
    case Kind::Number:
    case Kind::Text: {
      auto* edit = new QLineEdit(ToQt(control.text), parent);
      widget = edit;
      break;
    }
    case Kind::Radio: {
      auto* box = new QWidget(parent);
      auto* row = new QHBoxLayout(box);
      row->setContentsMargins(0, 0, 0, 0);
      auto* group = new QButtonGroup(box);
      for (std::size_t i = 0; i < control.items.size(); ++i) {
        auto* button = new QRadioButton(Caption(control.items[i]), box);
        button->setObjectName(ToQt(control.objectName) + QString::number(i + 1));
        button->setChecked(static_cast<int>(i) == control.index);
        group->addButton(button, static_cast<int>(i));
        row->addWidget(button);
      }
      radios_[control.id] = group;
      widget = box;
      break;
    }
    case Kind::List:
    case Kind::EditableList: {
      auto* combo = new QComboBox(parent);
      combo->setEditable(control.kind == Kind::EditableList);
      for (const std::string& item : control.items) combo->addItem(ToQt(item));
      if (combo->isEditable()) {
        combo->setEditText(ToQt(control.text));
      } else {
        combo->setCurrentIndex(control.index);
      }
      if (control.id == request_.portControl) {
        connect(combo, &QComboBox::currentIndexChanged, this, &SettingsForm::FollowPortList);
      }
      widget = combo;
      break;
    }
  }
  widget->setObjectName(ToQt(control.objectName));
  controls_[control.id] = widget;
  return widget;
}

QWidget* SettingsForm::Control(int id) const {
  const auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

// The controls of the line the port list shows are enabled, those of the other lines not.
void SettingsForm::FollowPortList() {
  const auto* ports = qobject_cast<QComboBox*>(Control(request_.portControl));
  const int entry = ports != nullptr ? ports->currentIndex() : -1;
  for (const SettingsWindowControl& control : request_.controls) {
    QWidget* widget = Control(control.id);
    if (widget == nullptr || control.lines == 0) continue;
    widget->setEnabled(entry >= 0 && entry < 32 && ((control.lines >> entry) & 1u) != 0);
  }
}

void SettingsForm::FollowChecks() {
  for (const SettingsWindowControl& control : request_.controls) {
    if (control.enabledBy == 0) continue;
    const auto* check = qobject_cast<QCheckBox*>(Control(control.enabledBy));
    if (QWidget* widget = Control(control.id); widget != nullptr && check != nullptr) {
      widget->setEnabled(check->isChecked());
    }
  }
}

void SettingsForm::End(SettingsWindowEnd end) {
  end_ = end;
  accept();
}

SettingsWindowAnswer SettingsForm::Answer() const {
  SettingsWindowAnswer answer;
  answer.end = result() == QDialog::Accepted ? end_ : SettingsWindowEnd::Cancel;
  if (answer.end == SettingsWindowEnd::Cancel) return answer;
  for (SettingsWindowControl control : request_.controls) {
    QWidget* widget = Control(control.id);
    if (auto* check = qobject_cast<QCheckBox*>(widget)) {
      control.checked = check->isChecked();
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      control.text = FromQt(edit->text());
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      control.index = combo->currentIndex();
      if (combo->isEditable()) control.text = FromQt(combo->currentText());
    } else if (const auto radio = radios_.find(control.id); radio != radios_.end()) {
      control.index = radio->second->checkedId();
    }
    answer.controls.push_back(std::move(control));
  }
  return answer;
}

void SettingsForm::Play(const ScriptedDialogAnswer& answer) {
  for (const auto& [id, text] : answer.picks) {
    QWidget* widget = Control(id);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      const int index = combo->findText(ToQt(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
      if (index < 0) Problem(QStringLiteral("no entry \"%1\" in list %2").arg(ToQt(text)).arg(id));
      combo->setCurrentIndex(index);
    } else if (const auto radio = radios_.find(id); radio != radios_.end()) {
      bool found = false;
      for (QAbstractButton* button : radio->second->buttons()) {
        if (button->text() == ToQt(text)) {
          button->click();
          found = true;
        }
      }
      if (!found) Problem(QStringLiteral("no button \"%1\" in %2").arg(ToQt(text)).arg(id));
    } else {
      Problem(QStringLiteral("no list %1").arg(id));
    }
  }
  for (const auto& [id, text] : answer.texts) {
    QWidget* widget = Control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      edit->setFocus();
      edit->setText(ToQt(text));
    } else if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->isEditable()) {
      combo->setFocus();
      combo->setEditText(ToQt(text));
    } else {
      Problem(QStringLiteral("no edit %1").arg(id));
    }
  }
  for (const auto& [id, checked] : answer.checks) {
    auto* check = qobject_cast<QCheckBox*>(Control(id));
    if (check == nullptr) {
      Problem(QStringLiteral("no check box %1").arg(id));
    } else if (check->isChecked() != checked) {
      check->click();
    }
  }
  if (answer.inspect) answer.inspect(*this);
  if (!isVisible()) return;
  switch (answer.end) {
    case 1: ok_->click(); break;
    case kSaveAsEnd: saveAs_->click(); break;
    case ScriptedDialogAnswer::kCloseBox: close(); break;
    default: cancel_->click(); break;
  }
}

}  // namespace zel
