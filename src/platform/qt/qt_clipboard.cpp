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

// The clipboard for the mode; null when the desktop lacks it.
QClipboard* ClipboardFor(QClipboard::Mode mode) {
  QClipboard* clipboard = SystemClipboard();
  if (clipboard == nullptr) return nullptr;
  if (mode == QClipboard::Selection && !clipboard->supportsSelection()) return nullptr;
  return clipboard;
}

std::optional<std::string> Read(QClipboard::Mode mode) {
  QClipboard* clipboard = ClipboardFor(mode);
  if (clipboard == nullptr) return std::nullopt;
  // A clipboard without text gives an empty string; nullopt means that the mode is unavailable.
  return WithCoreLineEnds(Utf8ToWindows1252(clipboard->text(mode).toStdString()));
}

bool WriteUtf8(QClipboard::Mode mode, const std::string& utf8) {
  QClipboard* clipboard = ClipboardFor(mode);
  if (clipboard == nullptr) return false;
  clipboard->setText(QString::fromStdString(WithDesktopLineEnds(utf8)), mode);
  return true;
}

bool Write(QClipboard::Mode mode, const std::string& text) {
  return WriteUtf8(mode, Windows1252ToUtf8(text));
}

}  // namespace

std::string WithDesktopLineEnds(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Skipping just the CR lets the next pass copy its LF: "a\r\nb" becomes "a\nb", while a CR at
    // the very end stays.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

std::string WithCoreLineEnds(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Looking back at the input keeps existing pairs whole: "a\nb\r\n" becomes "a\r\nb\r\n".
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
    out.push_back(text[i]);
  }
  return out;
}

std::optional<std::string> QtClipboard::ReadText() { return Read(QClipboard::Clipboard); }

bool QtClipboard::WriteText(const std::string& text) { return Write(QClipboard::Clipboard, text); }

bool QtClipboard::Clear() {
  QClipboard* clipboard = SystemClipboard();
  if (clipboard == nullptr) return false;
  clipboard->clear();
  return true;
}

std::optional<std::string> QtClipboard::ReadSelectionText() { return Read(QClipboard::Selection); }

bool QtClipboard::WriteSelectionText(const std::string& text) {
  return Write(QClipboard::Selection, text);
}

std::optional<std::string> QtClipboard::ReadUtf8Text() {
  QClipboard* clipboard = ClipboardFor(QClipboard::Clipboard);
  if (clipboard == nullptr) return std::nullopt;
  return WithCoreLineEnds(clipboard->text(QClipboard::Clipboard).toStdString());
}

bool QtClipboard::WriteUtf8Text(const std::string& utf8) {
  return WriteUtf8(QClipboard::Clipboard, utf8);
}

bool QtClipboard::WriteUtf8SelectionText(const std::string& utf8) {
  return WriteUtf8(QClipboard::Selection, utf8);
}

}  // namespace zel
