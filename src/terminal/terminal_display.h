#pragma once

#include "terminal/keyboard_input.h"
#include "terminal/mouse_selection.h"
#include "terminal/painter.h"
#include "terminal/screen_buffer.h"
#include "terminal/screen_history.h"
#include "terminal/terminal_window.h"

namespace zel {

// What stands over the terminal's picture: the on-screen buttons, child controls of the
// window. The default has none.
class ScreenOverlay {
 public:
  virtual ~ScreenOverlay() = default;
  // The picture was drawn whole: the cells may stand elsewhere now (another cell size, the
  // view scrolled), and the controls follow them.
  virtual void WindowPainted() {}
  // Around a change of the screen size: true when buttons are to follow it once the window
  // fits the new size.
  virtual bool BeforeResize() { return false; }
  virtual void AfterResize(bool /*buttonsKept*/) {}
};

// Wires the screen buffer and the terminal window to the painter and the input handling:
// it answers the buffer's drawing requests and the window procedure's hand-offs, and moves the
// window's view over the kept lines (the wheel, Shift with the page and arrow keys; a key
// typed brings back the live screen).
class TerminalDisplay final : public ScreenEvents, public WindowHandlers, public ViewScroller {
 public:
  // The window's timer that makes blinking cells blink, while any is on the screen.
  static constexpr int kBlinkTimer = 1;
  static constexpr int kBlinkMs = 500;
  // Lines the view moves for a notch of the wheel, and the wheel's turn of a notch.
  static constexpr int kWheelLines = 3;
  static constexpr int kWheelNotch = 120;

  TerminalDisplay(ScreenBuffer& screen, TerminalWindow& window, Painter& painter,
                  KeyboardInput& keyboard, MouseSelection& selection);
  ~TerminalDisplay() override;
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  // The lines the screen keeps and the view shows (also given to the painter, the keyboard
  // and the selection); null: none.
  void SetHistory(ScreenHistory* history);
  // The view moved back (positive) or forward by lines; back to the live screen.
  void ScrollView(int lines);
  void ViewToLive();
  // ViewScroller
  bool ScrollKey(std::uint32_t virtualKey, const KeyModifiers& modifiers) override;
  void KeyTyped() override { ViewToLive(); }
  void SetOverlay(ScreenOverlay* overlay) { overlay_ = overlay != nullptr ? overlay : &noOverlay_; }

  // ScreenEvents
  bool ReadyForText() override;
  void ShowSpan(int row, int firstColumn, int lastColumn, bool draw) override;
  void HeldSpan(int row, int firstColumn, int lastColumn, bool lineGraphics) override;
  void ScrollPicture(int top, int bottom, bool up) override;
  void CancelSelection() override { selection_.CancelSelection(); }
  void ResetView() override { window_.ResetView(); }
  void RepaintCells(int firstColumn, int firstRow, int lastColumn, int lastRow) override;
  void RepaintWindow() override { window_.RepaintClient(); }
  void CursorMoved() override { window_.PlaceCaret(); }
  void TextWritten() override;
  void Beep() override { window_.Beep(); }
  std::uint16_t DefaultColourWord() const override { return 0; }
  bool BeforeResize() override { return overlay_->BeforeResize(); }
  void AfterResize(bool buttonsKept) override;
  void ScreenApplied() override;

  // WindowHandlers
  void Paint(const Rect& area) override;
  void OnChar(const Message& message) override { keyboard_.OnChar(message); }
  void OnKeyDown(const Message& message) override { keyboard_.OnKeyDown(message); }
  bool OnSysKeyDown(const Message& message) override { return keyboard_.OnSysKeyDown(message); }
  bool OnSysChar(const Message& message) override { return keyboard_.OnSysChar(message); }
  void OnMouse(const Message& message) override { selection_.OnMouse(message); }
  void OnWheel(const Message& message) override;
  void ReleaseDrawingResources() override {}
  void PlaceCaret(const Rect& rect) override;
  FontMetrics FitScreenFont(Size cell) override { return painter_.FitScreenFont(cell); }
  void OnTimer(const Message& message) override;

 private:
  // A blinking cell was drawn: the timer runs (again).
  void StartBlinkingIfShown();
  // The view moved: drawn again, the selection (of what was shown) cancelled, the caret moved.
  void ViewMoved();

  ScreenBuffer& screen_;
  TerminalWindow& window_;
  Painter& painter_;
  KeyboardInput& keyboard_;
  MouseSelection& selection_;
  ScreenHistory* history_ = nullptr;
  int wheelTurn_ = 0;  // the turn not yet a line's worth
  ScreenOverlay noOverlay_;
  ScreenOverlay* overlay_ = &noOverlay_;
};

}  // namespace zel
