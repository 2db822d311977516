#include "platform/qt/qt_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QColor>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "forms/arguments_form.h"
#include "forms/button_design_form.h"
#include "forms/get_settings_form.h"
#include "forms/script_commands_form.h"
#include "forms/settings_form.h"
#include "platform/qt/qt_modeless_forms.h"
#include "platform/qt/qt_modeless_list.h"
#include "platform/qt/qt_window_system.h"
#include "platform/windows1252.h"
#include "terminal/dialog_runner.h"

namespace zel {
namespace {

QMessageBox::StandardButtons ButtonsOf(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok: return QMessageBox::Ok;
    case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  }
  // Reached only by a value outside the enumeration; the box then still has a button to close it.
  return QMessageBox::Ok;
}

// The answer of a box closed without a button: Cancel where there is one, else No, else Ok.
MessageAnswer DismissedAnswer(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok: return MessageAnswer::Ok;
    case MessageButtons::YesNo: return MessageAnswer::No;
    case MessageButtons::OkCancel:
    case MessageButtons::YesNoCancel: return MessageAnswer::Cancel;
  }
  return MessageAnswer::Ok;
}

// Message texts use CR LF line ends; a plain-text label wants LF alone.
QString TextOf(const std::string& windows1252) {
  QString text = QString::fromStdString(Windows1252ToUtf8(windows1252));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

// The line end is joined on first, so text and newline go out in one write, and the flush makes
// the line appear at once even where stderr is buffered.
void PrintLine(const std::string& windows1252) {
  const std::string line = Windows1252ToUtf8(windows1252) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

// The cast gives null when there is no application object or only a non-widget one; Qt aborts the
// process if a QWidget is constructed then.
bool HaveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// The right and bottom edges here lie one past the last pixel, while QRect::right() is the last
// pixel itself: left 10 and width 100 give 110, not 109.
Rect ToRect(const QRect& r) {
  return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace

// The window system is kept as a bare pointer and asked for its widget at each use, so it must
// outlive this object.
QtDialogs::QtDialogs(bool headless, const QtWindowSystem* windows)
    : headless_(headless), windows_(windows) {}

QtDialogs::~QtDialogs() = default;

// Returns at once, without an event loop of its own. The window is built on the first call and
// reused until HideNotice(); a further call replaces its caption and text and centres it again.
void QtDialogs::ShowNotice(const std::string& caption, const std::string& text) {
  if (Unattended() || !HaveWidgets()) {
    PrintLine(caption + ": " + text);
    return;
  }
  if (notice_ == nullptr) {
    // Its own top-level window: the terminal window may be rebuilt while it is shown.
    notice_ = std::make_unique<QWidget>(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
    // Together with the NoFocus policy below, this leaves the keyboard with the window that has
    // it, so typing goes on while the notice is up.
    notice_->setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(notice_.get());
    noticeText_ = new QPlainTextEdit(notice_.get());
    noticeText_->setReadOnly(true);
    noticeText_->setFocusPolicy(Qt::NoFocus);
    noticeText_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    layout->addWidget(noticeText_);
    const QFontMetrics metrics(noticeText_->font());
    // Measured in the text's own font, so the window grows with the font: about 44 letters wide
    // and 6 lines high, less the margins.
    notice_->resize(metrics.horizontalAdvance(QLatin1Char('x')) * 44, metrics.height() * 6);
  }
  notice_->setWindowTitle(TextOf(caption));
  noticeText_->setPlainText(TextOf(text));
  if (const QWidget* terminal = Parent()) {
    const QRect over = terminal->window()->geometry();
    notice_->move(over.center() - QPoint(notice_->width() / 2, notice_->height() / 2));
  }
  notice_->show();
  notice_->raise();
}

void QtDialogs::HideNotice() {
  if (notice_ == nullptr) return;
  // Destroying the window also destroys its child text widget, so the second pointer has to be
  // cleared with it; ShowNotice() tests only notice_ before rebuilding both.
  notice_.reset();
  noticeText_ = nullptr;
}

const QWidget* QtDialogs::Notice() const { return notice_.get(); }

void QtDialogs::EndModalDialogs() {
  // Set before anything is closed: code that resumes as a dialog ends may ask the next question,
  // and that one must not wait for a user. The flag is not cleared again.
  ending_ = true;
  if (!HaveWidgets()) return;
  // Innermost first: each one's own event loop ends once control is back in it. A dialog
  // that refuses to close is left after a few tries rather than tried for ever.
  for (int tries = 0; tries < 16; ++tries) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else {
      modal->close();
    }
  }
}

MessageAnswer QtDialogs::ShowMessageBox(const MessageBoxRequest& request) {
  if (Unattended()) {
    const std::string line =
        Windows1252ToUtf8(request.caption) + ": " + Windows1252ToUtf8(request.text) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    return request.unattendedAnswer;
  }

  QMessageBox box(Parent());
  box.setWindowTitle(TextOf(request.caption));
  box.setTextFormat(Qt::PlainText);
  box.setText(TextOf(request.text));
  box.setIcon(request.icon == MessageIcon::Warning       ? QMessageBox::Warning
              : request.icon == MessageIcon::Information ? QMessageBox::Information
                                                         : QMessageBox::NoIcon);
  box.setStandardButtons(ButtonsOf(request.buttons));
  // The first button is the default, as in the boxes the program's texts were written for.
  box.setDefaultButton(request.buttons == MessageButtons::Ok ||
                               request.buttons == MessageButtons::OkCancel
                           ? QMessageBox::Ok
                           : QMessageBox::Yes);
  box.exec();

  // If the box ended without a button, as when EndModalDialogs() rejects it, clickedButton() is
  // null, standardButton() gives NoButton, and the default case picks the answer.
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: return MessageAnswer::Ok;
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    default: return DismissedAnswer(request.buttons);
  }
}

// Looked up afresh on each call rather than stored, since the terminal's widget can be replaced
// during the run.
QWidget* QtDialogs::Parent() const { return windows_ != nullptr ? windows_->Widget() : nullptr; }

void QtDialogs::FocusTerminal() const {
  if (QWidget* terminal = Parent()) {
    terminal->activateWindow();
    terminal->setFocus();
  }
}

DialogResponse QtDialogs::RunDialog(const DialogRequest& request) {
  // Comes before the unattended branch because that branch reads the caption through this pointer.
  if (request.dialog == nullptr) return DialogResponse{};
  if (Unattended()) {
    PrintLine(request.dialog->caption);
    return UnattendedResponse(request);
  }
  if (!HaveWidgets()) return DialogResponse{};

  QWidget* parent = Parent();
  const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
  // The available geometry leaves out panels and docks. Without a screen a fixed rectangle serves,
  // and without a terminal window the desktop takes its place, so placement has a rectangle to
  // work from in both cases.
  const QRect desktop = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const QRect terminal = parent != nullptr ? parent->window()->frameGeometry() : desktop;

  ScriptedDialogAnswer answer;
  // Noted before the pop, since the queue may be empty afterwards. Taking the answer off before
  // the dialog runs means that a dialog opened from within it gets the next answer, not the same
  // one.
  const bool scripted = !answers_.empty();
  if (scripted) {
    answer = std::move(answers_.front());
    answers_.pop_front();
  }
  DialogResponse response =
      RunTemplateDialog(request, parent, terminal, desktop, scripted ? &answer : nullptr);
  FocusTerminal();
  return response;
}

std::optional<Rgb> QtDialogs::PickColour(Rgb initial, std::array<Rgb, 16>& customColours) {
  if (Unattended()) {
    PrintLine("Color");
    return std::nullopt;
  }
  if (!HaveWidgets()) return std::nullopt;
  auto toQt = [](Rgb c) {
    return QColor(static_cast<int>(RedOf(c)), static_cast<int>(GreenOf(c)), static_cast<int>(BlueOf(c)));
  };
  auto fromQt = [](const QColor& c) {
    return MakeRgb(static_cast<unsigned>(c.red()), static_cast<unsigned>(c.green()),
                   static_cast<unsigned>(c.blue()));
  };
  // Qt keeps its custom colours in one table for the whole process, so the caller's sixteen are
  // loaded before the dialog and read back after it.
  for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, toQt(customColours[static_cast<std::size_t>(i)]));
  const QColor chosen = QColorDialog::getColor(toQt(initial), Parent());
  FocusTerminal();
  // A cancelled dialog returns an invalid colour. Leaving here keeps the caller's custom colours
  // as they were, even if some were edited in the dialog.
  if (!chosen.isValid()) return std::nullopt;
  for (int i = 0; i < 16; ++i) customColours[static_cast<std::size_t>(i)] = fromQt(QColorDialog::customColor(i));
  return fromQt(chosen);
}

FileDialogAnswer QtDialogs::AskFile(const FileDialogRequest& request) {
  const bool open = request.kind == FileDialogKind::Open;
  if (Unattended()) {
    PrintLine(!request.title.empty() ? request.title : open ? "Open file" : "Save file");
    return FileDialogAnswer{FileDialogStatus::Cancelled, {}};
  }
  if (!HaveWidgets()) return FileDialogAnswer{FileDialogStatus::Unavailable, {}};

  QFileDialog dialog(Parent(), TextOf(request.title));
  dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  // The callers decide about replacing a file; the filter's patterns carry their case
  // variants, which the description hides.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  const QStringList filters = QtFileFilters(request.filter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // The index counts from 1. With three filters, 0 becomes 1 and 9 becomes 3; the list is known
    // not to be empty, so the clamp's bounds are in order.
    const int index = std::clamp(request.filterIndex, 1, static_cast<int>(filters.size()));
    dialog.selectNameFilter(filters[index - 1]);
  }
  const QString initial = TextOf(request.initialName);
  if (!initial.isEmpty()) {
    const QFileInfo info(initial);
    if (initial.contains(QLatin1Char('/'))) dialog.setDirectory(info.absolutePath());
    if (!info.fileName().contains(QLatin1Char('*'))) dialog.selectFile(info.fileName());
  }

  if (!fileAnswers_.empty()) {
    ScriptedFileAnswer answer = std::move(fileAnswers_.front());
    fileAnswers_.pop_front();
    // The button lookup below needs Qt's own widgets, which a native dialog does not offer.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The zero timer fires once exec() runs its event loop, so the answer meets a running dialog.
    // The answer is captured by copy because the local one is gone by then; the dialog can be
    // captured by reference because exec() returns before it is destroyed.
    QTimer::singleShot(0, &dialog, [&dialog, answer, open] {
      if (answer.inspect) answer.inspect(dialog);
      if (!answer.accept) {
        dialog.reject();
        return;
      }
      dialog.selectFile(TextOf(answer.name));
      const auto* box = dialog.findChild<QDialogButtonBox*>();
      QPushButton* button =
          box != nullptr ? box->button(open ? QDialogButtonBox::Open : QDialogButtonBox::Save)
                         : nullptr;
      if (button != nullptr && button->isEnabled()) {
        button->click();
      } else {
        // accept() is protected in QFileDialog, so it is called by name through the meta-object,
        // directly and before this lambda returns.
        QMetaObject::invokeMethod(&dialog, "accept", Qt::DirectConnection);
      }
    });
  }
  const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  FocusTerminal();
  if (!chosen) return FileDialogAnswer{FileDialogStatus::Cancelled, {}};
  return FileDialogAnswer{FileDialogStatus::Chosen,
                          Utf8ToWindows1252(dialog.selectedFiles().first().toStdString())};
}

SettingsChooserAnswer QtDialogs::RunSettingsChooser(const SettingsChooserRequest& request) {
  if (Unattended()) {
    PrintLine(GetSettingsForm::kCaption);
    return SettingsChooserAnswer{};
  }
  if (!HaveWidgets()) return SettingsChooserAnswer{};
  GetSettingsForm form(request, Parent());
  form.exec();
  FocusTerminal();
  // The answer is read while the form still exists; the form is destroyed on return.
  return form.Answer();
}

void QtDialogs::PlaceForm(QWidget& form, int placement) const {
  const QWidget* parent = Parent();
  const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
  const QRect desktop = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const QRect terminal = parent != nullptr ? parent->window()->frameGeometry() : desktop;
  // With its native window made, the form knows the frame the window system adds.
  (void)form.winId();
  // The size includes the frame, and move() also positions the frame, so both agree with the
  // terminal's frame rectangle.
  const QRect start(desktop.topLeft(), form.frameGeometry().size());
  const Rect placed = PlaceRect(placement, ToRect(start), ToRect(terminal), ToRect(desktop));
  // When the placement leaves the starting rectangle unchanged the form is not moved, and the
  // window system chooses its position.
  if (placed != ToRect(start)) form.move(placed.left, placed.top);
}

std::unique_ptr<ModelessForm> QtDialogs::OpenForm(const ModelessFormRequest& request,
                                                  ModelessFormEvents& events) {
  if (request.layout == nullptr) return nullptr;
  if (Unattended() || !HaveWidgets()) {
    PrintLine(request.layout->caption);
    return nullptr;
  }
  auto form = std::make_unique<QtModelessForm>(request, events);
  PlaceForm(*form, request.placement);
  form->show();
  form->raise();
  return form;
}

std::unique_ptr<ModelessList> QtDialogs::OpenList(const std::string& caption,
                                                  ModelessListEvents& events) {
  if (Unattended() || !HaveWidgets()) return nullptr;
  return std::make_unique<QtModelessList>(caption, events, Parent());
}

ArgumentsEditorAnswer QtDialogs::RunArgumentsEditor(const ArgumentsEditorRequest& request) {
  // Carries the request's own entries, so a caller that takes over the list from an unanswered
  // editor gets back what it passed in.
  const ArgumentsEditorAnswer untouched{request.entries, false};
  if (Unattended()) {
    PrintLine(ArgumentsForm::kCaption);
    return untouched;
  }
  if (!HaveWidgets()) return untouched;
  // Run from the script command form, the editor stands over it and gives it back the focus.
  QWidget* owner = QApplication::activeModalWidget();
  ArgumentsForm form(request, owner != nullptr ? owner : Parent());
  PlaceForm(form, request.placement);
  form.exec();
  if (owner != nullptr) {
    owner->activateWindow();
  } else {
    FocusTerminal();
  }
  return form.Answer();
}

ScriptFormAnswer QtDialogs::RunScriptForm(const ScriptFormRequest& request) {
  if (Unattended()) {
    PrintLine(ScriptCommandsForm::kCaption);
    return ScriptFormAnswer{};
  }
  if (!HaveWidgets()) return ScriptFormAnswer{};
  ScriptCommandsForm form(request, Parent());
  // Placed before exec() shows it, so the form does not appear in one spot and then jump to
  // another.
  PlaceForm(form, request.placement);
  form.exec();
  FocusTerminal();
  return form.Answer();
}

SettingsWindowAnswer QtDialogs::RunSettingsWindow(const SettingsWindowRequest& request) {
  if (Unattended()) {
    PrintLine(request.caption);
    return SettingsWindowAnswer{};
  }
  if (!HaveWidgets()) return SettingsWindowAnswer{};
  SettingsForm form(request, Parent());
  PlaceForm(form, request.placement);
  if (!answers_.empty()) {
    ScriptedDialogAnswer answer = std::move(answers_.front());
    answers_.pop_front();
    QTimer::singleShot(0, &form, [&form, answer] { form.Play(answer); });
  }
  form.exec();
  FocusTerminal();
  return form.Answer();
}

void QtDialogs::RunButtonForm(const ButtonFormRequest& request) {
  if (Unattended()) {
    PrintLine(ButtonDesignForm::kCaption);
    return;
  }
  if (!HaveWidgets()) return;
  ButtonDesignForm form(request, Parent());
  PlaceForm(form, request.placement);
  form.exec();
  FocusTerminal();
}

}  // namespace zel
