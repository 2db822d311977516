// Toolkit input events sent to the terminal window and the messages they queue.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QWidget>

#include "test_util.h"

namespace zel {
namespace {

using test::KeyMsg;
using test::kAlt;
using test::kCtrl;
using test::kNoMods;
using test::kShift;

// Sends hand-made Qt events straight to the terminal window's widget, then drains the message
// queue and compares the whole list, so a missing, extra or misordered message fails. The tables
// pin down the translation from Qt keys, text, buttons and focus reasons to the program's own
// messages; the shortcut test looks at the event's accepted flag instead. The cases of a table
// share one window, so each drain must leave the queue empty for the next case, and a newly shown
// window must start with nothing waiting.
constexpr std::uint32_t kExt = kKeyFlagExtended;
constexpr std::uint32_t kPrev = kKeyFlagPreviousDown;
// The values are positional, with Shift first; here Ctrl and Alt are held without it.
constexpr KeyModifiers kCtrlAlt{false, true, true};
// X11 key symbols. Qt reports both Ctrl keys as Key_Control, so the native key is what tells the
// right one, marked as extended, from the left.
constexpr quint32 kKeysymControlL = 0xFFE3;
constexpr quint32 kKeysymControlR = 0xFFE4;

struct KeyCase {
  const char* name;
  int key;
  Qt::KeyboardModifiers modifiers;
  // The text the toolkit attaches to the key. It may be empty or differ from the character
  // expected in the queue.
  QString text;
  // The exact messages in order; an empty list means that the event must queue nothing.
  std::vector<Message> expected;
  // The defaults let most cases stop after the expected messages. A case with auto-repeat has to
  // write the native key as 0 first.
  quint32 nativeKey = 0;
  bool autoRepeat = false;
};

std::vector<Message> Send(test::ShownWindow& w, QEvent::Type type, const KeyCase& c) {
  // The two zeros are the native scan code and native modifiers; the value between them is the
  // native virtual key that the Ctrl cases depend on.
  QKeyEvent event(type, c.key, c.modifiers, 0, c.nativeKey, 0, c.text, c.autoRepeat);
  // sendEvent delivers before it returns, so the event can live on the stack and its messages are
  // queued by the time of the drain.
  QCoreApplication::sendEvent(w.windows.Widget(), &event);
  return test::Drain(w.windows);
}

// A key with a character queues the key message first and the character second, both with the same
// modifiers and flags. With Alt both become their Sys forms, and F10 is a system key even without
// Alt. With Ctrl and Alt together the ordinary KeyDown comes alone.
TEST(InputEvents, KeyPressesQueueKeyAndCharacterMessages) {
  using K = MessageKind;
  // The modifiers are those the toolkit reports with the event. For Shift, Ctrl or Alt pressed
  // alone it reports none, yet the queued message must already count that key as held.
  const Qt::KeyboardModifiers none = Qt::NoModifier;
  // Tells keys with the same Qt code apart. Left is extended when it comes from the grey block and
  // not from the keypad; Enter is the other way round, extended on the keypad only.
  const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
  // Characters do not simply copy the text. Ctrl+A gives 1 even with empty text, Ctrl+Return gives
  // 10 although the text is 13, Alt+Q gives a capital Q from "q", and Delete drops its 0x7F. Text
  // outside ASCII has no key message here, only its Windows-1252 byte: the euro sign gives 0x80,
  // and a character without such a byte gives nothing.
  const std::vector<KeyCase> cases = {
      {"F1", Qt::Key_F1, none, "", {KeyMsg(K::KeyDown, 0x70)}},
      {"Shift+F1", Qt::Key_F1, Qt::ShiftModifier, "", {KeyMsg(K::KeyDown, 0x70, kShift)}},
      {"F12", Qt::Key_F12, none, "", {KeyMsg(K::KeyDown, 0x7B)}},
      {"grey Left", Qt::Key_Left, none, "", {KeyMsg(K::KeyDown, 0x25, kNoMods, kExt)}},
      {"keypad Left", Qt::Key_Left, keypad, "", {KeyMsg(K::KeyDown, 0x25)}},
      {"Up", Qt::Key_Up, none, "", {KeyMsg(K::KeyDown, 0x26, kNoMods, kExt)}},
      {"Right", Qt::Key_Right, none, "", {KeyMsg(K::KeyDown, 0x27, kNoMods, kExt)}},
      {"Home", Qt::Key_Home, none, "", {KeyMsg(K::KeyDown, 0x24, kNoMods, kExt)}},
      {"Shift+End", Qt::Key_End, Qt::ShiftModifier, "", {KeyMsg(K::KeyDown, 0x23, kShift, kExt)}},
      {"Page Up", Qt::Key_PageUp, none, "", {KeyMsg(K::KeyDown, 0x21, kNoMods, kExt)}},
      {"Page Down", Qt::Key_PageDown, none, "", {KeyMsg(K::KeyDown, 0x22, kNoMods, kExt)}},
      {"Insert", Qt::Key_Insert, none, "", {KeyMsg(K::KeyDown, 0x2D, kNoMods, kExt)}},
      {"Delete gives no character", Qt::Key_Delete, none, "\x7f",
       {KeyMsg(K::KeyDown, 0x2E, kNoMods, kExt)}},
      {"Pause", Qt::Key_Pause, none, "", {KeyMsg(K::KeyDown, 0x13)}},
      {"Scroll Lock", Qt::Key_ScrollLock, none, "", {KeyMsg(K::KeyDown, 0x91)}},
      {"Print Screen", Qt::Key_Print, none, "", {KeyMsg(K::KeyDown, 0x2C, kNoMods, kExt)}},
      {"Escape", Qt::Key_Escape, none, "\x1b",
       {KeyMsg(K::KeyDown, 0x1B), KeyMsg(K::Char, 27)}},
      {"Shift+Escape", Qt::Key_Escape, Qt::ShiftModifier, "\x1b",
       {KeyMsg(K::KeyDown, 0x1B, kShift), KeyMsg(K::Char, 27, kShift)}},
      {"Return", Qt::Key_Return, none, "\r", {KeyMsg(K::KeyDown, 0x0D), KeyMsg(K::Char, 13)}},
      {"keypad Enter is extended", Qt::Key_Enter, keypad, "\r",
       {KeyMsg(K::KeyDown, 0x0D, kNoMods, kExt), KeyMsg(K::Char, 13, kNoMods, kExt)}},
      {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, "\r",
       {KeyMsg(K::KeyDown, 0x0D, kCtrl), KeyMsg(K::Char, 10, kCtrl)}},
      {"Tab", Qt::Key_Tab, none, "\t", {KeyMsg(K::KeyDown, 0x09), KeyMsg(K::Char, 9)}},
      {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, "",
       {KeyMsg(K::KeyDown, 0x09, kShift), KeyMsg(K::Char, 9, kShift)}},
      {"Backspace", Qt::Key_Backspace, none, "\b", {KeyMsg(K::KeyDown, 0x08), KeyMsg(K::Char, 8)}},
      {"a letter", Qt::Key_A, none, "a", {KeyMsg(K::KeyDown, 'A'), KeyMsg(K::Char, 'a')}},
      {"Shift+letter", Qt::Key_A, Qt::ShiftModifier, "A",
       {KeyMsg(K::KeyDown, 'A', kShift), KeyMsg(K::Char, 'A', kShift)}},
      {"a digit", Qt::Key_7, none, "7", {KeyMsg(K::KeyDown, '7'), KeyMsg(K::Char, '7')}},
      {"keypad digit", Qt::Key_5, keypad, "5", {KeyMsg(K::KeyDown, 0x65), KeyMsg(K::Char, '5')}},
      {"punctuation", Qt::Key_Period, none, ".", {KeyMsg(K::KeyDown, 0xBE), KeyMsg(K::Char, '.')}},
      {"space", Qt::Key_Space, none, " ", {KeyMsg(K::KeyDown, 0x20), KeyMsg(K::Char, ' ')}},
      {"Ctrl+C is a control character", Qt::Key_C, Qt::ControlModifier, "\x03",
       {KeyMsg(K::KeyDown, 'C', kCtrl), KeyMsg(K::Char, 3, kCtrl)}},
      {"Ctrl+A without text from the toolkit", Qt::Key_A, Qt::ControlModifier, "",
       {KeyMsg(K::KeyDown, 'A', kCtrl), KeyMsg(K::Char, 1, kCtrl)}},
      {"Ctrl+[", Qt::Key_BracketLeft, Qt::ControlModifier, "\x1b",
       {KeyMsg(K::KeyDown, 0xDB, kCtrl), KeyMsg(K::Char, 27, kCtrl)}},
      {"Ctrl+digit has no character", Qt::Key_1, Qt::ControlModifier, "1",
       {KeyMsg(K::KeyDown, '1', kCtrl)}},
      {"Ctrl+Alt+letter has no character", Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier, "q",
       {KeyMsg(K::KeyDown, 'Q', kCtrlAlt)}},
      {"Alt+Q", Qt::Key_Q, Qt::AltModifier, "q",
       {KeyMsg(K::SysKeyDown, 'Q', kAlt), KeyMsg(K::SysChar, 'Q', kAlt)}},
      {"Alt+digit", Qt::Key_3, Qt::AltModifier, "3",
       {KeyMsg(K::SysKeyDown, '3', kAlt), KeyMsg(K::SysChar, '3', kAlt)}},
      {"Alt+punctuation", Qt::Key_Minus, Qt::AltModifier, "-",
       {KeyMsg(K::SysKeyDown, 0xBD, kAlt), KeyMsg(K::SysChar, '-', kAlt)}},
      {"Alt+F4", Qt::Key_F4, Qt::AltModifier, "", {KeyMsg(K::SysKeyDown, 0x73, kAlt)}},
      {"Alt+Insert", Qt::Key_Insert, Qt::AltModifier, "",
       {KeyMsg(K::SysKeyDown, 0x2D, kAlt, kExt)}},
      {"F10 is a system key", Qt::Key_F10, none, "", {KeyMsg(K::SysKeyDown, 0x79)}},
      {"Alt alone", Qt::Key_Alt, none, "", {KeyMsg(K::SysKeyDown, 0x12, kAlt)}},
      {"Shift alone", Qt::Key_Shift, none, "", {KeyMsg(K::KeyDown, 0x10, kShift)}},
      {"left Ctrl", Qt::Key_Control, none, "", {KeyMsg(K::KeyDown, 0x11, kCtrl)}, kKeysymControlL},
      {"right Ctrl is extended", Qt::Key_Control, none, "",
       {KeyMsg(K::KeyDown, 0x11, kCtrl, kExt)}, kKeysymControlR},
      {"auto-repeat Down", Qt::Key_Down, none, "",
       {KeyMsg(K::KeyDown, 0x28, kNoMods, kExt | kPrev)}, 0, true},
      {"auto-repeat letter", Qt::Key_X, none, "x",
       {KeyMsg(K::KeyDown, 'X', kNoMods, kPrev), KeyMsg(K::Char, 'x', kNoMods, kPrev)}, 0, true},
      {"e acute", Qt::Key_Eacute, none, QString::fromUtf8("\u00e9"), {KeyMsg(K::Char, 0xE9)}},
      {"euro sign", 0x20AC, none, QString::fromUtf8("\u20ac"), {KeyMsg(K::Char, 0x80)}},
      {"no Windows-1252 byte", 0x3A9, none, QString::fromUtf8("\u03a9"), {}},
      {"composed text, one character each", Qt::Key_unknown, none, "ab",
       {KeyMsg(K::Char, 'a'), KeyMsg(K::Char, 'b')}},
  };
  test::ShownWindow w;
  // Without a window there is no widget to send to, so the test stops here instead of failing in
  // each case.
  ASSERT_TRUE(w.created);
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Comparing also empties the queue, so messages of one key are not counted for the next.
    EXPECT_EQ(Send(w, QEvent::KeyPress, c), c.expected);
  }
}

TEST(InputEvents, KeyReleasesQueueKeyUp) {
  using K = MessageKind;
  const Qt::KeyboardModifiers none = Qt::NoModifier;
  // A release carries the previous-down flag and never a character. For right Ctrl the event still
  // lists Control as a modifier, but the message must show it as no longer held. Releases marked
  // as auto-repeat are dropped, so a held key gives repeated KeyDown messages and one KeyUp at the
  // end.
  const std::vector<KeyCase> cases = {
      {"F1", Qt::Key_F1, none, "", {KeyMsg(K::KeyUp, 0x70, kNoMods, kPrev)}},
      {"a letter", Qt::Key_A, none, "a", {KeyMsg(K::KeyUp, 'A', kNoMods, kPrev)}},
      {"right Ctrl, no longer held", Qt::Key_Control, Qt::ControlModifier, "",
       {KeyMsg(K::KeyUp, 0x11, kNoMods, kPrev | kExt)}, kKeysymControlR},
      {"auto-repeat gives none", Qt::Key_Down, none, "", {}, 0, true},
      {"key without a virtual key", Qt::Key_Eacute, none, QString::fromUtf8("\u00e9"), {}},
  };
  test::ShownWindow w;
  ASSERT_TRUE(w.created);
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A key that queued only a character when pressed, such as e acute, queues nothing when
    // released.
    EXPECT_EQ(Send(w, QEvent::KeyRelease, c), c.expected);
  }
}

// Child controls of the window (on-screen buttons) take no focus moves from Tab.
TEST(InputEvents, TabStaysAKeyWhenTheWindowHasChildControls) {
  test::ShownWindow w;
  // The button is a child of the widget but lives on the stack. Declared after the window, it is
  // destroyed first and leaves its parent, so the parent does not delete it again.
  QPushButton button(QStringLiteral("1"), w.windows.Widget());
  // This policy accepts focus from Tab, so the button is a real target for the focus move that
  // must not happen. It also has to be shown to count as one.
  button.setFocusPolicy(Qt::StrongFocus);
  button.show();
  w.windows.Widget()->setFocus();
  // Throws away messages caused by showing the button and setting the focus, which would otherwise
  // stand before the key messages.
  test::Drain(w.windows);
  // Qt normally uses both keys to move the focus between widgets before a key handler sees them.
  // Shift+Tab comes as a key of its own, Backtab.
  for (const auto& [key, modifiers] : {std::pair{Qt::Key_Tab, Qt::KeyboardModifiers(Qt::NoModifier)},
                                       std::pair{Qt::Key_Backtab, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
    SCOPED_TRACE(key);
    QKeyEvent event(QEvent::KeyPress, key, modifiers, "\t");
    QCoreApplication::sendEvent(w.windows.Widget(), &event);
    // Both keys must arrive as key 0x09 with character 9; only the Shift flag tells them apart.
    const KeyModifiers mods{modifiers == Qt::ShiftModifier, false, false};
    const std::vector<Message> expected = {KeyMsg(MessageKind::KeyDown, 0x09, mods),
                                           KeyMsg(MessageKind::Char, 9, mods)};
    EXPECT_EQ(test::Drain(w.windows), expected);
  }
}

TEST(InputEvents, InputMethodTextBecomesCharacters) {
  test::ShownWindow w;
  QInputMethodEvent event;
  // Three characters are committed at once, and the last has no Windows-1252 byte. It is left out
  // without stopping the two before it, and no key messages are made, as no key is known.
  event.setCommitString(QString::fromUtf8("\u00e9\u20ac\u03a9"));
  QCoreApplication::sendEvent(w.windows.Widget(), &event);
  const std::vector<Message> expected = {KeyMsg(MessageKind::Char, 0xE9),
                                         KeyMsg(MessageKind::Char, 0x80)};
  EXPECT_EQ(test::Drain(w.windows), expected);
}

// Menu mnemonics are shortcuts: the window claims Alt+letter, Alt+digit and F10 before any
// shortcut sees them, and leaves every other key to shortcuts.
TEST(InputEvents, AltLettersAreTakenBeforeShortcuts) {
  struct Case {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool taken;
  };
  // Alt+Shift+letter is still claimed, but adding Ctrl releases it, and Alt with punctuation is
  // left to shortcuts although the same press would queue Sys messages.
  const std::vector<Case> cases = {
      {"Alt+F", Qt::Key_F, Qt::AltModifier, true},
      {"Alt+Shift+F", Qt::Key_F, Qt::AltModifier | Qt::ShiftModifier, true},
      {"Alt+2", Qt::Key_2, Qt::AltModifier, true},
      {"F10", Qt::Key_F10, Qt::NoModifier, true},
      {"Alt+period", Qt::Key_Period, Qt::AltModifier, false},
      {"Ctrl+Insert", Qt::Key_Insert, Qt::ControlModifier, false},
      {"Ctrl+Alt+F", Qt::Key_F, Qt::ControlModifier | Qt::AltModifier, false},
      {"plain letter", Qt::Key_F, Qt::NoModifier, false},
  };
  test::ShownWindow w;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Qt sends this event before it looks for a matching shortcut. Accepting it makes the key
    // arrive as a normal key press instead.
    QKeyEvent event(QEvent::ShortcutOverride, c.key, c.modifiers);
    // Events start out accepted, so without this a key the window does not claim would look taken.
    event.ignore();  // as the shortcut map sends it
    QCoreApplication::sendEvent(w.windows.Widget(), &event);
    EXPECT_EQ(event.isAccepted(), c.taken);
  }
}

TEST(InputEvents, MouseEventsQueueButtonMessages) {
  struct Case {
    const char* name;
    QEvent::Type type;
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    std::vector<Message> expected;
  };
  // The position is fixed at 12, 34 and must match the point used for the events below.
  auto mouse = [](MessageKind kind, int button, KeyModifiers mods) {
    Message m;
    m.kind = kind;
    m.button = button;
    m.x = 12;
    m.y = 34;
    m.modifiers = mods;
    return m;
  };
  using K = MessageKind;
  // Buttons are numbered 0 for left, 1 for right and 2 for middle. A move without a button also
  // carries 0, so the number means something only together with the kind. Buttons beyond these
  // three queue nothing.
  const std::vector<Case> cases = {
      {"left press with Shift", QEvent::MouseButtonPress, Qt::LeftButton, Qt::ShiftModifier,
       {mouse(K::ButtonDown, 0, kShift)}},
      {"right press with Ctrl", QEvent::MouseButtonPress, Qt::RightButton, Qt::ControlModifier,
       {mouse(K::ButtonDown, 1, kCtrl)}},
      {"left release", QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoModifier,
       {mouse(K::ButtonUp, 0, kNoMods)}},
      {"right double click", QEvent::MouseButtonDblClick, Qt::RightButton, Qt::NoModifier,
       {mouse(K::DoubleClick, 1, kNoMods)}},
      {"move without a button", QEvent::MouseMove, Qt::NoButton, Qt::NoModifier,
       {mouse(K::MouseMove, 0, kNoMods)}},
      {"middle press pastes the selection", QEvent::MouseButtonPress, Qt::MiddleButton,
       Qt::NoModifier, {mouse(K::ButtonDown, 2, kNoMods)}},
      {"other buttons are not the program's", QEvent::MouseButtonPress, Qt::BackButton,
       Qt::NoModifier, {}},
  };
  test::ShownWindow w;
  QWidget* widget = w.windows.Widget();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QPointF local(12, 34);
    // Qt's set of held buttons describes the state after the event, so a released button is no
    // longer in it, while a pressed one is.
    const Qt::MouseButtons held = c.type == QEvent::MouseButtonRelease ? Qt::NoButton : c.button;
    // The local point is the one expected in the message; the global one is worked out from it so
    // that the two agree.
    QMouseEvent event(c.type, local, widget->mapToGlobal(local), c.button, held, c.modifiers);
    QCoreApplication::sendEvent(widget, &event);
    EXPECT_EQ(test::Drain(w.windows), c.expected);
  }
}

TEST(InputEvents, FocusChangesQueueFocusMessagesExceptForMenus) {
  struct Case {
    const char* name;
    QEvent::Type type;
    Qt::FocusReason reason;
    std::vector<Message> expected;
  };
  // Both kinds of focus loss arrive as FocusOut and differ only in the reason. A menu popping up
  // must not look to the program as if its window had lost the focus.
  const std::vector<Case> cases = {
      {"focus in", QEvent::FocusIn, Qt::ActiveWindowFocusReason,
       {test::Simple(MessageKind::SetFocus)}},
      {"focus out", QEvent::FocusOut, Qt::ActiveWindowFocusReason,
       {test::Simple(MessageKind::KillFocus)}},
      {"a menu popping up", QEvent::FocusOut, Qt::PopupFocusReason, {}},
  };
  test::ShownWindow w;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The event is delivered by hand, so the real focus does not move and adds no messages of its
    // own.
    QFocusEvent event(c.type, c.reason);
    QCoreApplication::sendEvent(w.windows.Widget(), &event);
    EXPECT_EQ(test::Drain(w.windows), c.expected);
  }
}

}  // namespace
}  // namespace zel
