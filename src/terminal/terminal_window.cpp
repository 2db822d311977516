#include "terminal/terminal_window.h"

#include <algorithm>
#include <string_view>

#include "platform/clock.h"
#include "platform/drawing_surface.h"
#include "terminal/keyboard_input.h"
#include "terminal/screen_buffer.h"

namespace zel {
namespace {

constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kCr = 13;
constexpr std::uint8_t kLf = 10;
constexpr int kTimerThresholdMs = 400;
constexpr std::size_t kMaxTitle = 80;
// The fewest columns and lines a window's size gives a terminal whose size follows it.
constexpr int kSmallestColumns = 16;
constexpr int kSmallestLines = 2;
// Longest single block of ReadKey's wait for the next message; it loops until a key comes.
constexpr int kReadKeyWaitMs = 250;

// Virtual keys of the shortcut table.
constexpr std::uint32_t kVkC = 'C';
constexpr std::uint32_t kVkV = 'V';
constexpr std::uint32_t kVkInsert = 0x2D;
constexpr std::uint32_t kVkDelete = 0x2E;
constexpr std::uint32_t kVkScroll = 0x91;
constexpr std::uint32_t kVkPeriod = 0xBE;

// The "MYACCEL" table: Ctrl+Insert copy, Shift+Insert paste, Ctrl+Delete copy-add,
// Alt+"." stop script, Shift+Scroll Lock print screen; and, as Unix terminals have them,
// Ctrl+Shift+C copy and Ctrl+Shift+V paste.
int MyAccelCommand(const Message& m) {
  if (m.kind == MessageKind::KeyDown) {
    // The modifiers are tested so that no key press matches two entries: Ctrl+Shift+Insert, for
    // example, is neither copy nor paste.
    const KeyModifiers& k = m.modifiers;
    if (m.key == kVkC && k.ctrl && k.shift && !k.alt) return 302;
    if (m.key == kVkV && k.ctrl && k.shift && !k.alt) return 303;
    if (m.key == kVkInsert && k.ctrl && !k.shift) return 302;
    if (m.key == kVkInsert && k.shift && !k.ctrl) return 303;
    if (m.key == kVkDelete && k.ctrl && !k.shift) return 305;
    if (m.key == kVkScroll && k.shift && !k.ctrl) return 161;
  }
  // Alt+"." is known by its key or by its character. When both messages come with the same
  // modifiers, TakenByShortcut swallows the second, so 110 is queued once.
  if (m.kind == MessageKind::SysKeyDown && m.key == kVkPeriod) return 110;
  if (m.kind == MessageKind::SysChar && m.key == '.') return 110;
  return 0;
}

}  // namespace

TerminalWindow::TerminalWindow(ScreenBuffer& screen, WindowSystem& windows, const Clock& clock)
    : screen_(screen), windows_(windows), clock_(clock) {}

// Drops all pending input and the shortcut table, and lets a session start again after an ended
// one. Title, position and size stay as they were for the next window.
void TerminalWindow::Initialise() {
  windowClassName = kDefaultClassName;
  keyCount_ = 0;
  paste_.clear();
  // Has to go back together with the text: a position is only meaningful within the paste text it
  // was counted in.
  pastePos_ = 0;
  commands_.Clear();
  buttons_.Clear();
  {
    // The event queue is the one queue under a lock; the others are used without one and so belong
    // to the window's own thread.
    std::lock_guard<std::mutex> lock(eventLock_);
    events_.Clear();
  }
  shortcutTable_.clear();
  shortcutKey_.reset();
  sessionEnding_ = false;
  reading_ = false;
}

// ---------------------------------------------------------------- creation

void TerminalWindow::CreateTerminalWindow() {
  if (sessionEnding_ || created_) return;
  WindowCreateParams params;
  params.className = windowClassName;
  params.title = windowTitle;
  params.scrollBars = scrollBarsWanted;
  if (startMinimised) {
    params.minimised = true;
  } else {
    // A maximised window is made at its normal place and size first, so that restoring it
    // gives back the window the user had, not a default one.
    params.maximised = startMaximised;
    const bool placed = windowOrg.x != kUseDefault && windowOrg.y != kUseDefault;
    params.x = placed || !startMaximised ? windowOrg.x : kMaximisedDefaultX;
    params.y = placed || !startMaximised ? windowOrg.y : kMaximisedDefaultY;
    if (windowSize.width != kUseDefault) {
      params.width = std::clamp(windowSize.width, 1, kLargestStoredSize);
      params.height = std::clamp(windowSize.height, 1, kLargestStoredSize);
    }
  }
  if (params.width == kUseDefault && !startMinimised) {
    // Without a size of its own the window opens (or is restored) at the size that shows the
    // whole buffer at the font's own size; a larger one would scale the font.
    MeasureNaturalFont();
    const Size natural = NaturalClientSize();
    params.width = natural.width;
    params.height = natural.height;
  }
  int error = 0;
  if (!windows_.Create(params, &error)) {
    // The session goes on without a window; the caller reports nothing more.
    windows_.Beep();
    return;
  }
  OnCreate();
  if (startMaximised) {
    windows_.Show(ShowState::Maximised);
  } else if (startMinimised) {
    windows_.Show(ShowState::MinimisedNoActivate);
  } else {
    windows_.Show(ShowState::Normal);
  }
}

void TerminalWindow::OnCreate() {
  // Set before the rest because RepaintClient, called through OnSize, does nothing while it is
  // false.
  created_ = true;
  screen_.Allocate();
  ApplySizeLimits();
  const Size client = windows_.ClientSize();
  // A size message made by hand runs the first layout at once, without waiting for one from the
  // window system.
  Message size;
  size.kind = MessageKind::Size;
  size.code = static_cast<int>(SizeKind::Restored);
  size.x = client.width;
  size.y = client.height;
  OnSize(size);
}

void TerminalWindow::DestroyTerminalWindow(bool reinitialise) {
  if (created_ || windows_.Exists()) {
    // Tells OnDestroy that the program itself takes the window down, so no quit is posted and the
    // session can go on, perhaps with a new window.
    destroying_ = true;
    windows_.Destroy();
    OnDestroy();
    destroying_ = false;
  }
  created_ = false;
  if (reinitialise) Initialise();
}

// Reached from the Destroy message as well as by direct calls. created_ guards the second pass, so
// the buffer is freed and the quit posted once for each window. While ReadKey waits it does
// nothing; there KeyAvailable or WaitForMessage sees the Destroy message and ends the session.
void TerminalWindow::OnDestroy() {
  if (reading_) return;
  if (created_) {
    created_ = false;
    screen_.Free();
    originX_ = 0;
    originY_ = 0;
    if (!destroying_) {
      Message quit;
      quit.kind = MessageKind::Quit;
      windows_.PostMessage(quit);
    }
  }
  focused_ = false;
  caretShown_ = false;
}

void TerminalWindow::OnClose() {
  // The default handling of a close request: the window is destroyed, which posts the quit.
  if (windows_.Exists()) windows_.Destroy();
  // Called directly, without waiting for a Destroy message. Should one still follow, it finds
  // created_ false and posts no second quit.
  OnDestroy();
  if (!created_) sessionEnding_ = true;
}

void TerminalWindow::ShowMaximised() {
  if (!startMaximised && windows_.Exists()) windows_.Show(ShowState::Maximised);
}

void TerminalWindow::ShowMinimised() {
  if (!startMinimised && windows_.Exists()) windows_.Show(ShowState::MinimisedNoActivate);
}

void TerminalWindow::FitWindowToBuffer() {
  if (!windows_.Exists()) return;
  margins = margins.Held();
  ApplySizeLimits();
  // A maximised or minimised window keeps the size the window system gives it; its font is
  // fitted to that size again.
  if (!startMaximised && !startMinimised) {
    const Size natural = NaturalClientSize();
    windows_.ResizeClient(natural.width, natural.height);
  }
  LayOut(windows_.ClientSize());
  PlaceCaret();
  RepaintClient();
}

// Creates the window even when the name is unknown. Only "MYACCEL" is accepted; any other name
// leaves the current table in place.
bool TerminalWindow::LoadShortcutTable(const std::string& name) {
  CreateTerminalWindow();
  if (name != "MYACCEL") return false;
  shortcutTable_ = name;
  return true;
}

void TerminalWindow::SetMouseCursor(MouseCursor cursor) { windows_.SetMouseCursor(cursor); }

void TerminalWindow::SetTitle(const std::string& title) {
  // The shortened title is kept even without a window, and CreateTerminalWindow then uses it.
  windowTitle = title.substr(0, kMaxTitle);
  if (windows_.Exists()) windows_.SetTitle(windowTitle);
}

void TerminalWindow::Beep() { windows_.Beep(); }

// ---------------------------------------------------------------- window procedure

bool TerminalWindow::TranslateShortcut(const Message& message) {
  if (shortcutTable_.empty()) return false;
  const int command = MyAccelCommand(message);
  if (command == 0) return false;
  QueueCommand(command);
  return true;
}

// Keeps the character that follows a shortcut's key press from being typed as well. Ctrl+Shift+C
// queues 302 and stores its modifiers; a character arriving with the same modifiers is then
// swallowed. The next key press replaces the stored modifiers, and a key release clears them.
bool TerminalWindow::TakenByShortcut(const Message& message) {
  const bool character = message.kind == MessageKind::Char || message.kind == MessageKind::SysChar;
  // An empty shortcutKey_ equals no modifiers at all, not even a set with none pressed, so
  // ordinary characters get through.
  if (character && shortcutKey_ == message.modifiers) return true;
  const bool taken = TranslateShortcut(message);
  if (!character) {
    shortcutKey_.reset();
    if (taken) shortcutKey_ = message.modifiers;
  }
  return taken;
}

void TerminalWindow::HandleMessage(const Message& message) {
  switch (message.kind) {
    case MessageKind::Close:
      OnClose();
      break;
    case MessageKind::Destroy:
      OnDestroy();
      break;
    case MessageKind::Quit:
      if (!reading_ && handlers_ != nullptr) handlers_->ReleaseDrawingResources();
      sessionEnding_ = true;
      break;
    case MessageKind::Move:
      // The place kept is the normal window's: a maximised or minimised one is elsewhere.
      if (static_cast<SizeKind>(message.code) == SizeKind::Restored) {
        windowOrg = Point{message.x, message.y};
      }
      break;
    case MessageKind::Size:
      OnSize(message);
      break;
    case MessageKind::SetFocus:
      focused_ = true;
      caretShown_ = true;
      PlaceCaret();
      break;
    case MessageKind::KillFocus:
      focused_ = false;
      caretShown_ = false;
      PlaceCaret();
      break;
    case MessageKind::Paint:
      if (handlers_ != nullptr && created_) handlers_->Paint(message.rect);
      break;
    case MessageKind::KeyDown:
      if (!TakenByShortcut(message) && handlers_ != nullptr) handlers_->OnKeyDown(message);
      break;
    case MessageKind::Char:
      if (!TakenByShortcut(message) && handlers_ != nullptr) handlers_->OnChar(message);
      break;
    case MessageKind::SysKeyDown:
      if (!TakenByShortcut(message) && handlers_ != nullptr) handlers_->OnSysKeyDown(message);
      break;
    case MessageKind::SysChar:
      if (!TakenByShortcut(message) && handlers_ != nullptr) handlers_->OnSysChar(message);
      break;
    case MessageKind::Command:
      OnCommand(message);
      break;
    case MessageKind::HScroll:
      HandleScrollMessage(0, message.code, message.position);
      break;
    case MessageKind::VScroll:
      HandleScrollMessage(1, message.code, message.position);
      break;
    case MessageKind::MouseMove:
    case MessageKind::ButtonDown:
    case MessageKind::ButtonUp:
    case MessageKind::DoubleClick:
      if (handlers_ != nullptr) handlers_->OnMouse(message);
      break;
    case MessageKind::MouseWheel:
      if (handlers_ != nullptr) handlers_->OnWheel(message);
      break;
    case MessageKind::User:
      if (message.code >= kFirstUserMessage && message.code <= kPortEventMessage) {
        QueueEvent(PortEvent{message.code, message.wparam,
                             static_cast<std::uint16_t>(message.lparam & 0xFFFF)});
      }
      break;
    case MessageKind::KeyUp:
      shortcutKey_.reset();
      break;
    case MessageKind::Timer:
      if (handlers_ != nullptr) handlers_->OnTimer(message);
      break;
    case MessageKind::None:
      break;
  }
}

void TerminalWindow::OnCommand(const Message& message) {
  if (message.control == 0 && (message.notify == 0 || message.notify == 1)) {
    QueueCommand(message.code);
    return;
  }
  // Clicks on on-screen buttons (child controls): a plain click queues a left click, the
  // right button or Ctrl a right click, a double click a right click; Shift goes with it.
  const std::uint32_t shift = message.modifiers.shift ? kClickShift : 0;
  const auto button = static_cast<std::uint32_t>(message.control);
  if (message.notify == 0) {
    const bool right = message.button == 1 || message.modifiers.ctrl;
    QueueButton(button | (right ? kClickRight : kClickLeft) | shift);
  } else if (message.notify == 5) {
    QueueButton(button | kClickRight | shift);
  }
}

void TerminalWindow::OnSize(const Message& message) {
  const bool newLayout = LayOut(Size{message.x, message.y});
  originX_ = std::clamp(originX_, 0, RangeX());
  originY_ = std::clamp(originY_, 0, RangeY());
  const auto kind = static_cast<SizeKind>(message.code);
  if (kind == SizeKind::Maximised) {
    startMaximised = true;
    startMinimised = false;
  } else if (kind == SizeKind::Minimised) {
    startMaximised = false;
    startMinimised = true;
  } else {
    startMaximised = false;
    startMinimised = false;
  }
  scrollBarsWanted = false;
  windows_.SetScrollBars(false, 0, 0, 0, 0);
  // The size kept is the normal window's, for the next start and for restoring it then.
  if (kind == SizeKind::Restored) windowSize = Size{message.x, message.y};
  PlaceCaret();
  // Cells of another size or a picture moved: everything is drawn anew.
  if (newLayout) RepaintClient();
}

// ---------------------------------------------------------------- pump

void TerminalWindow::PumpOne(const Message& message) {
  // A quit is handled even when the session is already ending; other messages are dropped from
  // then on.
  if (message.kind == MessageKind::Quit) {
    HandleMessage(message);
    return;
  }
  if (sessionEnding_) return;
  HandleMessage(message);
}

void TerminalWindow::PumpWait(int ms) {
  Message message;
  if (ms <= 0) {
    if (windows_.PeekMessage(&message)) PumpOne(message);
    return;
  }
  // Short and long waits alike block in the platform until the next message or the
  // deadline, so that waiting never spins; messages are handled as soon as they come. The
  // end of the session ends every wait at once: what waited is not to be done any more.
  const std::int64_t deadline = clock_.NowMs() + ms;
  for (std::int64_t now = clock_.NowMs(); now < deadline && !sessionEnding_;
       now = clock_.NowMs()) {
    if (windows_.WaitMessage(&message, WaitUntilTimer(static_cast<int>(deadline - now)))) {
      PumpOne(message);
    }
    DispatchDueTimer();
  }
  (void)kTimerThresholdMs;
}

void TerminalWindow::PumpPending() {
  Message message;
  while (windows_.PeekMessage(&message)) PumpOne(message);
  DispatchDueTimer();
}

// There is a single timer slot, with id 0 meaning none. Setting a running timer again keeps its
// due time, while another id takes the slot over.
void TerminalWindow::SetTimer(int id, int intervalMs) {
  if (id == 0 || TimerRunning(id)) return;
  timerId_ = id;
  // At least one millisecond, so that a timer is not due again at the very moment it fires.
  timerInterval_ = std::max(intervalMs, 1);
  timerDue_ = clock_.NowMs() + timerInterval_;
}

void TerminalWindow::KillTimer(int id) {
  if (TimerRunning(id)) timerId_ = 0;
}

// With a timer due in 120 ms, a timeout of 250 becomes 120; an overdue timer gives 0, so the wait
// returns at once.
int TerminalWindow::WaitUntilTimer(int timeoutMs) const {
  if (timerId_ == 0) return timeoutMs;
  const std::int64_t left = std::max<std::int64_t>(timerDue_ - clock_.NowMs(), 0);
  return static_cast<int>(std::min<std::int64_t>(left, timeoutMs));
}

void TerminalWindow::DispatchDueTimer() {
  // Timers come only from here, so they fire only while someone pumps.
  if (timerId_ == 0 || sessionEnding_) return;
  const std::int64_t now = clock_.NowMs();
  if (now < timerDue_) return;
  // A late timer comes once, not once for every interval it missed.
  timerDue_ = now + timerInterval_;
  Message message;
  message.kind = MessageKind::Timer;
  message.code = timerId_;
  HandleMessage(message);
}

// Pumps the waiting messages, without blocking, until there is a key or none are left to look at.
// The call that discovers the end of the session returns false; later calls return true, so that
// ReadKey's wait loop ends and can report the end.
bool TerminalWindow::KeyAvailable() {
  if (!pasteAddLineFeeds_) {
    // A line feed left at the end of the paste text types nothing.
    while (pastePos_ < paste_.size() && static_cast<std::uint8_t>(paste_[pastePos_]) == kLf &&
           pastePos_ + 1 == paste_.size()) {
      ++pastePos_;
    }
  }
  // Text still to be read is answered before any message is touched, so messages stay queued while
  // a paste is being read.
  if (pastePos_ < paste_.size() || keyCount_ > 0) return true;
  if (!paste_.empty()) {
    paste_.clear();
    pastePos_ = 0;
  }
  const bool endingBefore = sessionEnding_;
  Message message;
  bool ended = false;
  while (!sessionEnding_ && windows_.PeekMessage(&message)) {
    // These two are not passed to HandleMessage; they only end the session, and the caller unwinds
    // first.
    if (message.kind == MessageKind::Quit || message.kind == MessageKind::Destroy) {
      ended = true;
      break;
    }
    HandleMessage(message);
  }
  if (!endingBefore && (ended || sessionEnding_)) {
    sessionEnding_ = true;
    if (reading_) {
      caretShown_ = false;
      PlaceCaret();
    }
    return false;
  }
  return sessionEnding_ || keyCount_ > 0 || pastePos_ < paste_.size();
}

void TerminalWindow::WaitForMessage(int timeoutMs) {
  Message message;
  if (windows_.WaitMessage(&message, WaitUntilTimer(timeoutMs))) {
    if (message.kind == MessageKind::Quit || message.kind == MessageKind::Destroy) {
      sessionEnding_ = true;
      return;
    }
    PumpOne(message);
    // What came with it is taken too: a key press brings its key-down and its character
    // together, and the character should not wait for another turn of the main cycle.
    PumpPending();
    return;
  }
  DispatchDueTimer();
}

// Returns the next byte, paste text before typed keys, or 0 when the session has ended and nothing
// is left to read. The view is first scrolled to the cursor, so that the user sees where the input
// goes.
std::uint8_t TerminalWindow::ReadKey() {
  TrackCursor();
  if (!KeyAvailable()) {
    if (!sessionEnding_) {
      // Holds back OnDestroy while the wait is on, so the screen buffer is not freed under the
      // code that is reading.
      reading_ = true;
      if (focused_) {
        caretShown_ = true;
        PlaceCaret();
      }
      while (!KeyAvailable()) WaitForMessage(kReadKeyWaitMs);
      reading_ = false;
    }
  }
  // Keys and paste text that came before the end are still delivered; only then does 0 report it.
  if (sessionEnding_ && keyCount_ == 0 && pastePos_ >= paste_.size()) return 0;
  if (pastePos_ < paste_.size()) {
    const auto byte = static_cast<std::uint8_t>(paste_[pastePos_]);
    if (pasteAddLineFeeds_) {
      if (byte == kCr) {
        // The carriage return is overwritten by a line feed and the position stays, so the next
        // call returns the added line feed. "A", CR, "B" is thus read as "A", CR, LF, "B".
        paste_[pastePos_] = static_cast<char>(kLf);
      } else {
        ++pastePos_;
      }
      return byte;
    }
    ++pastePos_;
    // Without added line feeds a CR LF pair types only the CR: "A", CR, LF, "B" is read as "A",
    // CR, "B".
    if (byte != kLf) return byte;
    // The byte after a line feed; KeyAvailable drops a final one, so there is one.
    return pastePos_ < paste_.size() ? static_cast<std::uint8_t>(paste_[pastePos_++]) : 255;
  }
  const std::uint8_t byte = keys_[0];
  // The buffer is a plain array with the oldest key at index 0, so the rest moves down by one.
  std::copy(keys_.begin() + 1, keys_.begin() + keyCount_, keys_.begin());
  --keyCount_;
  ++keysRead_;
  return byte;
}

// ---------------------------------------------------------------- key buffer

bool TerminalWindow::PutKey(std::uint8_t byte) {
  // A full buffer refuses the key and keeps the older ones.
  if (keyCount_ >= kKeyBufferSize) return false;
  keys_[static_cast<std::size_t>(keyCount_++)] = byte;
  ++keysTyped_;
  return true;
}

bool TerminalWindow::PutSpecialKey(std::uint8_t code) {
  // Room for both bytes is checked beforehand, so a lone ESC is not left behind as if the user had
  // pressed it. The Escape key itself is sent as a single ESC.
  if (keyCount_ >= kKeyBufferSize - 1) return false;
  if (code == kEsc) return PutKey(kEsc);
  PutKey(kEsc);
  return PutKey(code);
}

bool TerminalWindow::PutAltLetter(std::uint8_t letter) {
  // Three bytes go in together or not at all: ESC, 255, then the letter. The 255 sets it apart
  // from the two-byte special keys.
  if (keyCount_ > kKeyBufferSize - 3) return false;
  PutKey(kEsc);
  PutKey(255);
  return PutKey(letter);
}

void TerminalWindow::SetPasteText(std::string text, bool addLineFeeds) {
  if (markPastes) {
    // The end of a bracketed paste inside the text would end the paste early, and the rest
    // would reach the host as typed commands.
    constexpr std::string_view kPasteEnd = "\x1b[201~";
    // The search goes on a little before each cut: the cut may join the parts of another.
    for (std::size_t at = text.find(kPasteEnd); at != std::string::npos;
         at = text.find(kPasteEnd, at > kPasteEnd.size() ? at - kPasteEnd.size() : 0)) {
      text.erase(at, kPasteEnd.size());
    }
  }
  // ESC and NUL (read as ESC) start a special key in the key stream: a pasted one would press
  // keys, end the session or forge a paste's marks. A paste types text only.
  std::erase_if(text, [](char c) { return c == static_cast<char>(kEsc) || c == '\0'; });
  if (markPastes && !text.empty()) {
    // The final line feed that types nothing stays the last byte of the text.
    if (!addLineFeeds && static_cast<std::uint8_t>(text.back()) == kLf) text.pop_back();
    text = std::string{static_cast<char>(kEsc), static_cast<char>(kPasteBeginCode)} + text +
           std::string{static_cast<char>(kEsc), static_cast<char>(kPasteEndCode)};
  }
  paste_ = std::move(text);
  pastePos_ = 0;
  pasteAddLineFeeds_ = addLineFeeds;
}

// ---------------------------------------------------------------- queues

bool TerminalWindow::QueueCommand(int command) { return commands_.Put(command); }

bool TerminalWindow::QueueButton(std::uint32_t entry) {
  // A click that finds the queue full is lost, even if the pumping between the two beeps makes
  // room. That pumping handles other messages, so this can be entered again from within.
  if (buttons_.Full()) {
    Beep();
    PumpWait(10);
    Beep();
    return false;
  }
  return buttons_.Put(entry);
}

bool TerminalWindow::QueueEvent(const PortEvent& event) {
  std::lock_guard<std::mutex> lock(eventLock_);
  // An equal port event already waiting is enough, so a busy port cannot fill the queue with
  // copies. The check and the Put share one lock, so no other thread can slip the same event in
  // between.
  if (event.message == kPortEventMessage && events_.Contains(event)) return false;
  return events_.Put(event);
}

PortEvent TerminalWindow::TakeEvent() {
  std::lock_guard<std::mutex> lock(eventLock_);
  return events_.Take();
}

std::optional<PortEvent> TerminalWindow::TakeEventOf(int message) {
  std::lock_guard<std::mutex> lock(eventLock_);
  if (events_.Empty() || events_.Front().message != message) return std::nullopt;
  return events_.Take();
}

int TerminalWindow::EventsQueued() {
  std::lock_guard<std::mutex> lock(eventLock_);
  return events_.Count();
}

// Also true at the session's end, so that a caller waiting for work wakes up. EventsQueued takes
// eventLock_ itself, so this must not be called with the lock held.
bool TerminalWindow::WorkQueued() {
  return sessionEnding_ || keyCount_ > 0 || pastePos_ < paste_.size() || commands_.Count() > 0 ||
         buttons_.Count() > 0 || EventsQueued() > 0;
}

// ---------------------------------------------------------------- view

FontMetrics TerminalWindow::SelectScreenFont(Size cell) {
  // An empty cell asks for the font's own size. Without handlers the surface's current font is
  // measured and the cell is ignored.
  if (handlers_ != nullptr) return handlers_->FitScreenFont(cell);
  return windows_.Surface().Metrics();
}

void TerminalWindow::SetCellMetrics(const FontMetrics& font) {
  // Never below 1, even with a negative line spacing, because the layout divides by both values.
  charWidth_ = std::max(font.averageWidth, 1);
  charHeight_ = std::max(font.height + lineSpacing, 1);
  charAscent_ = font.ascent;
  charDescent_ = font.descent;
}

void TerminalWindow::MeasureNaturalFont() {
  const FontMetrics natural = SelectScreenFont(Size{});
  naturalWidth_ = std::max(natural.averageWidth, 1);
  naturalHeight_ = std::max(natural.height + lineSpacing, 1);
  // The fitted font is selected last, so it, and not the natural one, is the font left in use
  // after measuring.
  SetCellMetrics(fontCell_ == Size{} ? natural : SelectScreenFont(fontCell_));
}

void TerminalWindow::FitBufferToClient(Size client) {
  if (!screen_.Allocated() || naturalWidth_ <= 0 || naturalHeight_ <= 0) return;
  const int columns = std::clamp((client.width - margins.left - margins.right) / naturalWidth_ -
                                     ScreenBuffer::kSpareColumns,
                                 kSmallestColumns, ScreenBuffer::kMaxColumns);
  const int lines = std::clamp((client.height - margins.top - margins.bottom) / naturalHeight_ -
                                   ScreenBuffer::kSpareRows,
                               kSmallestLines, ScreenBuffer::kMaxLines);
  if (columns == screen_.TerminalColumns() && lines == screen_.TerminalLines()) return;
  screen_.ResizeKeepingCells(lines, columns);
}

bool TerminalWindow::LayOut(Size client) {
  margins = margins.Held();
  const std::array<int, 4> before{charWidth_, charHeight_, TerminalLeft(), TerminalTop()};
  fontCell_ = Size{};
  padLeft_ = 0;
  padTop_ = 0;
  MeasureNaturalFont();
  if (sizeFollowsWindow && client.width > 0 && client.height > 0) FitBufferToClient(client);
  const int columns = screen_.BufferColumns();
  const int rows = screen_.BufferRows();
  const Size natural{columns * naturalWidth_ + margins.left + margins.right,
                     rows * naturalHeight_ + margins.top + margins.bottom};
  if (!sizeFollowsWindow && client.width >= natural.width && client.height >= natural.height &&
      client != natural) {
    // The largest cell with which the buffer, and the margins scaled alike, still fit; the
    // font's own proportions then decide which of the two directions it fills.
    fontCell_ = Size{client.width * naturalWidth_ / natural.width,
                     client.height * naturalHeight_ / natural.height - lineSpacing};
    SetCellMetrics(SelectScreenFont(fontCell_));
    if (charWidth_ != naturalWidth_ || charHeight_ != naturalHeight_) {
      const int width = columns * charWidth_ + ScaledX(margins.left) + ScaledX(margins.right);
      const int height = rows * charHeight_ + ScaledY(margins.top) + ScaledY(margins.bottom);
      padLeft_ = std::max(client.width - width, 0) / 2;
      padTop_ = std::max(client.height - height, 0) / 2;
    }
  }
  // The room right of and below the terminal area is at least the left and top padding.
  clientColumns_ =
      std::max(client.width - TerminalLeft() - ScaledX(margins.right) - padLeft_, 0) / charWidth_;
  clientRows_ =
      std::max(client.height - TerminalTop() - ScaledY(margins.bottom) - padTop_, 0) / charHeight_;
  return before != std::array<int, 4>{charWidth_, charHeight_, TerminalLeft(), TerminalTop()};
}

// The cells and bars are capped at the screen's size and the margins added afterwards. It uses the
// natural cell, so MeasureNaturalFont has to have run.
Size TerminalWindow::NaturalClientSize() const {
  const FrameMetrics f = windows_.Metrics();
  const int vBar = scrollBarsWanted ? f.vScrollWidth : 0;
  const int hBar = scrollBarsWanted ? f.hScrollHeight : 0;
  return Size{std::min(screen_.BufferColumns() * naturalWidth_ + vBar, f.screen.width) +
                  margins.left + margins.right,
              std::min(screen_.BufferRows() * naturalHeight_ + hBar, f.screen.height) +
                  margins.top + margins.bottom};
}

// The largest first column the view may have: a buffer of 132 columns with 80 visible gives 52,
// and one that fits gives 0.
int TerminalWindow::RangeX() const { return std::max(0, screen_.BufferColumns() - clientColumns_); }
int TerminalWindow::RangeY() const { return std::max(0, screen_.BufferRows() - clientRows_); }

void TerminalWindow::ApplySizeLimits() {
  if (!windows_.Exists()) return;
  MeasureNaturalFont();
  const FrameMetrics f = windows_.Metrics();
  const int vBar = scrollBarsWanted ? f.vScrollWidth : 0;
  const int hBar = scrollBarsWanted ? f.hScrollHeight : 0;
  const Size natural = NaturalClientSize();
  // At least 16 columns by 4 rows, but no more than the natural size, or a small buffer's window
  // could not shrink to fit it.
  const Size smallest{std::min(16 * naturalWidth_ + vBar, natural.width),
                      std::min(4 * naturalHeight_ + hBar, natural.height)};
  // No largest size: a client area larger than the natural one scales the font (LayOut).
  windows_.SetClientSizeLimits(smallest, Size{});
}

void TerminalWindow::UpdateScrollBars() {
  if (scrollBarsWanted) windows_.SetScrollBars(true, RangeX(), RangeY(), originX_, originY_);
}

void TerminalWindow::ScrollViewTo(int x, int y) {
  if (!created_) return;
  // Callers may pass any origin; it is brought into range here, and an unchanged one costs no
  // repaint.
  x = std::clamp(x, 0, RangeX());
  y = std::clamp(y, 0, RangeY());
  if (x == originX_ && y == originY_) return;
  originX_ = x;
  originY_ = y;
  UpdateScrollBars();
  RepaintClient();
  PlaceCaret();
}

// Moves the view just far enough to show the cursor. With 80 visible columns and origin 0, a
// cursor at column 100 gives origin 21, making it the last one shown; going back to column 5 gives
// origin 5. A cursor already in view moves nothing.
void TerminalWindow::TrackCursor() {
  const int x = screen_.CursorX();
  const int y = screen_.CursorY();
  ScrollViewTo(std::max(x - clientColumns_ + 1, std::min(originX_, x)),
               std::max(y - clientRows_ + 1, std::min(originY_, y)));
}

void TerminalWindow::HandleScrollMessage(int bar, int code, int position) {
  const bool vertical = bar == 1;
  int origin = vertical ? originY_ : originX_;
  // Sideways a page is half the visible columns, so part of the text stays in view.
  const int page = vertical ? clientRows_ : clientColumns_ / 2;
  switch (code) {
    case kScrollLineUp: origin -= 1; break;
    case kScrollLineDown: origin += 1; break;
    case kScrollPageUp: origin -= page; break;
    case kScrollPageDown: origin += page; break;
    case kScrollThumbPosition: origin = position; break;
    case kScrollTop: origin = 0; break;
    case kScrollBottom: origin = vertical ? RangeY() : RangeX(); break;
    default: break;
  }
  if (vertical) {
    ScrollViewTo(originX_, origin);
  } else {
    ScrollViewTo(origin, originY_);
  }
  RepaintClient();
}

void TerminalWindow::RepaintClient() {
  if (handlers_ == nullptr || !created_) return;
  const Size client = windows_.ClientSize();
  // Paints at once through the handler instead of queueing a paint message.
  handlers_->Paint(Rect{0, 0, client.width, client.height});
}

Rect TerminalWindow::TerminalAreaRect() const {
  const Size client = windows_.ClientSize();
  const int left = TerminalLeft();
  const int top = TerminalTop();
  // The right and bottom edges never fall before the left and top ones, so a tiny window gives an
  // empty area, not an inverted one.
  return Rect{left, top, std::max(client.width - ScaledX(margins.right) - padLeft_, left),
              std::max(client.height - ScaledY(margins.bottom) - padTop_, top)};
}

// Does not repaint or move the caret; that is left to the caller.
void TerminalWindow::ResetView() {
  originX_ = 0;
  originY_ = 0;
  UpdateScrollBars();
}

// The last column and row are included, while the right and bottom edges lie just past them:
// columns 2 to 4 of width 8 give 24 pixels. The origin is subtracted, so cells scrolled out get
// coordinates outside the terminal area; nothing is clipped here.
Rect TerminalWindow::CellRect(int firstColumn, int firstRow, int lastColumn, int lastRow) const {
  const int left = TerminalLeft() + (firstColumn - originX_) * charWidth_;
  const int top = TerminalTop() + (firstRow - originY_) * charHeight_;
  return Rect{left, top, left + (lastColumn - firstColumn + 1) * charWidth_,
              top + (lastRow - firstRow + 1) * charHeight_};
}

void TerminalWindow::PlaceCaret() {
  if (handlers_ == nullptr) return;
  if (!created_ || !focused_ || !caretShown_) {
    // An empty rectangle stands for no caret.
    handlers_->PlaceCaret(Rect{});
    return;
  }
  // On a double-width or double-height line the cursor's cell is twice as wide.
  const bool wide = screen_.GetLineSize(screen_.WhereY()) != LineSize::Single;
  // Columns before the cursor are doubled too, so on a wide line column 5 starts where column 10
  // does on a single one.
  const int column = wide ? 2 * screen_.CursorX() : screen_.CursorX();
  const int width = wide ? 2 * charWidth_ : charWidth_;
  const Rect cell = CellRect(column, screen_.CursorY(), column, screen_.CursorY());
  if (blockCaret) {
    // The block is one cell high and ends at the bottom of the font's descent. With ascent 12,
    // descent 4 and height 16 it starts exactly at the cell's top.
    const int top = cell.top + charAscent_ + charDescent_ - charHeight_;
    handlers_->PlaceCaret(Rect{cell.left, top, cell.left + width, top + charHeight_});
  } else {
    // The line caret is two pixels high and starts at the baseline.
    const int top = cell.top + charAscent_;
    handlers_->PlaceCaret(Rect{cell.left, top, cell.left + width, top + 2});
  }
}

}  // namespace zel
