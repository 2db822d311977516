#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "emulation/receive_links.h"
#include "platform/geometry.h"

namespace zel {

class Dialogs;
class WindowSystem;

// The place of the scroll-back window on the desktop (pixels), as the settings keep it.
struct ScrollBackPlace {
  int left = 0;
  int top = 0;
  int width = 0;  // 0: the window's own size
  int height = 0;
  friend bool operator==(const ScrollBackPlace&, const ScrollBackPlace&) = default;
};

// What the scroll-back list asks of its window on the screen. The window reads the lines
// from the list (ScrollBack::Line) when it draws them.
class ScrollBackView {
 public:
  virtual ~ScrollBackView() = default;
  // Shown (made the first time) at the place, its bottom edge at the bottom of the desktop.
  virtual void ShowWindow(const ScrollBackPlace& place) = 0;
  virtual void HideWindow() = 0;
  virtual void CloseWindow() = 0;
  // Where the window is now (the place it was shown at when it cannot tell).
  virtual std::optional<ScrollBackPlace> WindowPlace() const = 0;
  virtual bool WindowVisible() const = 0;
  // The list changed: count lines appended at its end, count taken from its start.
  virtual void LinesAppended(int count) = 0;
  virtual void LinesRemoved(int count) = 0;
  // Scrolled so that the line (0-based) is the first one shown, as far as the list goes.
  virtual void ShowFromLine(int index) = 0;
  // The selected line, -1 for none.
  virtual void SelectLine(int index) = 0;
  virtual void EnableTrack(bool enabled) = 0;
  // The focus back to the terminal window.
  virtual void FocusTerminal() = 0;
};

// The scroll-back window's list: the lines the emulation finishes (handed over while the
// window collects), bounded by MaxLines with removal in blocks of 25, tracked at its end until
// the user picks a line, searched up and down. It lives for the whole program run; a window
// of the platform shows it (none: the list is kept all the same).
class ScrollBack final : public LineConsumers {
 public:
  static constexpr int kDefaultMaxLines = 500;
  static constexpr int kFewestMaxLines = 5;
  static constexpr int kMostMaxLines = 10000;
  static constexpr int kRemovedBlock = 25;
  static constexpr const char* kCaption = "Scroll back window";
  static constexpr const char* kNotFoundText = "Text not found";

  ScrollBack(Dialogs& dialogs, WindowSystem& windows) : dialogs_(dialogs), windows_(windows) {}

  void SetView(ScrollBackView* view) { view_ = view; }

  // AddScrollBackLine: nothing unless collecting.
  void AddLine(std::string_view text);
  // LineConsumers: the lines the emulation finishes.
  void ScrollBackLine(std::string_view line) override { AddLine(line); }

  // ShowScrollBack, HideScrollBack and CloseScrollBack (hiding and closing only while it
  // collects); closing ends the collecting.
  void Show();
  void Hide();
  void Close();
  // The window's close box: it closes and collecting ends.
  void CloseRequested();

  // The buttons.
  void Top();
  void Bottom();
  void Track();
  void Back();
  // A click on a line: tracking stops until "&Track".
  void LineClicked(int index);
  // A key in the list: a beep (the key still acts on the list).
  void KeyInList();
  // The find dialog's find next: the first line from the one after the selection (before it,
  // upwards) that holds the text in any case; "Text not found" when none does.
  bool Find(const std::string& text, bool down);

  // MaxLines, kept within 5..10000.
  int MaxLines() const { return maxLines_; }
  void SetMaxLines(int lines);
  bool Collecting() const { return collecting_; }
  // Set by the settings and the start of a session: lines are kept without a window shown.
  void SetCollecting(bool on) { collecting_ = on; }
  bool Tracking() const { return tracking_; }
  bool TrackEnabled() const { return !tracking_; }
  std::optional<int> Selected() const { return selected_; }
  bool Visible() const { return view_ != nullptr && view_->WindowVisible(); }
  ScrollBackPlace Place() const;
  void SetPlace(const ScrollBackPlace& place) { place_ = place; }

  int Count() const { return static_cast<int>(count_); }
  // Line index (0-based) of the list.
  const std::string& Line(int index) const;

 private:
  // The ring's place of a line (0: the first), without a division.
  std::size_t Slot(std::size_t index) const;
  void Select(std::optional<int> index);
  void RemoveFirst(std::size_t count);

  Dialogs& dialogs_;
  WindowSystem& windows_;
  ScrollBackView* view_ = nullptr;
  int maxLines_ = kDefaultMaxLines;
  bool collecting_ = false;
  bool tracking_ = true;
  std::optional<int> selected_;
  ScrollBackPlace place_;
  // The lines in a ring whose strings keep their room: a stream of host lines adds them
  // without an allocation each.
  std::vector<std::string> ring_;
  std::size_t first_ = 0;
  std::size_t count_ = 0;
};

}  // namespace zel
