#pragma once

#include "terminal/keyboard_input.h"
#include "terminal/mouse_selection.h"
#include "terminal/painter.h"
#include "terminal/screen_buffer.h"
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
// it answers the buffer's drawing requests and the window procedure's hand-offs.
class TerminalDisplay final : public ScreenEvents, public WindowHandlers {
 public:
  // The window's timer that makes blinking cells blink, while any is on the screen.
  static constexpr int kBlinkTimer = 1;
  static constexpr int kBlinkMs = 500;

  TerminalDisplay(ScreenBuffer& screen, TerminalWindow& window, Painter& painter,
                  KeyboardInput& keyboard, MouseSelection& selection);
  ~TerminalDisplay() override;
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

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
  void ScreenApplied() override { window_.SetSessionEnding(false); }

  // WindowHandlers
  void Paint(const Rect& area) override;
  void OnChar(const Message& message) override { keyboard_.OnChar(message); }
  void OnKeyDown(const Message& message) override { keyboard_.OnKeyDown(message); }
  bool OnSysKeyDown(const Message& message) override { return keyboard_.OnSysKeyDown(message); }
  bool OnSysChar(const Message& message) override { return keyboard_.OnSysChar(message); }
  void OnMouse(const Message& message) override { selection_.OnMouse(message); }
  void ReleaseDrawingResources() override {}
  void PlaceCaret(const Rect& rect) override { painter_.PlaceCaret(rect); }
  FontMetrics FitScreenFont(Size cell) override { return painter_.FitScreenFont(cell); }
  void OnTimer(const Message& message) override;

 private:
  // A blinking cell was drawn: the timer runs (again).
  void StartBlinkingIfShown();

  ScreenBuffer& screen_;
  TerminalWindow& window_;
  Painter& painter_;
  KeyboardInput& keyboard_;
  MouseSelection& selection_;
  ScreenOverlay noOverlay_;
  ScreenOverlay* overlay_ = &noOverlay_;
};

}  // namespace zel
