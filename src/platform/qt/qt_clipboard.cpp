#include "platform/qt/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "platform/windows1252.h"

namespace zel {
namespace {

// Null without a QGuiApplication: then there is no clipboard to open.
QClipboard* SystemClipboard() {
  return QGuiApplication::instance() != nullptr ? QGuiApplication::clipboard() : nullptr;
}

}  // namespace

std::optional<std::string> QtClipboard::ReadText() {
  QClipboard* clipboard = SystemClipboard();
  if (clipboard == nullptr) return std::nullopt;
  return Utf8ToWindows1252(clipboard->text().toStdString());
}

bool QtClipboard::WriteText(const std::string& text) {
  QClipboard* clipboard = SystemClipboard();
  if (clipboard == nullptr) return false;
  clipboard->setText(QString::fromStdString(Windows1252ToUtf8(text)));
  return true;
}

bool QtClipboard::Clear() {
  QClipboard* clipboard = SystemClipboard();
  if (clipboard == nullptr) return false;
  clipboard->clear();
  return true;
}

}  // namespace zel
