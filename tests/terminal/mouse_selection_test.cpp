#include "terminal/mouse_selection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/fake_platform.h"
#include "support/terminal_rig.h"
#include "terminal/colour_slots.h"
#include "terminal/keyboard_input.h"
#include "terminal/screen_buffer.h"
#include "terminal/terminal_display.h"
#include "terminal/terminal_window.h"

namespace zel {
namespace {

class MouseSelectionTest : public ::testing::Test, protected test::TerminalRig {
 protected:
  void SetUp() override {
    colours.Initialise();
    screen.ApplyBufferSize();
  }
  void WriteAt(int column, int line, const std::string& text) {
    screen.GotoXY(column, line);
    screen.WriteString(text);
  }
  // Aims two pixels inside the cell, so the position converts back to the same one-based column
  // and line.
  Message Mouse(MessageKind kind, int column, int line, int button = 0) const {
    Message m;
    m.kind = kind;
    m.button = button;
    m.x = painter.CellToPixelX(column) + 2;
    m.y = painter.CellToPixelY(line) + 2;
    return m;
  }
  // Inverting the same pixels twice restores them, so the count tells whether a highlight was
  // switched or left as it was.
  int Inversions() const { return fake.windows.surface.inversions; }

};

TEST_F(MouseSelectionTest, DragSelectsAndCopiesWithSmartCopy) {
  WriteAt(1, 1, "ab  ");
  WriteAt(1, 2, "cd");
  window.HandleMessage(Mouse(MessageKind::ButtonDown, 1, 1));
  window.HandleMessage(Mouse(MessageKind::MouseMove, 3, 1));
  window.HandleMessage(Mouse(MessageKind::MouseMove, 4, 2));
  window.HandleMessage(Mouse(MessageKind::ButtonUp, 4, 2));
  ASSERT_TRUE(selection.SelectionExists());
  EXPECT_EQ(*selection.GetSelectionRect(), (Rect{1, 1, 4, 2}));
  selection.CopySelection(false, true);
  EXPECT_EQ(fake.clipboard.text, "ab\r\ncd");
  // Without smart copy each line keeps its full four columns, including the blanks after "cd" that
  // were not written by the test.
  selection.CopySelection(false, false);
  EXPECT_EQ(fake.clipboard.text, "ab  \r\ncd  ");
}

// While drawing is held for a stream, a write into a selected line still cancels the
// selection; one elsewhere leaves it.
TEST_F(MouseSelectionTest, AHeldWriteIntoASelectedLineCancelsTheSelection) {
  WriteAt(1, 2, "selected");
  window.HandleMessage(Mouse(MessageKind::ButtonDown, 1, 2));
  window.HandleMessage(Mouse(MessageKind::MouseMove, 6, 2));
  window.HandleMessage(Mouse(MessageKind::ButtonUp, 6, 2));
  ASSERT_TRUE(selection.SelectionExists());
  screen.HoldScreenUpdates();
  const std::string text = "xy";
  screen.GotoXY(1, 5);
  screen.WriteInLine(reinterpret_cast<const std::uint8_t*>(text.data()), 2);
  EXPECT_TRUE(selection.SelectionExists());
  screen.GotoXY(3, 2);
  screen.WriteInLine(reinterpret_cast<const std::uint8_t*>(text.data()), 2);
  EXPECT_FALSE(selection.SelectionExists());
  screen.ResumeScreenUpdates();
}

TEST_F(MouseSelectionTest, PressAndReleaseInOneCellLeavesNoSelection) {
  window.HandleMessage(Mouse(MessageKind::ButtonDown, 5, 5));
  window.HandleMessage(Mouse(MessageKind::ButtonUp, 5, 5));
  EXPECT_FALSE(selection.SelectionExists());
  const int beeps = fake.windows.beeps;
  // With nothing selected, copying answers with a beep.
  selection.CopySelection(false, false);
  EXPECT_EQ(fake.windows.beeps, beeps + 1);
}

TEST_F(MouseSelectionTest, TheOtherButtonDuringADragBeeps) {
  window.HandleMessage(Mouse(MessageKind::ButtonDown, 1, 1, 0));
  const int beeps = fake.windows.beeps;
  window.HandleMessage(Mouse(MessageKind::ButtonDown, 2, 1, 1));
  EXPECT_EQ(fake.windows.beeps, beeps + 1);
  // The second button works only once the first is released; then its press shows the cross.
  window.HandleMessage(Mouse(MessageKind::ButtonUp, 1, 1, 0));
  window.HandleMessage(Mouse(MessageKind::ButtonDown, 2, 1, 1));
  EXPECT_EQ(fake.windows.cursor, MouseCursor::Cross);
  window.HandleMessage(Mouse(MessageKind::ButtonUp, 2, 1, 1));
  EXPECT_EQ(fake.windows.cursor, MouseCursor::Arrow);
}

TEST_F(MouseSelectionTest, CopyAddAppendsEachLineAndControlBytesShowAsColons) {
  fake.clipboard.text = "before";
  WriteAt(1, 1, "one");
  WriteAt(1, 2, "t\x01o");
  WriteAt(1, 3, "six");
  // The first true appends to "before", and the rectangle is passed in, so no selection is needed.
  selection.CopySelection(true, true, Rect{1, 1, 3, 3});
  EXPECT_EQ(fake.clipboard.text, "before\r\none\r\nt:o\r\nsix");
  fake.clipboard.text.clear();
  // An emptied clipboard gets no line break in front of the first line.
  selection.AppendLineToClipboard("first   ", true);
  EXPECT_EQ(fake.clipboard.text, "first");
}

TEST_F(MouseSelectionTest, WritingIntoASelectedLineOrScrollingCancelsTheSelection) {
  selection.SetSelection(1, 5, 2, 3);
  const int afterSet = Inversions();
  WriteAt(1, 10, "x");
  EXPECT_TRUE(selection.SelectionExists());
  WriteAt(1, 3, "x");
  EXPECT_FALSE(selection.SelectionExists());
  // A single further inversion takes the highlight away.
  EXPECT_EQ(Inversions(), afterSet + 1);
  selection.SetSelection(1, 5, 2, 3);
  screen.ScrollRegion(1, 24);
  EXPECT_FALSE(selection.SelectionExists());
}

TEST_F(MouseSelectionTest, ARepaintKeepsTheHighlight) {
  selection.SetSelection(1, 5, 2, 3);
  const int before = Inversions();
  painter.WindowPaint(Rect{});
  // Two inversions cancel out, so the highlight ends as it began.
  EXPECT_EQ(Inversions(), before + 2);
  EXPECT_TRUE(selection.SelectionExists());
}

TEST_F(MouseSelectionTest, DoubleClicksQueueTheirCellCode) {
  window.HandleMessage(Mouse(MessageKind::DoubleClick, 10, 5));
  // The cell is packed as column * 256 + line: 10 * 256 + 5 = 2565.
  EXPECT_EQ(window.TakeButton(), 2565u | kClickLeftDouble);
  Message ctrl = Mouse(MessageKind::DoubleClick, 10, 5);
  ctrl.modifiers.ctrl = true;
  window.HandleMessage(ctrl);
  EXPECT_EQ(window.TakeButton(), 2565u | kClickRightDouble);
}

TEST_F(MouseSelectionTest, QueuedClicksMoveTheCursorPickWordsOrGoToButtons) {
  WriteAt(1, 4, "run abc|de,next");
  // Column 6 is the "b". The word runs from the space to the comma, and the bar inside it comes
  // back as 0xf6.
  const QueuedClickAction word = selection.HandleQueuedClick((6 * 256 + 4) | kClickLeftDouble);
  EXPECT_EQ(word.kind, QueuedClickAction::Kind::PressWord);
  // The literal is split because "d" and "e" would otherwise be read as further hex digits.
  EXPECT_EQ(word.word, "abc\xf6" "de");
  EXPECT_EQ(selection.HandleQueuedClick((4 * 256 + 4) | kClickLeftDouble).kind,
            QueuedClickAction::Kind::None);
  selection.HandleQueuedClick((7 * 256 + 9) | kClickRightDouble);
  EXPECT_EQ(screen.WhereX(), 7);
  EXPECT_EQ(screen.WhereY(), 9);
  const int beeps = fake.windows.beeps;
  selection.HandleQueuedClick((7 * 256 + 30) | kClickRightDouble);
  EXPECT_EQ(fake.windows.beeps, beeps + 1);
  // For a single click the low part is a button number, not a cell.
  const QueuedClickAction button = selection.HandleQueuedClick(12 | kClickRight);
  EXPECT_EQ(button.kind, QueuedClickAction::Kind::ClickButton);
  EXPECT_EQ(button.button, 12);
  EXPECT_EQ(button.clickKind, kClickRight);
}

// A button without a window under the mouse (an invisible one over the text) on columns 5..9
// of line 3.
class ButtonOverText final : public ButtonsUnderMouse {
 public:
  int ButtonAtCell(int column, int line) const override {
    return column >= 5 && column <= 9 && line == 3 ? 7 : 0;
  }
};

TEST_F(MouseSelectionTest, APressOnAButtonsCellsClicksItInsteadOfSelecting) {
  ButtonOverText buttons;
  selection.SetButtons(&buttons);
  struct Case {
    const char* name;
    MessageKind kind;
    int button;
    KeyModifiers modifiers;
    std::uint32_t queued;
  };
  const Case cases[] = {
      {"left", MessageKind::ButtonDown, 0, {}, 7 | kClickLeft},
      {"right", MessageKind::ButtonDown, 1, {}, 7 | kClickRight},
      {"ctrl", MessageKind::ButtonDown, 0, {false, true, false}, 7 | kClickRight},
      {"shift", MessageKind::ButtonDown, 0, {true, false, false}, 7 | kClickShift},
      {"double click", MessageKind::DoubleClick, 0, {}, 7 | kClickRight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Message press = Mouse(c.kind, 6, 3, c.button);
    press.modifiers = c.modifiers;
    window.HandleMessage(press);
    EXPECT_EQ(window.TakeButton(), c.queued);
    window.HandleMessage(Mouse(MessageKind::MouseMove, 12, 4));
    window.HandleMessage(Mouse(MessageKind::ButtonUp, 12, 4, c.button));
    EXPECT_FALSE(selection.SelectionExists());
  }
  // Beside it the mouse selects as ever.
  window.HandleMessage(Mouse(MessageKind::ButtonDown, 10, 3));
  window.HandleMessage(Mouse(MessageKind::MouseMove, 12, 4));
  EXPECT_TRUE(selection.SelectionExists());
  EXPECT_EQ(window.ButtonsQueued(), 0);
}

TEST_F(MouseSelectionTest, PasteTypesTheClipboardThroughReadKey) {
  fake.clipboard.text = "a\rb";
  selection.PasteClipboard(true);
  std::string typed;
  while (window.KeyAvailable()) typed += static_cast<char>(window.ReadKey());
  // The lone CR is typed as CR LF.
  EXPECT_EQ(typed, "a\r\nb");
  fake.clipboard.available = false;
  const int beeps = fake.windows.beeps;
  selection.PasteClipboard(false);
  selection.ClearClipboard();
  EXPECT_EQ(fake.windows.beeps, beeps + 2);
  EXPECT_FALSE(window.KeyAvailable());
}

}  // namespace
}  // namespace zel
