#include "platform/qt/qt_modeless_forms.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>

#include "platform/qt/qt_dialog_runner.h"
#include "platform/windows1252.h"
#include "terminal/dialog_runner.h"

namespace zel {
namespace {

constexpr int kCancelControl = 2;

}  // namespace

QtModelessForm::QtModelessForm(const ModelessFormRequest& request, ModelessFormEvents& events)
    : QWidget(nullptr, Qt::Dialog | (request.stayOnTop ? Qt::WindowStaysOnTopHint
                                                        : Qt::WindowFlags())),
      events_(events) {
  setObjectName(QString::fromStdString(Windows1252ToUtf8(request.layout->name)));
  setWindowTitle(QString::fromStdString(Windows1252ToUtf8(request.layout->caption)));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  // The terminal window keeps the keyboard: typing goes on there while the form is shown.
  setAttribute(Qt::WA_ShowWithoutActivating);
  controls_ = BuildTemplateControls(*this, *request.layout,
                                    [this](int id) { events_.FormCommand(id); });
  for (const DialogControl& control : request.layout->controls) {
    if (control.kind == ControlKind::DefaultButton) defaultButton_ = control.id;
  }
  for (const auto& [id, widget] : controls_) {
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      edit->setReadOnly(true);
      edit->setFocusPolicy(Qt::NoFocus);
    }
  }
  for (const auto& [id, text] : request.texts) SetText(id, text);
}

QtModelessForm::~QtModelessForm() = default;

void QtModelessForm::SetText(int control, const std::string& text) {
  if (QWidget* widget = Control(control)) SetTemplateControlText(widget, text);
}

QWidget* QtModelessForm::Control(int id) const {
  for (const auto& [controlId, widget] : controls_) {
    if (controlId == id) return widget;
  }
  return nullptr;
}

void QtModelessForm::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape: events_.FormCommand(kCancelControl); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (defaultButton_ != 0) events_.FormCommand(defaultButton_);
      return;
    default: QWidget::keyPressEvent(event);
  }
}

void QtModelessForm::closeEvent(QCloseEvent* event) {
  // The core closes the form when its work is done; the close box only asks.
  event->ignore();
  events_.FormCloseRequested();
}

}  // namespace zel
