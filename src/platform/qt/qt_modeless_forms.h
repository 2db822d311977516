#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <QWidget>

#include "platform/modeless_forms.h"

class QCloseEvent;
class QKeyEvent;

namespace zel {

// A modeless form's window: its own top-level window (the terminal window may be rebuilt
// while it is shown) with a dialog border, built from the request's template. It is shown
// without taking the focus, its edit controls are read-only, and what the user does goes to
// the events: a button's click, Enter (the default button), Escape (the button numbered 2),
// the close box (the window stays).
class QtModelessForm final : public QWidget, public ModelessForm {
 public:
  QtModelessForm(const ModelessFormRequest& request, ModelessFormEvents& events);
  ~QtModelessForm() override;

  void SetText(int control, const std::string& text) override;
  // The widget of a control ("control<id>"), nullptr when the template has none.
  QWidget* Control(int id) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  ModelessFormEvents& events_;
  std::vector<std::pair<int, QWidget*>> controls_;
  int defaultButton_ = 0;
};

}  // namespace zel
