// Screen text that leaves the program, through the whole program over the fake platform: a
// VIP7800 host draws a box in line graphics (the painter keeps its glyph codes, which are
// control bytes, in the cells), and each way out writes what the screen shows.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "app/program_object.h"
#include "support/fake_platform.h"
#include "support/temporary_directory.h"
#include "support/vip_forms.h"

namespace zel {
namespace {

namespace vip = test::vip;

// Line 2 holds a box's top and a text after it, line 3 its sides: ESC F draws the letters A
// (a corner), I (a line across), B (the other corner) and J (a line down) as graphics, and
// the painter stores them as the glyph codes 1, 9, 2 and 10 (TAB and LF among them).
constexpr const char* kBoxTop = "+---+ ab";
constexpr const char* kBoxSides = "|   |";

class ProgramScreenText : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(here.Made());
    program.parts.InitialiseWindowModule();
    program.parts.SetSessionDefaults();
    program.receive.emulation().SetTerminalType(terminal_types::kVip7800, false);
    program.screen.ApplyBufferSize();
    program.lineSettings.currentPort = kPortNetwork;
    program.lineSettings.hostName = "10.1.2.3";
    program.lineSettings.hostPort = 7800;
    ASSERT_TRUE(program.port.OpenWithDialogs());
    HostSends(std::string(vip::kClear) + vip::At(1, 2) + "\x1b" "FAIIIB\x1b" "G ab" +
              vip::At(1, 3) + "\x1b" "FJ   J\x1b" "G\r\n");
    ASSERT_EQ(program.screen.GetCellChar(2, 2), 9);  // the glyph code, as the painter keeps it
  }

  void HostSends(const std::string& bytes) {
    test::HostDelivers(fake.lines.peer, fake.windows, bytes);
    Cycles();
  }
  void Cycles() {
    for (int i = 0; i < 20; ++i) {
      fake.clock.now += 60;
      program.mainLoop.Cycle();
    }
  }
  static std::string Trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }

  test::TemporaryDirectory here{test::TemporaryDirectory::Enter::Yes};
  test::FakePlatform fake;
  Program program{fake.platform, {}};
};

TEST_F(ProgramScreenText, PutLineWritesTheBoxAsTheScreenShowsIt) {
  for (const char* line : {"OPENFILE OUTPUT box.txt", "PUTLINE2 TRUNC", "PUTLINE3 TRUNC", "CLOSEFILE"}) {
    program.script.QueueScriptCommand(line);
  }
  Cycles();
  std::ifstream in("box.txt", std::ios::binary);
  const std::string written(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(written, std::string(kBoxTop) + "\r\n" + kBoxSides + "\r\n");
}

TEST_F(ProgramScreenText, TheLineValuesReadAsTheScreenShows) {
  EXPECT_EQ(Trimmed(program.conditions.BuiltInValue("LINE2").value_or("")), kBoxTop);
  program.screen.GotoXY(1, 3);
  EXPECT_EQ(Trimmed(program.conditions.BuiltInValue("LINEY").value_or("")), kBoxSides);
}

TEST_F(ProgramScreenText, ACopyToTheClipboardHoldsTheBox) {
  program.selection.SetSelection(1, 8, 2, 3);
  program.selection.CopySelection(false, true);
  EXPECT_EQ(fake.clipboard.text, std::string(kBoxTop) + "\r\n" + kBoxSides);
}

// ESC s writes the run's text again with its new attribute: the glyphs stay what they were
// (they became crosses).
TEST_F(ProgramScreenText, ABoxTheHostGivesAnotherAttributeKeepsItsLines) {
  HostSends(vip::At(1, 2) + vip::Attribute('I'));
  EXPECT_EQ(Trimmed(program.screen.ShownLineText(2)), kBoxTop);
  EXPECT_NE(program.screen.GetCellAttr(2, 2) & kAttrReverse, 0);
}

TEST_F(ProgramScreenText, APrintedScreenShowsTheBox) {
  program.selection.SetSelection(1, 8, 2, 3);
  program.printing.PrintScreen();
  const std::vector<const test::FakePrinter::Document*> printed = fake.printer.Printed();
  ASSERT_EQ(printed.size(), 1u);
  const std::vector<std::string> lines = fake.printer.PageLines(*printed[0], 0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(Trimmed(lines[0]), kBoxTop);
  EXPECT_EQ(Trimmed(lines[1]), kBoxSides);
}

}  // namespace
}  // namespace zel
