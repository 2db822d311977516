#pragma once

#include <string>

#include <QString>

class QPushButton;
class QWidget;

namespace zel {

// Texts between the core (Windows-1252) and the toolkit.
QString ToQt(const std::string& windows1252);
std::string FromQt(const QString& text);

// A push button of a form with its object name; Return never presses it unasked.
QPushButton* MakeButton(const char* objectName, const char* text, QWidget* parent);

}  // namespace zel
