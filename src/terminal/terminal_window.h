#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "platform/drawing_surface.h"
#include "platform/geometry.h"
#include "platform/messages.h"
#include "platform/window_system.h"
#include "terminal/pump.h"

namespace zel {

class Clock;
class ScreenBuffer;

// What the window procedure hands on to the layers above it: painting, keyboard and mouse
// input, and the release of drawing resources.
class WindowHandlers {
 public:
  virtual ~WindowHandlers() = default;
  virtual void Paint(const Rect& area) = 0;
  virtual void OnChar(const Message& message) = 0;
  virtual void OnKeyDown(const Message& message) = 0;
  virtual bool OnSysKeyDown(const Message& message) = 0;  // true when taken
  virtual bool OnSysChar(const Message& message) = 0;     // true when taken
  virtual void OnMouse(const Message& message) = 0;
  // The mouse wheel turned over the window.
  virtual void OnWheel(const Message&) {}
  virtual void ReleaseDrawingResources() = 0;
  // Moves the caret picture to a client-pixel rectangle (empty: hidden).
  virtual void PlaceCaret(const Rect& rect) = 0;
  // Selects for drawing the screen font at the largest size whose cell (average character
  // width, height) fits `cell`, never below the font's own size; an empty cell selects its
  // own size. Returns the metrics of the font selected.
  virtual FontMetrics FitScreenFont(Size cell) = 0;
  // A Timer message of the window's timer (its number in the message's code).
  virtual void OnTimer(const Message&) {}
};

// A queue of fixed capacity: take returns the first entry (or a default value) and moves
// the rest up.
template <typename Entry, int Capacity>
class SmallQueue {
 public:
  bool Full() const { return count_ >= Capacity; }
  bool Empty() const { return count_ == 0; }
  int Count() const { return count_; }
  bool Contains(const Entry& entry) const {
    for (int i = 0; i < count_; ++i) {
      if (entries_[static_cast<std::size_t>(i)] == entry) return true;
    }
    return false;
  }
  bool Put(const Entry& entry) {
    if (Full()) return false;
    entries_[static_cast<std::size_t>(count_++)] = entry;
    return true;
  }
  // The first entry, left in place; the empty entry when there is none.
  Entry Front() const { return count_ == 0 ? Entry{} : entries_[0]; }
  Entry Take() {
    if (count_ == 0) return Entry{};
    Entry first = entries_[0];
    for (int i = 1; i < count_; ++i) {
      entries_[static_cast<std::size_t>(i - 1)] = entries_[static_cast<std::size_t>(i)];
    }
    --count_;
    return first;
  }
  void Clear() { count_ = 0; }

 private:
  std::array<Entry, Capacity> entries_{};
  int count_ = 0;
};

// Click kinds of button-queue entries, in the top bits.
constexpr std::uint32_t kClickLeft = 0;
constexpr std::uint32_t kClickLeftDouble = 0x40000000u;
constexpr std::uint32_t kClickRight = 0x80000000u;
constexpr std::uint32_t kClickRightDouble = 0xC0000000u;
// With a click on an on-screen button: Shift was held (a selection then takes the button).
constexpr std::uint32_t kClickShift = 0x10000000u;

struct Margins {
  // The widest margin in pixels: a wider one asks for a window no screen shows and a picture
  // no memory holds, and the sums of the layout would overflow.
  static constexpr int kLargest = 1000;

  int left = 20;
  int top = 10;
  int right = 10;
  int bottom = 0;

  static constexpr int Held(int margin) {
    return margin < 0 ? 0 : (margin > kLargest ? kLargest : margin);
  }
  constexpr Margins Held() const { return {Held(left), Held(top), Held(right), Held(bottom)}; }
};

// The program's terminal window: its state, its window procedure, the queues it fills and
// the pump every wait of the program runs.
class TerminalWindow final : public Pump {
 public:
  static constexpr int kKeyBufferSize = 64;
  static constexpr int kCommandQueueSize = 10;
  static constexpr int kButtonQueueSize = 15;
  static constexpr int kEventQueueSize = 20;
  static constexpr const char* kDefaultClassName = "MyWinCrt";
  // Where a window to be maximised is made when no place is kept for it.
  static constexpr int kMaximisedDefaultX = 10;
  static constexpr int kMaximisedDefaultY = 10;

  TerminalWindow(ScreenBuffer& screen, WindowSystem& windows, const Clock& clock);
  TerminalWindow(const TerminalWindow&) = delete;
  TerminalWindow& operator=(const TerminalWindow&) = delete;

  void SetHandlers(WindowHandlers* handlers) { handlers_ = handlers; }

  // Module state back to its start: queues, key buffer, paste text, class name.
  void Initialise();

  // --- window state
  std::string windowClassName = kDefaultClassName;
  std::string windowTitle;  // at most 80 characters
  // The normal window's place and size, also while it is maximised or minimised.
  // The largest window made from a stored size, each way: a larger one (a damaged or
  // hand-made settings file) would ask for pictures of gigabytes.
  static constexpr int kLargestStoredSize = 8192;
  Point windowOrg{kUseDefault, kUseDefault};
  Size windowSize{kUseDefault, kUseDefault};
  bool startMaximised = false;
  bool startMinimised = false;
  bool scrollBarsWanted = false;
  bool autoTracking = false;
  bool blockCaret = false;
  int lineSpacing = 0;
  // The terminal type's lines and columns follow the window's size (the xterm's), the font
  // keeping its own size (DisplayRules::sizeFollowsWindow).
  bool sizeFollowsWindow = false;
  // A paste's text comes between ESC kPasteBeginCode and ESC kPasteEndCode, and without the
  // end of a bracketed paste of its own (DisplayRules::marksPastes).
  bool markPastes = false;
  Margins margins;

  bool Created() const { return created_; }
  bool SessionEnding() const override { return sessionEnding_; }
  void SetSessionEnding(bool on) { sessionEnding_ = on; }
  bool Focused() const { return focused_; }
  bool Reading() const { return reading_; }

  // --- creation and window-state switches
  void CreateTerminalWindow();
  void DestroyTerminalWindow(bool reinitialise);
  void ShowMaximised();
  void ShowMinimised();
  void FitWindowToBuffer();
  bool LoadShortcutTable(const std::string& name);
  bool ShortcutTableLoaded() const { return !shortcutTable_.empty(); }
  void SetMouseCursor(MouseCursor cursor);
  void SetTitle(const std::string& title);
  void Beep() override;

  // --- the window procedure and the pump
  void HandleMessage(const Message& message);
  // Waits ms with the messages handled; returns at once when the session ends (or has ended).
  void PumpWait(int ms) override;
  void PumpOne(const Message& message);
  void PumpPending() override;
  bool KeyAvailable() override;
  std::uint8_t ReadKey();
  void SetTimerMode(bool always) { timerMode_ = always; }
  // Blocks until the next message (at most timeoutMs) and dispatches it.
  void WaitForMessage(int timeoutMs) override;

  // --- the window's timer
  // Every intervalMs a Timer message with the timer's number reaches the handlers, made by
  // the pump and the waits when its time has come (a wait ends for it as for any message).
  // One timer runs at a time; setting the running one again keeps its time.
  void SetTimer(int id, int intervalMs);
  void KillTimer(int id);
  bool TimerRunning(int id) const { return timerId_ == id && id != 0; }

  // --- key buffer and paste text
  // A key goes in only when all its bytes fit; special keys need room for both bytes.
  bool PutKey(std::uint8_t byte);
  bool PutSpecialKey(std::uint8_t code);
  bool PutAltLetter(std::uint8_t letter);
  int KeysBuffered() const { return keyCount_; }
  std::uint32_t KeysTyped() const { return keysTyped_; }
  std::uint32_t KeysRead() const { return keysRead_; }
  void SetPasteText(std::string text, bool addLineFeeds);
  bool PasteAddLineFeeds() const { return pasteAddLineFeeds_; }

  // --- queues
  bool QueueCommand(int command);
  // A full button queue beeps, waits 10 ms, beeps again and drops the click.
  bool QueueButton(std::uint32_t entry);
  bool QueueEvent(const PortEvent& event);
  int TakeCommand() { return commands_.Take(); }
  std::uint32_t TakeButton() { return buttons_.Take(); }
  PortEvent TakeEvent() override;
  // The first queued event when it is one of this message, taken; otherwise nothing is.
  std::optional<PortEvent> TakeEventOf(int message);
  int CommandsQueued() const { return commands_.Count(); }
  int ButtonsQueued() const { return buttons_.Count(); }
  int EventsQueued();
  // True when a key, paste text, a command, a click or a port event waits to be taken, or the
  // session is ending: then the program has work and must not go to sleep.
  bool WorkQueued() override;
  // A key, a command or a click waits.
  bool UserRequestQueued() const override {
    return keyCount_ > 0 || !commands_.Empty() || !buttons_.Empty();
  }

  // --- view
  // The character cell in force. A client area larger than the buffer needs at the font's
  // own size gets the font at the size that fills it best (rows and columns stay), with the
  // margins scaled alike and the picture centred; smaller ones keep the font's own size.
  int CharWidth() const { return charWidth_; }
  int CharHeight() const { return charHeight_; }
  int CharAscent() const { return charAscent_; }
  int CharDescent() const { return charDescent_; }
  // Client pixels of the left and top edges of the terminal area (cell 1,1 at origin 0,0).
  int TerminalLeft() const { return ScaledX(margins.left) + padLeft_; }
  int TerminalTop() const { return ScaledY(margins.top) + padTop_; }
  // The client size that shows the whole buffer at the font's own size, within the desktop.
  Size NaturalClientSize() const;
  int OriginX() const { return originX_; }
  int OriginY() const { return originY_; }
  int ClientColumns() const { return clientColumns_; }
  int ClientRows() const { return clientRows_; }
  int RangeX() const;
  int RangeY() const;
  void ScrollViewTo(int x, int y);
  void TrackCursor();
  // bar: 0 horizontal, 1 vertical.
  void HandleScrollMessage(int bar, int code, int position);
  void ResetView();
  // Client-pixel rectangle of buffer cells (0-based, inclusive), clipped to nothing.
  Rect CellRect(int firstColumn, int firstRow, int lastColumn, int lastRow) const;
  // Size limits of the client area from the font, the buffer and the margins.
  void ApplySizeLimits();
  void PlaceCaret();
  void RepaintClient();
  Size ClientSizeForPaint() const { return windows_.ClientSize(); }
  // The client area inside the margins.
  Rect TerminalAreaRect() const;

 private:
  void OnCreate();
  void OnDestroy();
  void OnSize(const Message& message);
  void OnCommand(const Message& message);
  void OnClose();
  bool TranslateShortcut(const Message& message);
  // The shortcut test of a key message; a key the table took also brings no characters.
  bool TakenByShortcut(const Message& message);
  FontMetrics SelectScreenFont(Size cell);
  // Measures the font at its own size, leaving the font in force selected.
  void MeasureNaturalFont();
  // Chooses the cell for a client area and places the terminal area in it; true when the
  // cell or the place changed.
  bool LayOut(Size client);
  // With sizeFollowsWindow: the terminal's lines and columns that fill the client area at the
  // font's own size, given to the screen buffer (its cells kept) when they differ.
  void FitBufferToClient(Size client);
  void SetCellMetrics(const FontMetrics& font);
  // A margin in pixels at the font's own size, scaled to the cell in force.
  int ScaledX(int pixels) const { return pixels * charWidth_ / naturalWidth_; }
  int ScaledY(int pixels) const { return pixels * charHeight_ / naturalHeight_; }
  void UpdateScrollBars();
  // The timer's message, when its time has come.
  void DispatchDueTimer();
  // A wait of at most timeoutMs, shortened to end when the timer is due.
  int WaitUntilTimer(int timeoutMs) const;

  ScreenBuffer& screen_;
  WindowSystem& windows_;
  const Clock& clock_;
  WindowHandlers* handlers_ = nullptr;

  bool created_ = false;
  bool sessionEnding_ = false;
  bool destroying_ = false;
  bool focused_ = false;
  bool reading_ = false;
  bool caretShown_ = false;
  bool timerMode_ = false;
  int timerId_ = 0;  // 0: none
  int timerInterval_ = 0;
  std::int64_t timerDue_ = 0;
  std::string shortcutTable_;
  // The modifiers of the key message the shortcut table took last, until the next key
  // message: the characters that key brings (they come with the same modifiers) are not typed.
  std::optional<KeyModifiers> shortcutKey_;

  std::array<std::uint8_t, kKeyBufferSize> keys_{};
  int keyCount_ = 0;
  std::uint32_t keysTyped_ = 0;
  std::uint32_t keysRead_ = 0;
  std::string paste_;
  std::size_t pastePos_ = 0;
  bool pasteAddLineFeeds_ = false;

  SmallQueue<int, kCommandQueueSize> commands_;
  SmallQueue<std::uint32_t, kButtonQueueSize> buttons_;
  std::mutex eventLock_;
  SmallQueue<PortEvent, kEventQueueSize> events_;

  int charWidth_ = 8;
  int charHeight_ = 16;
  int charAscent_ = 12;
  int charDescent_ = 4;
  // The cell of the font at its own size, line spacing included.
  int naturalWidth_ = 8;
  int naturalHeight_ = 16;
  // The largest cell LayOut gave the font (empty: its own size), kept to select it again.
  Size fontCell_;
  // Space added left of and above the scaled margins to centre the picture.
  int padLeft_ = 0;
  int padTop_ = 0;
  int originX_ = 0;
  int originY_ = 0;
  int clientColumns_ = 80;
  int clientRows_ = 24;
};

}  // namespace zel
