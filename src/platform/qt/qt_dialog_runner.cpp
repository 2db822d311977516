#include "platform/qt/qt_dialog_runner.h"

#include <algorithm>
#include <cstdio>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>

#include "platform/windows1252.h"

namespace zel {
namespace {

// Marks a list item as a folder. The flag decides, not the brackets around the text, because a
// file may itself be named "[x]".
constexpr int kFolderRole = Qt::UserRole;

QString ToQt(const std::string& windows1252) {
  return QString::fromStdString(Windows1252ToUtf8(windows1252));
}

std::string FromQt(const QString& text) { return Utf8ToWindows1252(text.toStdString()); }

QString ControlName(int id) { return QStringLiteral("control%1").arg(id); }

// QRect::right() names the last column inside, so the edges are computed from the size: left 10
// and width 5 give right 15, where QRect would say 14.
Rect ToRect(const QRect& r) { return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

bool HasWildcard(const QString& text) {
  return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'));
}

// The text a control shows: what a preset sets and what the end of the dialog reads.
void SetControlText(QWidget* widget, const QString& text) {
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(text);
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    group->setTitle(text);
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    if (combo->isEditable()) {
      combo->setEditText(text);
    } else {
      combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
  } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    list->setCurrentItem(found.isEmpty() ? nullptr : found.first());
  }
}

QString ControlText(const QWidget* widget) {
  if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  if (const auto* group = qobject_cast<const QGroupBox*>(widget)) return group->title();
  if (const auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->currentText();
  if (const auto* list = qobject_cast<const QListWidget*>(widget)) {
    return list->currentItem() != nullptr ? list->currentItem()->text() : QString();
  }
  return {};
}

void SelectEntry(QWidget* widget, const QString& text) {
  if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
  } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found.isEmpty()) {
      list->setCurrentItem(nullptr);
      list->clearSelection();
    } else {
      list->setCurrentItem(found.first());
    }
  }
}

void Problem(const QString& text) {
  const std::string line = "scripted dialog answer: " + text.toStdString() + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

// A click of the left mouse button on a list entry, as the user makes it.
void ClickEntry(QListWidget* list, QListWidgetItem* item) {
  // The item must be scrolled into view before its rectangle is taken, since visualItemRect is
  // relative to the viewport and changes with scrolling.
  list->scrollToItem(item);
  const QPointF at = list->visualItemRect(item).center();
  const QPointF global = list->viewport()->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(list->viewport(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  // If this click enters a folder, the list is refilled and item is deleted, so it must not be
  // used after this call.
  QCoreApplication::sendEvent(list->viewport(), &release);
}

void Play(TemplateDialog& dialog, const ScriptedDialogAnswer& answer) {
  // Texts follow picks so that a scripted file name replaces the one a picked entry has put in the
  // edit field.
  for (const auto& [id, text] : answer.picks) {
    // The entry is looked up when its turn comes, so picks can walk through folders: "[docs]"
    // first refills the list, then "a.txt" is found among the new entries. A control that is no
    // list counts as no entry found.
    auto* list = qobject_cast<QListWidget*>(dialog.Control(id));
    const QList<QListWidgetItem*> found =
        list != nullptr ? list->findItems(ToQt(text), Qt::MatchExactly | Qt::MatchCaseSensitive)
                        : QList<QListWidgetItem*>();
    if (found.isEmpty()) {
      Problem(QStringLiteral("no entry \"%1\" in list %2").arg(ToQt(text)).arg(id));
      continue;
    }
    ClickEntry(list, found.first());
  }
  for (const auto& [id, text] : answer.texts) {
    if (QWidget* control = dialog.Control(id)) {
      control->setFocus();
      SetControlText(control, ToQt(text));
    } else {
      Problem(QStringLiteral("no control %1 for a text").arg(id));
    }
  }
  for (const auto& [id, checked] : answer.checks) {
    auto* button = qobject_cast<QAbstractButton*>(dialog.Control(id));
    if (button == nullptr) {
      Problem(QStringLiteral("no check box %1").arg(id));
    } else if (button->isChecked() != checked) {
      // click() emits clicked, so Command runs as it does for a user; setChecked() would skip
      // that.
      button->click();
    }
  }
  if (answer.inspect) answer.inspect(dialog);
  if (dialog.Ended()) return;

  if (answer.end == ScriptedDialogAnswer::kPressEnter) {
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(&dialog, &enter);
  } else if (answer.end == ScriptedDialogAnswer::kCloseBox) {
    dialog.close();
  } else if (auto* button = qobject_cast<QAbstractButton*>(dialog.Control(answer.end))) {
    button->click();
  } else {
    Problem(QStringLiteral("no button %1").arg(answer.end));
  }
  // Nobody is there to close a scripted dialog, so one left open would keep exec() waiting.
  if (!dialog.Ended()) {
    Problem(QStringLiteral("control %1 did not end the dialog").arg(answer.end));
    dialog.Abandon();
  }
}

}  // namespace

// ---------------------------------------------------------------- directory listing

DirectoryListing::DirectoryListing(const std::string& pattern) {
  // Splits a pattern into folder and masks: "docs\*.txt;*.md" has its last slash at 4, which gives
  // the folder "docs", made absolute, and the masks "*.txt" and "*.md". An empty pattern means "*"
  // in the working directory.
  QString p = ToQt(pattern).replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (p.isEmpty()) p = QStringLiteral("*");
  QString mask;
  const QFileInfo info(p);
  // A pattern naming an existing folder is all folder; its mask stays empty and becomes "*" below.
  // If there is no such folder, the last part is taken as a file mask.
  if (!HasWildcard(p) && info.isDir()) {
    folder_ = info.absoluteFilePath();
  } else {
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    const QString folderPart = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : p.left(slash);
    folder_ = QDir(folderPart).absolutePath();
    mask = p.mid(slash + 1);
  }
  folder_ = QDir::cleanPath(folder_);
  for (const QString& one : mask.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    // The program's world writes "*.*" for every file, names without a dot included.
    masks_.append(one == QStringLiteral("*.*") ? QStringLiteral("*") : one);
  }
  if (masks_.isEmpty()) masks_.append(QStringLiteral("*"));
}

std::vector<DirectoryListing::Entry> DirectoryListing::Entries() const {
  std::vector<Entry> entries;
  const QDir dir(folder_);
  if (!dir.isRoot()) entries.push_back({QStringLiteral("[..]"), true});
  const QDir::SortFlags order = QDir::Name | QDir::IgnoreCase;
  for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, order)) {
    entries.push_back({QLatin1Char('[') + name + QLatin1Char(']'), true});
  }
  std::vector<QRegularExpression> matchers;
  for (const QString& mask : masks_) {
    // The expression covers the whole name, so "*.txt" takes "README.TXT" but not "a.txt.bak".
    matchers.emplace_back(QRegularExpression::wildcardToRegularExpression(mask),
                          QRegularExpression::CaseInsensitiveOption);
  }
  for (const QString& name : dir.entryList(QDir::Files, order)) {
    for (const QRegularExpression& matcher : matchers) {
      if (matcher.match(name).hasMatch()) {
        entries.push_back({name, false});
        // Stopping at the first match keeps a file that fits two masks, such as "a.txt" with
        // "*.txt;a*", from being listed twice.
        break;
      }
    }
  }
  return entries;
}

void DirectoryListing::Enter(const QString& entryText) {
  // Needs a bracketed folder entry: "[docs]" has 6 characters, and mid(1, 4) leaves "docs". For
  // "[..]" in "/home/a" the joined path "/home/a/.." is cleaned to "/home".
  const QString name = entryText.mid(1, entryText.size() - 2);
  folder_ = QDir::cleanPath(folder_ + QLatin1Char('/') + name);
}

// ---------------------------------------------------------------- the dialog

struct TemplateDialog::DirectoryList {
  DirectoryListPreset preset;
  QListWidget* list = nullptr;
  DirectoryListing listing;
  bool doubleClickPress = false;  // the press under way is the second of a double click
};

TemplateDialog::TemplateDialog(const DialogRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
  setObjectName(ToQt(request.dialog->name));
  setWindowTitle(ToQt(request.dialog->caption));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  Build();
  ApplyPresets();
  takesInput_ = !request.dialog->ignoresEarlyInput;
}

void TemplateDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (takesInput_ || shown_) return;
  shown_ = true;
  // With its buttons off the dialog itself has the keys, and drops them.
  EnableButtons(false);
  QTimer::singleShot(kEarlyInputMs, this, [this] { TakeInput(); });
}

void TemplateDialog::EnableButtons(bool enabled) {
  for (const auto& [id, widget] : controls_) {
    if (qobject_cast<QAbstractButton*>(widget) != nullptr) widget->setEnabled(enabled);
  }
}

void TemplateDialog::TakeInput() {
  takesInput_ = true;
  EnableButtons(true);
  for (const auto& [id, widget] : controls_) {
    const auto* button = qobject_cast<const QPushButton*>(widget);
    if (button != nullptr && button->isDefault()) widget->setFocus();
  }
}

// Defined here because destroying directoryLists_ needs the full DirectoryList type, which is
// defined above.
TemplateDialog::~TemplateDialog() = default;

// Gives null for an unknown id and for 0, which Build leaves out, so callers must test the result.
// With duplicate ids the first control in the template wins.
QWidget* TemplateDialog::Control(int id) const {
  for (const auto& [controlId, widget] : controls_) {
    if (controlId == id) return widget;
  }
  return nullptr;
}

std::vector<std::pair<int, QWidget*>> BuildTemplateControls(
    QWidget& parent, const DialogTemplate& layout, const std::function<void(int)>& command) {
  // Dialog units: a quarter of the average character width, an eighth of its height.
  const QFontMetrics metrics(parent.font());
  const int unitX = std::max(1, metrics.averageCharWidth());
  const int unitY = std::max(1, metrics.height());
  const auto px = [&](int du) { return du * unitX / 4; };
  const auto py = [&](int du) { return du * unitY / 8; };

  std::vector<std::pair<int, QWidget*>> controls;
  std::vector<QGroupBox*> groups;
  for (const DialogControl& control : layout.controls) {
    const QString text = ToQt(control.text);
    QWidget* widget = nullptr;
    switch (control.kind) {
      case ControlKind::Static: {
        auto* label = new QLabel(text, &parent);
        label->setTextFormat(Qt::PlainText);
        widget = label;
        break;
      }
      case ControlKind::Edit: widget = new QLineEdit(text, &parent); break;
      case ControlKind::Button:
      case ControlKind::DefaultButton: {
        auto* button = new QPushButton(text, &parent);
        // Enter belongs to the dialog (its default result), not to the focused button.
        button->setAutoDefault(false);
        button->setDefault(control.kind == ControlKind::DefaultButton);
        widget = button;
        break;
      }
      case ControlKind::CheckBox: widget = new QCheckBox(text, &parent); break;
      case ControlKind::RadioButton: widget = new QRadioButton(text, &parent); break;
      case ControlKind::ListBox:
      case ControlKind::DirectoryList: widget = new QListWidget(&parent); break;
      case ControlKind::ComboBox: widget = new QComboBox(&parent); break;
      case ControlKind::GroupBox: {
        auto* group = new QGroupBox(text, &parent);
        group->setAttribute(Qt::WA_TransparentForMouseEvents);
        groups.push_back(group);
        widget = group;
        break;
      }
    }
    int height = py(control.height);
    // A combo box's template height includes its drop-down list.
    if (control.kind == ControlKind::ComboBox) height = widget->sizeHint().height();
    widget->setGeometry(px(control.x), py(control.y), px(control.width), height);
    if (control.id != 0) {
      widget->setObjectName(ControlName(control.id));
      controls.emplace_back(control.id, widget);
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      const int id = control.id;
      QObject::connect(button, &QAbstractButton::clicked, &parent, [command, id] { command(id); });
    }
  }
  for (QGroupBox* group : groups) group->lower();
  parent.setFixedSize(px(layout.width), py(layout.height));
  return controls;
}

void SetTemplateControlText(QWidget* widget, const std::string& windows1252) {
  SetControlText(widget, ToQt(windows1252));
}

void TemplateDialog::Build() {
  controls_ = BuildTemplateControls(*this, *request_.dialog, [this](int id) { Command(id); });
}

void TemplateDialog::ApplyPresets() {
  for (const auto& [id, text] : request_.texts) {
    if (QWidget* widget = Control(id)) SetControlText(widget, ToQt(text));
  }
  for (const auto& [id, checked] : request_.checks) {
    // setChecked() does not emit clicked, so a preset cannot run Command and end the dialog.
    if (auto* button = qobject_cast<QAbstractButton*>(Control(id))) button->setChecked(checked);
  }

  directoryLists_.reserve(request_.directoryLists.size());
  for (const DirectoryListPreset& preset : request_.directoryLists) {
    auto* list = qobject_cast<QListWidget*>(Control(preset.listControl));
    if (list == nullptr) continue;
    // All entries are in place before the loop below takes their addresses. The handlers keep
    // those pointers, so nothing may be added to the vector later.
    directoryLists_.push_back(DirectoryList{preset, list, DirectoryListing(preset.pattern), false});
  }
  for (DirectoryList& entry : directoryLists_) {
    DirectoryList* dirList = &entry;  // the vector no longer grows
    FillDirectoryList(*dirList);
    dirList->list->viewport()->installEventFilter(this);
    connect(dirList->list, &QListWidget::itemClicked, this,
            [this, dirList](QListWidgetItem* item) {
              // A double click on a folder arrives as two itemClicked signals. The first enters
              // the folder and refills the list; the second would act on whatever entry now lies
              // under the mouse, so the flag set in eventFilter swallows it.
              if (dirList->doubleClickPress) {
                dirList->doubleClickPress = false;
                return;
              }
              DirectoryListCommand(*dirList, item);
            });
    // Moving through the list with the keys shows the file under the cursor; folders are
    // entered by a click.
    connect(dirList->list, &QListWidget::currentItemChanged, this,
            [this, dirList](QListWidgetItem* item) {
              if (item != nullptr && !item->data(kFolderRole).toBool()) {
                DirectoryListCommand(*dirList, item);
              }
            });
  }

  std::vector<QComboBox*> filledCombos;
  for (const auto& [id, text] : request_.comboStrings) {
    QWidget* widget = Control(id);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      combo->addItem(ToQt(text));
      if (std::find(filledCombos.begin(), filledCombos.end(), combo) == filledCombos.end()) {
        filledCombos.push_back(combo);
      }
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
      list->addItem(ToQt(text));
    }
  }
  // A filled list has no entry chosen until one is selected.
  for (QComboBox* combo : filledCombos) {
    // Qt makes the first item added to an empty combo box current by itself. This must be undone
    // before listSelections is applied, or the reset would wipe out the selection.
    if (!combo->isEditable()) combo->setCurrentIndex(-1);
  }
  for (const auto& [id, text] : request_.listSelections) {
    if (QWidget* widget = Control(id)) SelectEntry(widget, ToQt(text));
  }

  if (!request_.texts.empty() || !directoryLists_.empty()) {
    // Focus goes to the first control in template order that accepts it; controls with id 0 are
    // passed over, as Control finds none.
    for (const DialogControl& control : request_.dialog->controls) {
      QWidget* widget = Control(control.id);
      if (widget != nullptr && widget->focusPolicy() != Qt::NoFocus) {
        widget->setFocus();
        break;
      }
    }
  }
}

void TemplateDialog::FillDirectoryList(DirectoryList& dirList) {
  // Clearing and refilling could otherwise emit currentItemChanged and write a file name into the
  // edit field without the user having moved.
  const QSignalBlocker quiet(dirList.list);
  dirList.list->clear();
  for (const DirectoryListing::Entry& entry : dirList.listing.Entries()) {
    auto* item = new QListWidgetItem(entry.text, dirList.list);
    item->setData(kFolderRole, entry.folder);
  }
  if (QWidget* path = Control(dirList.preset.pathControl)) {
    SetControlText(path, QDir::toNativeSeparators(dirList.listing.Folder()));
  }
}

void TemplateDialog::DirectoryListCommand(DirectoryList& dirList, const QListWidgetItem* item) {
  if (item == nullptr) return;
  if (item->data(kFolderRole).toBool()) {
    // The refill deletes item, so it must not be read after FillDirectoryList.
    dirList.listing.Enter(item->text());
    FillDirectoryList(dirList);
  } else if (QWidget* edit = Control(dirList.preset.editControl)) {
    SetControlText(edit, item->text());
  }
}

bool TemplateDialog::eventFilter(QObject* watched, QEvent* event) {
  for (DirectoryList& dirList : directoryLists_) {
    if (watched != dirList.list->viewport()) continue;
    if (event->type() == QEvent::MouseButtonDblClick) dirList.doubleClickPress = true;
    // A fresh press clears a flag left over when the double click was released off the entry and
    // no itemClicked came.
    if (event->type() == QEvent::MouseButtonPress) dirList.doubleClickPress = false;
  }
  return QDialog::eventFilter(watched, event);
}

void TemplateDialog::Command(int id) {
  if (!ended_ && EndsDialog(id, request_.endControls)) EndReading(id);
}

void TemplateDialog::keyPressEvent(QKeyEvent* event) {
  if (!takesInput_) {
    event->accept();  // typed before the question could be read
    return;
  }
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Cancel:
    case Qt::Key_Execute:
      EndReading(request_.defaultResult);
      return;
    case Qt::Key_Escape:
      Command(2);  // the system's Cancel command
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

// The window's close box arrives here through QDialog's close handling. The base version would
// close the dialog without setting ended_ or the result.
void TemplateDialog::reject() { EndWithoutReading(-1); }

void TemplateDialog::EndReading(int result) {
  if (ended_) return;
  response_.texts.clear();
  response_.checks.clear();
  // The request's presets double as the list of what to report: a control without a preset text is
  // not returned here, however it was changed.
  for (const auto& [id, text] : request_.texts) {
    if (const QWidget* widget = Control(id)) response_.texts.emplace_back(id, FromQt(ControlText(widget)));
  }
  for (const auto& [id, checked] : request_.checks) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(Control(id))) {
      response_.checks.emplace_back(id, button->isChecked());
    }
  }
  response_.result = result;
  // Set before done(), so that a reject() arriving while the dialog closes returns early and
  // leaves the response alone.
  ended_ = true;
  done(QDialog::Accepted);
}

void TemplateDialog::EndWithoutReading(int result) {
  if (ended_) return;
  response_ = DialogResponse{};
  response_.result = result;
  ended_ = true;
  done(QDialog::Rejected);
}

// ---------------------------------------------------------------- running

DialogResponse RunTemplateDialog(const DialogRequest& request, QWidget* parent,
                                 const QRect& terminalFrame, const QRect& desktop,
                                 const ScriptedDialogAnswer* answer) {
  if (request.dialog == nullptr) return DialogResponse{};
  TemplateDialog dialog(request, parent);
  // With its native window made, the dialog knows the frame the window system adds, so that
  // the whole window is placed.
  (void)dialog.winId();
  const QRect start(desktop.topLeft(), dialog.frameGeometry().size());
  const Rect placed = PlaceRect(request.placement, ToRect(start), ToRect(terminalFrame), ToRect(desktop));
  if (placed != ToRect(start)) dialog.move(placed.left, placed.top);
  if (answer != nullptr) {
    // An answer is given as a user gives it: once the dialog takes input.
    const int delay = request.dialog->ignoresEarlyInput ? TemplateDialog::kEarlyInputMs + 50 : 0;
    QTimer::singleShot(delay, &dialog, [&dialog, answer] { Play(dialog, *answer); });
  }
  dialog.exec();
  return dialog.Response();
}

QStringList QtFileFilters(const std::string& filter) {
  QStringList filters;
  const QStringList parts = ToQt(filter).split(QLatin1Char('|'));
  // Names and patterns alternate: "Text|*.txt;*.c" becomes "Text (*.[Tt][Xx][Tt] *.[Cc])". A last
  // part without a partner is dropped, so a closing '|' adds no filter.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      QString anyCase;
      for (const QChar c : pattern) {
        if (c.isLetter() && c.toUpper() != c.toLower()) {
          anyCase += QLatin1Char('[') + c.toUpper() + c.toLower() + QLatin1Char(']');
        } else {
          anyCase += c;
        }
      }
      patterns.append(anyCase == QStringLiteral("*.*") ? QStringLiteral("*") : anyCase);
    }
    filters.append(parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
  }
  return filters;
}

}  // namespace zel
