/*
 * Converts text between the core's Windows-1252 and Qt's Unicode strings, with UTF-8 as the step
 * between, and builds the buttons the forms share.
 */
#include "forms/form_helpers.h"

#include <QPushButton>

#include "platform/windows1252.h"

namespace zel {

QString ToQt(const std::string& windows1252) {
  return QString::fromStdString(Windows1252ToUtf8(windows1252));
}

std::string FromQt(const QString& text) { return Utf8ToWindows1252(text.toStdString()); }

QPushButton* MakeButton(const char* objectName, const char* text, QWidget* parent) {
  auto* button = new QPushButton(QString::fromLatin1(text), parent);
  button->setObjectName(QString::fromLatin1(objectName));
  // A QDialog makes its buttons auto-default, so a focused one would otherwise take Return from
  // the default button.
  button->setAutoDefault(false);
  return button;
}

}  // namespace zel
