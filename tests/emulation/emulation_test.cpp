#include "emulation/emulation.h"

#include <gtest/gtest.h>

#include <string>

#include "emulation/terminal_type.h"
#include "support/emulation_cases.h"
#include "support/emulation_fixture.h"

namespace zel {
namespace {

namespace tt = terminal_types;
using test::EmulationCase;
using test::EmulationRig;

// "L1" .. "L24" on the lines, written straight into the buffer.
void NumberLines(EmulationRig& rig) {
  for (int line = 1; line <= rig.screen.TerminalLines(); ++line) {
    rig.screen.GotoXY(1, line);
    rig.screen.WriteString("L" + std::to_string(line));
  }
}

// ---------------------------------------------------------------- edge rules

struct EdgeCase {
  const char* name;
  // A pointer to member lets one loop call any shared operation that takes no arguments.
  void (Emulation::*op)();
  int type;
  // Where the cursor is put before the call; the field after it is where it must be afterwards.
  // Both are column first, then line.
  CellPosition from;
  CellPosition to;
};

// At an edge the VT types stay where they are, while the others wrap to the neighbouring line or
// to the opposite end of the screen.
TEST(SharedOperationsTest, EdgeRulesOfTheVtFamilyAndTheOthers) {
  using E = Emulation;
  const EdgeCase cases[] = {
      {"CursorUp VT100 line 1 stays", &E::CursorUp, tt::kVt100, {5, 1}, {5, 1}},
      {"CursorUp VT52 line 1 stays", &E::CursorUp, tt::kVt52, {5, 1}, {5, 1}},
      {"CursorUp VIP line 1 to last line", &E::CursorUp, tt::kVip7200, {5, 1}, {5, 24}},
      {"CursorUp TTY middle", &E::CursorUp, tt::kTty, {5, 9}, {5, 8}},
      {"CursorDown VT100 last line stays", &E::CursorDown, tt::kVt100, {5, 24}, {5, 24}},
      {"CursorDown VIP last line to line 1", &E::CursorDown, tt::kVip7200, {5, 24}, {5, 1}},
      {"CursorLeft VT100 column 1 stays", &E::CursorLeft, tt::kVt100Colour, {1, 5}, {1, 5}},
      {"CursorLeft VIP column 1 to end of line above", &E::CursorLeft, tt::kVip7200, {1, 5}, {80, 4}},
      {"CursorLeft TTY home to end of last line", &E::CursorLeft, tt::kTty, {1, 1}, {80, 24}},
      {"CursorLeftStop others column 1 stays", &E::CursorLeftStop, tt::kVip7800, {1, 5}, {1, 5}},
      {"CursorLeftStop middle", &E::CursorLeftStop, tt::kVip7800, {7, 5}, {6, 5}},
      {"CursorRight VT100 last column stays", &E::CursorRight, tt::kVt100, {80, 5}, {80, 5}},
      {"CursorRight VIP last column to next line", &E::CursorRight, tt::kVip7200, {80, 5}, {1, 6}},
      {"CursorRight VIP last cell to home", &E::CursorRight, tt::kDku7102, {80, 24}, {1, 1}},
      {"Home", &E::Home, tt::kVt52, {40, 12}, {1, 1}},
      {"CarriageReturn", &E::CarriageReturn, tt::kTty, {40, 12}, {1, 12}},
      {"Tab VT100 last column stays", &E::Tab, tt::kVt100, {80, 3}, {80, 3}},
      {"Tab to next stop", &E::Tab, tt::kVt100, {2, 3}, {9, 3}},
      {"Tab past the last stop to last column", &E::Tab, tt::kVip7200, {75, 3}, {80, 3}},
      {"BackTab to previous stop", &E::BackTab, tt::kVt100, {12, 3}, {9, 3}},
      {"BackTab VT100 column 1 stays", &E::BackTab, tt::kVt100, {1, 3}, {1, 3}},
      {"BackTab others column 1 to last stop of line above", &E::BackTab, tt::kVip7200, {1, 3}, {73, 2}},
      {"BackTab others column 1 of line 1 stays", &E::BackTab, tt::kVip7200, {1, 1}, {1, 1}},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rig for each case, so that its type and default tab stops do not depend on the cases
    // before.
    EmulationRig rig(c.type);
    rig.screen.GotoXY(c.from.column, c.from.line);
    (rig.em.*c.op)();
    EXPECT_EQ(rig.Cursor(), c.to);
  }
}

TEST(SharedOperationsTest, BackTabWithoutStopsBeforeTheCursorGoesToColumnOneOnVt100) {
  EmulationRig rig(tt::kVt100);
  // Removes the stops in columns 1 to 81, column 1 included. BackTab from column 30 then has no
  // stop to find and must still end in column 1 of the same line.
  rig.em.ClearAllTabStops();
  rig.screen.GotoXY(30, 4);
  rig.em.BackTab();
  EXPECT_EQ(rig.Cursor(), (CellPosition{1, 4}));
}

TEST(SharedOperationsTest, CursorAddressBreaksTheDumpLineOnlyForAnotherLine) {
  EmulationRig rig;
  // Placing the cursor through the screen records no dump line break, so the counter starts at 0
  // for the two CursorAddress calls.
  rig.screen.GotoXY(3, 5);
  // Column first, then line: only the column changes here, and the dump line goes on.
  rig.em.CursorAddress(20, 5);
  EXPECT_EQ(rig.line.dumpLineBreaks, 0);
  rig.em.CursorAddress(20, 6);
  EXPECT_EQ(rig.line.dumpLineBreaks, 1);
  EXPECT_EQ(rig.Cursor(), (CellPosition{20, 6}));
}

// ---------------------------------------------------------------- line input effects

TEST(SharedOperationsTest, MovesAffectTheScriptsLineInput) {
  struct Case {
    const char* name;
    void (Emulation::*op)();
    // A blank suppresses the echo. The other values used here, 0 and the star, let the operation
    // send its usual bytes.
    std::uint8_t echo;
    std::string sent;
    std::string text;
    bool stillActive;
  };
  using E = Emulation;
  // Moving left or right edits the text and keeps the input active: "ab" becomes "a" with a blank
  // and a backspace sent, or "ab " with a blank sent. CursorUp, Home and CarriageReturn end the
  // input with its text unchanged, and CarriageReturn sends its LF first unless the echo is a
  // blank.
  const Case cases[] = {
      {"CursorUp ends it", &E::CursorUp, 0, "", "ab", false},
      {"Home ends it", &E::Home, 0, "", "ab", false},
      {"CarriageReturn sends LF and ends it", &E::CarriageReturn, '*', "\n", "ab", false},
      {"CarriageReturn without echo sends nothing", &E::CarriageReturn, ' ', "", "ab", false},
      {"CursorLeft erases one character", &E::CursorLeft, 0, " \b", "a", true},
      {"CursorLeftStop erases silently without echo", &E::CursorLeftStop, ' ', "", "a", true},
      {"CursorRight adds a blank", &E::CursorRight, '*', " ", "ab ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmulationRig rig;
    rig.lineInput.active = true;
    rig.lineInput.echo = c.echo;
    // Far above the three characters a case can reach, so the maximum never ends the input here.
    rig.lineInput.max = 255;
    rig.lineInput.text = "ab";
    // In the middle of the screen, where no operation meets an edge and none of them wraps or
    // scrolls.
    rig.screen.GotoXY(10, 10);
    (rig.em.*c.op)();
    EXPECT_EQ(rig.line.sent, c.sent);
    EXPECT_EQ(rig.lineInput.text, c.text);
    EXPECT_EQ(rig.lineInput.active, c.stillActive);
    // The session is told exactly when the input ends: the event must be there if it became
    // inactive and missing if it is still active.
    EXPECT_EQ(rig.links.Saw("LineInputEnded"), !c.stillActive);
  }
}

TEST(SharedOperationsTest, FlushedTextGoesToTheLineInputUntilItsMaximum) {
  EmulationRig rig(tt::kTty);
  rig.lineInput.active = true;
  rig.lineInput.echo = ' ';
  // The first character fills the input, so it must be stored and the input ended by the same
  // byte.
  rig.lineInput.max = 1;
  rig.Feed("y");
  EXPECT_EQ(rig.lineInput.text, "y");
  EXPECT_FALSE(rig.lineInput.active);
}

// ---------------------------------------------------------------- line feeds

struct FeedCase {
  const char* name;
  // Chooses ReverseLineFeed instead of LineFeed.
  bool reverse;
  int type;
  int top, bottom;  // scrolling region, 0 = none
  bool roll;
  // The cursor's line before and, in the next field, after the call. The column is 3 in both.
  int fromLine;
  int toLine;
  std::vector<std::pair<int, std::string_view>> lines;
};

// The VT100's scrolling region set by its host (DECSTBM), then the case's type in force: the
// other types keep the region as it is and do not follow it.
void SetVt100Region(EmulationRig& rig, int type, int top, int bottom) {
  if (top == 0) return;
  rig.em.SetTerminalType(tt::kVt100, false);
  rig.Send("\x1b[" + std::to_string(top) + ";" + std::to_string(bottom) + "r");
  rig.em.SetTerminalType(type, false);
}

TEST(SharedOperationsTest, LineFeedsWithScrollingRegionAndRoll) {
  const FeedCase cases[] = {
      {"LF above the last line moves down", false, tt::kVt100, 0, 0, true, 7, 8, {{7, "L7"}, {8, "L8"}}},
      {"LF on the last line scrolls", false, tt::kVt100, 0, 0, true, 24, 24, {{1, "L2"}, {23, "L24"}, {24, ""}}},
      {"LF on the last line without roll stays", false, tt::kVt100, 0, 0, false, 24, 24, {{1, "L1"}, {24, "L24"}}},
      {"LF at region bottom scrolls the region", false, tt::kVt100, 5, 10, true, 10, 10,
       {{4, "L4"}, {5, "L6"}, {9, "L10"}, {10, ""}, {11, "L11"}}},
      {"LF below the region moves down without scrolling", false, tt::kVt100, 5, 10, true, 12, 13,
       {{5, "L5"}, {10, "L10"}, {12, "L12"}}},
      {"LF on the last line below the region stays", false, tt::kVt100, 5, 10, true, 24, 24,
       {{1, "L1"}, {5, "L5"}, {24, "L24"}}},
      {"LF above the region moves into it", false, tt::kVt100, 5, 10, true, 4, 5, {{5, "L5"}}},
      {"LF inside the region moves down", false, tt::kVt100Colour, 5, 10, true, 6, 7, {{6, "L6"}}},
      {"LF ignores the region on other types", false, tt::kVip7200, 5, 10, true, 10, 11, {{10, "L10"}}},
      {"RLF at region top scrolls the region down", true, tt::kVt100, 5, 10, true, 5, 5,
       {{4, "L4"}, {5, ""}, {6, "L5"}, {10, "L9"}, {11, "L11"}}},
      {"RLF above the region moves up without scrolling", true, tt::kVt100, 5, 10, true, 2, 1,
       {{2, "L2"}, {5, "L5"}}},
      {"RLF on line 1 above the region stays", true, tt::kVt100, 5, 10, true, 1, 1,
       {{1, "L1"}, {2, "L2"}, {5, "L5"}}},
      {"RLF below the region moves up into it", true, tt::kVt100, 5, 10, true, 11, 10, {{10, "L10"}}},
      {"RLF below line 1 moves up", true, tt::kVt100, 0, 0, true, 9, 8, {{9, "L9"}}},
      {"RLF on line 1 inserts a line", true, tt::kTty, 0, 0, true, 1, 1, {{1, ""}, {2, "L1"}, {24, "L23"}}},
  };
  for (const FeedCase& c : cases) {
    SCOPED_TRACE(c.name);
    EmulationRig rig(c.type);
    NumberLines(rig);
    SetVt100Region(rig, c.type, c.top, c.bottom);
    rig.em.state.rollMode = c.roll;
    rig.screen.GotoXY(3, c.fromLine);
    if (c.reverse) {
      rig.em.ReverseLineFeed();
    } else {
      rig.em.LineFeed();
    }
    EXPECT_EQ(rig.Cursor(), (CellPosition{3, c.toLine}));
    for (const auto& [number, text] : c.lines) EXPECT_EQ(rig.Text(number), text) << "line " << number;
  }
}

TEST(SharedOperationsTest, LineFeedOnTheLastLineInFormStateOfTheVip7800Stays) {
  EmulationRig rig(tt::kVip7800);
  NumberLines(rig);
  rig.em.state.blockState = block_states::kForm;
  rig.screen.GotoXY(1, 24);
  rig.em.LineFeed();
  EXPECT_EQ(rig.Text(1), "L1");
  EXPECT_EQ(rig.Cursor(), (CellPosition{1, 24}));
}

TEST(SharedOperationsTest, ScrollingLineFeedEndsLineInputAndRedrawsButtons) {
  EmulationRig rig;
  rig.lineInput.active = true;
  rig.screen.GotoXY(1, 24);
  rig.em.LineFeed();
  EXPECT_FALSE(rig.lineInput.active);
  EXPECT_TRUE(rig.links.Saw("RedrawButtons 1-24"));
}

// ---------------------------------------------------------------- erasing

TEST(SharedOperationsTest, ErasingKeepsTheCursor) {
  struct Case {
    const char* name;
    void (Emulation::*op)();
    int type;
    std::vector<std::pair<int, std::string_view>> lines;
  };
  using E = Emulation;
  const Case cases[] = {
      {"EraseToEndOfLine", &E::EraseToEndOfLine, tt::kVt100, {{5, "abc"}, {6, "abcdefgh"}}},
      {"EraseToStartOfLine stops before the cursor", &E::EraseToStartOfLine, tt::kVip7200,
       {{4, "abcdefgh"}, {5, "   defgh"}}},
      {"EraseToStartOfLine of the VT100 erases the cursor's cell", &E::EraseToStartOfLine, tt::kVt100,
       {{4, "abcdefgh"}, {5, "    efgh"}}},
      {"EraseToEndOfScreen", &E::EraseToEndOfScreen, tt::kVt100,
       {{4, "abcdefgh"}, {5, "abc"}, {6, ""}, {24, ""}}},
      {"EraseToStartOfScreen", &E::EraseToStartOfScreen, tt::kVt52,
       {{1, ""}, {4, ""}, {5, "   defgh"}, {6, "abcdefgh"}}},
      {"EraseToStartOfScreen of the VT100", &E::EraseToStartOfScreen, tt::kVt100Colour,
       {{1, ""}, {4, ""}, {5, "    efgh"}, {6, "abcdefgh"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmulationRig rig(c.type);
    // Every line gets the same eight characters, so any difference afterwards is the work of the
    // erase.
    for (int line = 1; line <= 24; ++line) {
      rig.screen.GotoXY(1, line);
      rig.screen.WriteString("abcdefgh");
    }
    rig.screen.GotoXY(4, 5);
    (rig.em.*c.op)();
    EXPECT_EQ(rig.Cursor(), (CellPosition{4, 5}));
    for (const auto& [number, text] : c.lines) EXPECT_EQ(rig.Text(number), text) << "line " << number;
  }
}

TEST(SharedOperationsTest, InsertAndDeleteLinesAtTheCursorLine) {
  EmulationRig rig;
  NumberLines(rig);
  rig.screen.GotoXY(1, 3);
  rig.em.InsertLines(2);
  EXPECT_EQ(rig.Text(3), "");
  EXPECT_EQ(rig.Text(4), "");
  EXPECT_EQ(rig.Text(5), "L3");
  EXPECT_EQ(rig.Text(24), "L22");
  rig.em.DeleteLines(3);
  EXPECT_EQ(rig.Text(3), "L4");
  EXPECT_EQ(rig.Text(22), "");
  // A count beyond the screen clears to the bottom and costs no time.
  rig.em.DeleteLines(99'999'999);
  EXPECT_EQ(rig.Text(2), "L2");
  EXPECT_EQ(rig.Text(3), "");
}

// ---------------------------------------------------------------- tabs

TEST(SharedOperationsTest, TabStopsSetClearAndDefaults) {
  EmulationRig rig(tt::kVt100, 132);
  rig.screen.GotoXY(1, 1);
  rig.em.Tab();
  EXPECT_EQ(rig.screen.WhereX(), 9);
  rig.screen.GotoXY(12, 1);
  rig.em.SetTabStop();
  rig.screen.GotoXY(10, 1);
  rig.em.Tab();
  EXPECT_EQ(rig.screen.WhereX(), 12);
  rig.em.ClearTabStop();
  rig.screen.GotoXY(10, 1);
  rig.em.Tab();
  EXPECT_EQ(rig.screen.WhereX(), 17);
  // Clearing all stops clears every stop of the VT100: Tab goes to the last column.
  rig.em.ClearAllTabStops();
  rig.screen.GotoXY(1, 1);
  rig.em.Tab();
  EXPECT_EQ(rig.screen.WhereX(), 132);
  // The other types clear columns 1..81; the stops from 82 on stay.
  EmulationRig vip(tt::kVip7200, 132);
  vip.em.ClearAllTabStops();
  vip.screen.GotoXY(1, 1);
  vip.em.Tab();
  EXPECT_EQ(vip.screen.WhereX(), 89);
  rig.em.ResetEmulation();
  rig.screen.GotoXY(1, 1);
  rig.em.Tab();
  EXPECT_EQ(rig.screen.WhereX(), 9);
}

// In FORM state Tab and BackTab use the unprotected fields as their stops instead of the tab
// table.
TEST(SharedOperationsTest, FormTabsOfTheVip7800MoveBetweenFields) {
  EmulationRig rig(tt::kVip7800);
  rig.em.state.blockState = block_states::kForm;
  rig.screen.WriteFieldRun(kFieldUnprotected, 10, 1, 5);
  rig.screen.WriteFieldRun(kFieldUnprotected, 30, 2, 5);
  struct Step {
    bool back;
    CellPosition from, to;
  };
  // Tab from the start of a field goes to the next one and wraps from the last to the first.
  // BackTab from inside a field goes to its own start, so (32,2) gives (30,2); from a start it
  // goes to the previous field, and from the first to the last.
  const Step steps[] = {
      {false, {1, 1}, {10, 1}},   {false, {10, 1}, {30, 2}}, {false, {30, 2}, {10, 1}},
      {false, {9, 1}, {10, 1}},   {true, {32, 2}, {30, 2}},  {true, {30, 2}, {10, 1}},
      {true, {10, 1}, {30, 2}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.from.column) + "," + std::to_string(s.from.line));
    rig.screen.GotoXY(s.from.column, s.from.line);
    if (s.back) {
      rig.em.BackTab();
    } else {
      rig.em.Tab();
    }
    EXPECT_EQ(rig.Cursor(), s.to);
  }
  // Home in FORM state tabs to the first field when (1,1) is protected.
  rig.screen.GotoXY(40, 10);
  rig.em.Home();
  EXPECT_EQ(rig.Cursor(), (CellPosition{10, 1}));
}

TEST(SharedOperationsTest, FormTabWithoutFieldsStays) {
  EmulationRig rig(tt::kVip7800);
  // With no unprotected cell the search for a field has no target. It must come to an end and
  // leave the cursor alone in both directions.
  rig.em.state.blockState = block_states::kForm;
  rig.screen.GotoXY(5, 5);
  rig.em.Tab();
  EXPECT_EQ(rig.Cursor(), (CellPosition{5, 5}));
  rig.em.BackTab();
  EXPECT_EQ(rig.Cursor(), (CellPosition{5, 5}));
}

TEST(SharedOperationsTest, SaveAndRestoreCursorWithRendition) {
  EmulationRig rig;
  rig.screen.GotoXY(7, 8);
  rig.em.state.rendition.Set(Rendition::kBold);
  rig.em.state.rendition.Set(Rendition::kGraphics);
  rig.em.SaveCursor();
  rig.screen.GotoXY(1, 1);
  rig.em.state.rendition = Rendition{};
  rig.em.RestoreCursor();
  EXPECT_EQ(rig.Cursor(), (CellPosition{7, 8}));
  EXPECT_TRUE(rig.em.state.rendition.Has(Rendition::kBold));
  EXPECT_TRUE(rig.em.state.rendition.Has(Rendition::kGraphics));
}

// ---------------------------------------------------------------- resets and answerback

TEST(EmulationTest, ResetEmulationBringsTheStartValues) {
  EmulationRig rig(tt::kVt100Colour);
  EmulationState& st = rig.em.state;
  rig.Send("\x1b)0\x0e");  // the special graphics in G1, shifted in
  st.rendition.Set(Rendition::kReverse);
  st.blockState = block_states::kForm;
  st.keyboardLocked = true;
  rig.receive.families().Vip().fieldCursor = {5, 5};
  rig.screen.SetCurrentColour(0x0203);
  rig.em.ClearAllTabStops();
  rig.em.ResetEmulation();
  EXPECT_EQ(st.rendition, Rendition{});
  EXPECT_EQ(rig.receive.vt100().Modes().sets, Vt100Modes::CharacterSets{});
  EXPECT_FALSE(st.keyboardLocked);
  EXPECT_EQ(st.blockState, block_states::kChar);
  EXPECT_EQ(rig.receive.families().Vip().fieldCursor, (CellPosition{1, 1}));
  EXPECT_EQ(rig.screen.CurrentColour(), 0);
  EXPECT_TRUE(st.tabStops[1]);
  EXPECT_TRUE(st.tabStops[249]);
  EXPECT_FALSE(st.tabStops[2]);
}

TEST(EmulationTest, ClearAndHomeClearsAndEndsTheLineInput) {
  EmulationRig rig;
  NumberLines(rig);
  rig.screen.GotoXY(9, 9);
  rig.em.state.insertMode = true;
  rig.em.state.rendition.Set(Rendition::kBold);
  // Besides clearing the screen, the operation drops insert mode, the rendition and a pending line
  // input, so all three are set first.
  rig.lineInput.active = true;
  rig.em.ClearAndHome();
  EXPECT_EQ(rig.Text(1), "");
  EXPECT_EQ(rig.Text(24), "");
  EXPECT_EQ(rig.Cursor(), (CellPosition{1, 1}));
  EXPECT_FALSE(rig.em.state.insertMode);
  EXPECT_FALSE(rig.em.state.rendition.Has(Rendition::kBold));
  EXPECT_FALSE(rig.lineInput.active);
}

TEST(EmulationTest, AnswerbackByType) {
  // TTY and Videotex have no answerback, and for them nothing may be sent at all.
  const std::pair<int, std::string_view> cases[] = {
      {tt::kVip7200, "\x03"},          {tt::kVt52, "\x1b/Z"},      {tt::kVt100, "\x1b/K"},
      {tt::kVt100Colour, "\x1b/K"},    {tt::kVip7800, "\x1b[y7800    C"}, {tt::kTty, ""},
      {tt::kVideotex, ""},
  };
  for (const auto& [type, answer] : cases) {
    SCOPED_TRACE(type);
    EmulationRig rig(type);
    rig.em.SendAnswerback();
    EXPECT_EQ(rig.line.sent, answer);
  }
  EmulationRig rig(tt::kVip7800);
  // With local echo on, the third of the four blanks after 7800 becomes a D; the rest of the
  // answer is unchanged.
  rig.em.state.localEcho = true;
  rig.em.SendAnswerback();
  EXPECT_EQ(rig.line.sent, "\x1b[y7800  D C");
}

// ---------------------------------------------------------------- terminal type

TEST(TerminalTypeTest, SelectingTypes) {
  struct Case {
    int requested;
    int type;
    bool vt220;
    std::string_view title;
  };
  const Case cases[] = {
      {tt::kRequestVt220Limited, tt::kVt100, true, "Vt220:"},
      {tt::kVt100, tt::kVt100, false, "Vt100:"},
      {tt::kVt100Colour, tt::kVt100Colour, false, "Vt100 with colors:"},
      {tt::kVt52, tt::kVt52, false, "Vt52:"},
      {tt::kTty, tt::kTty, false, "TTY:"},
      {tt::k5250, tt::k5250, false, "5250-Quelon:"},
      {tt::kVip7800, tt::kVip7800, false, "Vip7800:"},
      {tt::kDku7001, tt::kDku7001, false, "Dku7001:"},
      {tt::kNone, tt::kVip7200, false, "Vip7200:"},
      {tt::kNoTerminal, tt::kVip7200, false, "Vip7200:"},
      {tt::kXterm, tt::kXterm, false, "xterm:"},
      {14, tt::kVip7200, false, "Vip7200:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    EmulationRig rig;
    rig.em.SelectTerminalType(c.requested);
    EXPECT_EQ(rig.em.TerminalType(), c.type);
    EXPECT_EQ(rig.em.Vt220Limited(), c.vt220);
    EXPECT_EQ(rig.em.Profile().titleLabel, c.title);
    EXPECT_EQ(rig.links.painterType, c.type);
    EXPECT_TRUE(rig.links.Saw("StoreType " + std::to_string(c.type) + (c.vt220 ? " vt220" : "")));
    EXPECT_TRUE(rig.links.Saw("RefreshMenuChecks"));
    EXPECT_TRUE(rig.links.Saw("MarkStatusLine"));
    EXPECT_EQ(rig.screen.ColourMode(), c.type == tt::kVt100Colour || c.type == tt::k5250);
  }
}

TEST(TerminalTypeTest, VideotexChangesTheScreenSizeBothWays) {
  EmulationRig rig;
  rig.screen.GotoXY(5, 5);
  rig.screen.WriteString("text");
  EXPECT_EQ(rig.em.SelectTerminalType(tt::kVideotex), (ScreenSize{24, 40}));
  EXPECT_EQ(rig.screen.TerminalColumns(), 40);
  EXPECT_EQ(rig.screen.TerminalLines(), 24);
  EXPECT_TRUE(rig.screen.ColourMode());
  EXPECT_EQ(rig.Text(5), "");
  // Leaving Videotex has to undo both the width and the colour mode.
  EXPECT_EQ(rig.em.SelectTerminalType(tt::kVt100), (ScreenSize{24, 80}));
  EXPECT_EQ(rig.screen.TerminalColumns(), 80);
  EXPECT_FALSE(rig.screen.ColourMode());
}

TEST(TerminalTypeTest, DkuTypesTurnTheDc1TerminatorIntoEtx) {
  EmulationRig rig;
  EXPECT_EQ(rig.receive.families().Dku().messageTerminator, "\x11");
  rig.em.SelectTerminalType(tt::kDku7102);
  EXPECT_EQ(rig.receive.families().Dku().messageTerminator, "\x03");
}

TEST(TerminalTypeTest, TheVt100RegionIsClearedOnlyWhenComingFromOutsideTheVtFamily) {
  EmulationRig rig(tt::kVt52);
  SetVt100Region(rig, tt::kVt52, 3, 9);
  rig.em.SelectTerminalType(tt::kVt100);
  EXPECT_EQ(rig.receive.vt100().Modes().region, (ScrollRegion{3, 9}));
  rig.em.SelectTerminalType(tt::kTty);
  rig.em.SelectTerminalType(tt::kVt100Colour);
  EXPECT_EQ(rig.receive.vt100().Modes().region, ScrollRegion{});
}

// Each type's names, from its family's profile row: the settings dialog's entry, the title,
// the Telnet name, SENDID, the TERM of a program on the pseudo-terminal line and the SET
// keywords.
TEST(TerminalTypeTest, NamesAndKeywords) {
  struct Case {
    int type;
    bool vt220;
    int entry;
    std::string_view display, title, telnet, sendId, term;
  };
  const Case cases[] = {
      {tt::kVip7200, false, 1, "Bull Vip7200", "Vip7200:", "VIP7200", "7200", "dumb"},
      {tt::kVip7800, false, 2, "Bull Vip7800", "Vip7800:", "VIP7800", "7800", "dumb"},
      {tt::kDku7001, false, 3, "Bull Dku7001", "Dku7001:", "DKU7001", "7001", "dumb"},
      {tt::kDku7102, false, 4, "Bull Dku7102", "Dku7102:", "DKU7102", "7102", "dumb"},
      {tt::kVt52, false, 5, "Digital Vt52", "Vt52:", "VT52", "VT52", "vt52"},
      {tt::kVt100, false, 6, "Digital Vt100/101", "Vt100:", "VT100", "VT100", "vt100"},
      {tt::kTty, false, 8, "TTY", "TTY:", "DUMB", "TTY", "dumb"},
      {tt::kVideotex, false, 9, "Videotex", "Videotex:", "VIDEOTEX", "VTEX", "dumb"},
      {tt::k5250, false, 10, "IBM Quelon-5250", "5250-Quelon:", "5250", "5250", "dumb"},
      {tt::kVt100Colour, false, 11, "Digital Vt100 with colors", "Vt100 with colors:", "VT100",
       "VT100COLOR", "vt100"},
      {tt::kVt100, true, 12, "Digital Vt220(limited)", "Vt220:", "VT100", "VT100", "vt100"},
      {tt::kXterm, false, 13, "xterm", "xterm:", "xterm-256color", "XTERM", "xterm-256color"},
      {tt::kNone, false, 0, "", "", "UNKNOWN", "????", "dumb"},
      {tt::kNoTerminal, false, 0, "", "", "UNKNOWN", "????", "dumb"},
  };
  const EmulationRig rig;
  const FamilyRegistry& families = rig.em.Families();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const TerminalProfile& profile = families.Profile(c.type, c.vt220);
    EXPECT_EQ(profile.type, c.type);
    EXPECT_EQ(profile.displayEntry, c.entry);
    EXPECT_EQ(profile.displayName, c.display);
    EXPECT_EQ(profile.titleLabel, c.title);
    EXPECT_EQ(profile.telnetName, c.telnet);
    EXPECT_EQ(profile.sendId, c.sendId);
    EXPECT_EQ(profile.termName, c.term);
    if (c.entry != 0) {
      EXPECT_EQ(families.ProfileForEntry(c.entry), &profile);
    }
  }
  EXPECT_EQ(families.ProfileForEntry(7), nullptr);
  EXPECT_EQ(families.ProfileForEntry(14), nullptr);
  const std::pair<std::string_view, int> keywords[] = {
      {"VIP7200", 1}, {"7800", 2}, {"7001", 4}, {"DKU7102", 4}, {"VT52", 5}, {"VT100", 6},
      {"TTY", 7},     {"VTEX", 8}, {"VIDEOTEX", 8}, {"5250", 10}, {"VT100C", 11},
      {"VT100COLOR", 11}};
  for (const auto& [word, type] : keywords) {
    const TerminalProfile* profile = families.ProfileForKeyword(word);
    ASSERT_NE(profile, nullptr) << word;
    EXPECT_EQ(profile->type, type) << word;
    EXPECT_FALSE(profile->vt220Limited) << word;
  }
  EXPECT_EQ(families.ProfileForKeyword("VT220"), nullptr);
  EXPECT_EQ(families.ProfileForKeyword(""), nullptr);
}

// ---------------------------------------------------------------- status write

TEST(EmulationTest, StatusWriteModePutsTextIntoTheStatusLine) {
  EmulationRig rig(tt::kVt100);
  rig.em.state.statusWriteMode = true;
  // Text already collected; the bytes fed next are appended to it and do not replace it.
  rig.em.state.statusWriteText = " ";
  rig.screen.GotoXY(5, 5);
  rig.Feed("OK");
  EXPECT_EQ(rig.Text(rig.screen.StatusLine()), "OK");
  EXPECT_EQ(rig.em.state.statusWriteText, " OK");
  EXPECT_EQ(rig.Text(5), "");
  EXPECT_EQ(rig.Cursor(), (CellPosition{5, 5}));
}

TEST(EmulationTest, StatusWriteNeverWrapsIntoTheTerminalLines) {
  EmulationRig rig(tt::kTty);
  rig.links.statusDirection = 1;
  rig.em.state.statusWriteMode = true;
  // Starts with nothing collected, so A is the very first byte to be placed.
  rig.em.state.statusWriteText = "";
  // An x at the start of each terminal line would show an overwrite by a wrapped character.
  for (int line = 1; line <= 24; ++line) {
    rig.screen.GotoXY(1, line);
    rig.screen.WriteString("x");
  }
  rig.Feed("AB");  // from the right: the first byte would fall on the last column
  EXPECT_EQ(rig.Text(1), "x");
  EXPECT_EQ(rig.screen.GetCellChar(79, rig.screen.StatusLine()), 'B');
}

// ---------------------------------------------------------------- TTY

TEST(TtyTest, Cases) {
  static const std::string scrolling = "top\r" + std::string(24, '\n') + "end";
  const EmulationCase cases[] = {
      {.name = "text and line ends", .in = "hello\r\nworld", .type = tt::kTty,
       .lines = {{1, "hello"}, {2, "world"}}, .cursor = CellPosition{6, 2}},
      {.name = "BS at column 1 goes to the end of the line above", .in = "ab\r\n\b", .type = tt::kTty,
       .cursor = CellPosition{80, 1}},
      {.name = "BS overwrites", .in = "abc\bX", .type = tt::kTty, .lines = {{1, "abX"}}},
      {.name = "ESC is shown as a character", .in = "a\x1b[1m", .type = tt::kTty,
       .lines = {{1, "a\x1b[1m"}}},
      {.name = "DEL is dropped", .in = "a\x7f" "b", .type = tt::kTty, .lines = {{1, "ab"}}},
      {.name = "a full line wraps", .in = std::string_view("0123456789012345678901234567890123456789"
                                                          "01234567890123456789012345678901234567890X"),
       .type = tt::kTty, .lines = {{2, "0X"}}, .cursor = CellPosition{3, 2}},
      {.name = "LF on the last line scrolls", .in = scrolling, .type = tt::kTty,
       .lines = {{1, ""}, {24, "end"}}},
      {.name = "no answer", .in = "\x05\x1bZ", .type = tt::kTty, .sent = ""},
  };
  test::RunCases(cases);
}

TEST(TtyTest, BelBeeps) {
  EmulationRig rig(tt::kTty);
  // Counts from the value before the feed, so just the beep caused by BEL matters.
  const int before = rig.fake.windows.beeps;
  rig.Feed("\a");
  EXPECT_EQ(rig.fake.windows.beeps, before + 1);
}

}  // namespace
}  // namespace zel
