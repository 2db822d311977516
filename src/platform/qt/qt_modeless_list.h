#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/modeless_forms.h"

class QDialog;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace zel {

// A list window of its own beside the terminal window: the list ("list", a fixed-pitch font,
// one item a line) above a panel of buttons, and a find dialog ("find") with a text, the
// direction and "&Find Next". It is shown without taking the focus; the lines are plain text.
class QtListWindow final : public QWidget {
 public:
  QtListWindow(const std::string& caption, ModelessListEvents& events);

  // No more events once the core has let the window go.
  void Detach() { events_ = nullptr; }
  QListWidget* List() const { return list_; }

  void AppendLines(const std::vector<std::string>& lines);
  void RemoveFirstLines(int count);
  void ShowFromLine(int index);
  void SelectLine(int index);
  void EnableTrack(bool enabled);
  void OpenFind();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Escape: "Close", the window's cancel button.
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Button(ListWindowButton button);
  QPushButton* AddButton(const char* text, ListWindowButton button, QWidget& panel);
  void BuildFind();

  ModelessListEvents* events_;
  QListWidget* list_ = nullptr;
  QPushButton* track_ = nullptr;
  QDialog* find_ = nullptr;
  QLineEdit* findText_ = nullptr;
  QRadioButton* findDown_ = nullptr;
};

// The core's handle of a list window; letting it go hides the window and deletes it once
// the event in hand (a click of its own "Close") has returned.
class QtModelessList final : public ModelessList {
 public:
  // terminal: the window that takes the keyboard back (none: nothing does).
  QtModelessList(const std::string& caption, ModelessListEvents& events, QWidget* terminal);
  ~QtModelessList() override;
  QtModelessList(const QtModelessList&) = delete;
  QtModelessList& operator=(const QtModelessList&) = delete;

  void Show(const Rect& place) override;
  void Hide() override;
  bool Visible() const override;
  Rect Place() const override;
  void AppendLines(const std::vector<std::string>& lines) override;
  void RemoveFirstLines(int count) override;
  void ShowFromLine(int index) override;
  void SelectLine(int index) override;
  void EnableTrack(bool enabled) override;
  void FocusTerminal() override;

 private:
  QtListWindow* window_;
  QPointer<QWidget> terminal_;
  bool placed_ = false;
};

}  // namespace zel
