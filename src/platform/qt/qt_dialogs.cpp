#include "platform/qt/qt_dialogs.h"

#include <cstdio>
#include <string>

#include <QAbstractButton>
#include <QMessageBox>

#include "platform/qt/qt_window_system.h"
#include "platform/windows1252.h"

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

}  // namespace

QtDialogs::QtDialogs(bool headless, const QtWindowSystem* windows)
    : headless_(headless), windows_(windows) {}

MessageAnswer QtDialogs::ShowMessageBox(const MessageBoxRequest& request) {
  if (headless_) {
    const std::string line =
        Windows1252ToUtf8(request.caption) + ": " + Windows1252ToUtf8(request.text) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    return request.unattendedAnswer;
  }

  QMessageBox box(windows_ != nullptr ? windows_->Widget() : nullptr);
  box.setWindowTitle(TextOf(request.caption));
  box.setTextFormat(Qt::PlainText);
  box.setText(TextOf(request.text));
  box.setIcon(QMessageBox::NoIcon);
  box.setStandardButtons(ButtonsOf(request.buttons));
  // The first button is the default, as in the boxes the program's texts were written for.
  box.setDefaultButton(request.buttons == MessageButtons::Ok ||
                               request.buttons == MessageButtons::OkCancel
                           ? QMessageBox::Ok
                           : QMessageBox::Yes);
  box.exec();

  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: return MessageAnswer::Ok;
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    default: return DismissedAnswer(request.buttons);
  }
}

}  // namespace zel
