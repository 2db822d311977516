// The Videotex and 5250 dialogues of the demo host (tools/gcoshost) with the whole program
// over the fake platform: the mosaic art page in every colour, the text colours page; the 5250
// sign-on with its indicators, a refused and an accepted sign-on, the menu, the job log
// printed and not shown.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "pages.h"
#include "support/demo_host_session.h"
#include "support/emulation_fixture.h"

namespace zel {
namespace {

namespace tt = terminal_types;
using test::CharMessage;
using test::KeyDownMessage;
using C = ColourSlots;

constexpr std::uint32_t kVkF3 = 0x72;
constexpr std::uint32_t kVkF5 = 0x74;
constexpr std::uint32_t kVkInsert = 0x2D;
constexpr std::uint32_t kVkTab = 0x09;

class VideotexHostSession : public test::DemoHostSession {
 public:
  VideotexHostSession()
      : DemoHostSession(gcoshost::TerminalFamily::Videotex, tt::kVideotex, {24, 40}) {}
  Rgb Foreground(int column, int line) const {
    return program.colours.ColourOf(program.screen.GetCellColour(column, line) >> 8);
  }
};

TEST(ProgramDemoPagesTest, TheVideotexPageIsMosaicArtInEveryColour) {
  VideotexHostSession session;
  ASSERT_TRUE(session.opened);
  EXPECT_EQ(session.Text(1, 1, 40), "   Zel Videotex: mosaic art");
  EXPECT_EQ(session.Title().rfind("Zel for Win32 Videotex:", 0), 0u) << session.Title();
  std::set<Rgb> mosaicColours;
  int mosaicCells = 0;
  for (int line = 2; line <= 23; ++line) {
    for (int column = 1; column <= 40; ++column) {
      if ((session.Attr(column, line) & kAttrLineGraphics) == 0) continue;
      ++mosaicCells;
      if (session.program.screen.GetCellChar(column, line) != ' ') {
        mosaicColours.insert(session.Foreground(column, line));
      }
    }
  }
  EXPECT_GT(mosaicCells, 600);
  const std::set<Rgb> all = {MakeRgb(255, 0, 0),   MakeRgb(0, 255, 0),   MakeRgb(255, 255, 0),
                             MakeRgb(0, 0, 255),   MakeRgb(0, 0, 128),   MakeRgb(255, 0, 255),
                             MakeRgb(255, 255, 255)};
  EXPECT_EQ(mosaicColours, all);
  // The colour bar: four full blocks of each colour after its attribute.
  EXPECT_EQ(session.program.screen.GetCellChar(2, 23), 0x7F);
  EXPECT_EQ(session.Foreground(2, 23), MakeRgb(255, 0, 0));
  EXPECT_EQ(session.Foreground(32, 23), MakeRgb(255, 255, 255));
  // Nothing scrolled: the prompt stands on the last row, the caret on again after it.
  EXPECT_EQ(session.Text(24, 1, 40), "  1 Art  2 Colours   Choice:");
  EXPECT_FALSE(session.program.receive.emulation().caretOff);

  session.Type("2");
  EXPECT_EQ(session.Text(1, 1, 40), "   Colours, letters and blinking");
  EXPECT_EQ(session.Text(3, 1, 40), " Red Green Yellow Blue");
  EXPECT_EQ(session.Foreground(2, 3), MakeRgb(255, 0, 0));
  EXPECT_EQ(session.Foreground(21, 3), MakeRgb(0, 0, 255));
  EXPECT_EQ(session.Attr(12, 6) & kAttrDim, kAttrDim);  // the blinking word
  EXPECT_EQ(session.Attr(13, 8) & kAttrInvisible, kAttrInvisible);  // the concealed one
  EXPECT_EQ(session.Text(10, 1, 40), " Malm\xF6 Z\xFCrich \xC5rhus");
  EXPECT_EQ(session.Text(11, 1, 40), " Caf\xE9 K\xE4rnten \xC9ire");
  EXPECT_EQ(session.Text(13, 1, 40), " Ruler +---------+---------+");
  EXPECT_EQ(session.Attr(3, 17) & kAttrReverse, kAttrReverse);  // the new background
  session.Type("1");
  EXPECT_EQ(session.Text(1, 1, 40), "   Zel Videotex: mosaic art");
}

class Ibm5250HostSession : public test::DemoHostSession {
 public:
  Ibm5250HostSession() : DemoHostSession(gcoshost::TerminalFamily::Ibm5250, tt::k5250) {}
  void Key(std::uint32_t key) { Press({KeyDownMessage(key)}); }
  // Tab, as the keyboard gives it: the key and its character.
  void Tab() { Press({KeyDownMessage(kVkTab), CharMessage('\t')}); }
  // The right Ctrl key: the 5250's Enter (Transmit); the host works on it for a while.
  void Enter() {
    Message ctrl = KeyDownMessage(0x11);
    ctrl.flags = kKeyFlagExtended;
    ctrl.modifiers.ctrl = true;
    Press({ctrl});
    WaitEnds();
  }
  std::string StatusWords() const {
    std::string words;
    program.receive.emulation().Family().StatusWords(words);
    return words;
  }
  Rgb Foreground(int column, int line) const {
    return program.colours.ColourOf(program.screen.GetCellColour(column, line) >> 8);
  }
  Rgb Base(C::Base base) const { return program.colours.ColourOf(program.colours.BaseSlot(base)); }
};

TEST(ProgramDemoPagesTest, The5250SignOnWithItsIndicatorsTheMenuAndTheJobLogPrinted) {
  Ibm5250HostSession session;
  ASSERT_TRUE(session.opened);
  EXPECT_EQ(session.Text(1, 36, 50), "Sign On");
  EXPECT_EQ(session.Text(6, 17, 50), "User  . . . . . . . . . . . . . .");
  EXPECT_EQ(session.Title().rfind("Zel for Win32 5250-Quelon:", 0), 0u) << session.Title();
  // A message waits; the title is white, the labels the normal colour, the fields the second
  // rule's (on the session's light blue window: dark green, black and dark blue).
  EXPECT_EQ(session.StatusWords(), "*   ");
  EXPECT_EQ(session.Foreground(37, 1), session.Base(C::kBlack));
  EXPECT_EQ(session.Foreground(2, 2), session.Base(C::kDarkGreen));
  EXPECT_EQ(session.Foreground(53, 6), session.Base(C::kDarkBlue));
  EXPECT_EQ(session.Attr(53, 6) & kAttrUnderline, kAttrUnderline);

  // Insert mode is the host's indicator.
  session.Key(kVkInsert);
  EXPECT_EQ(session.StatusWords(), "*   Insert ");
  session.Key(kVkInsert);

  // A wrong password: refused, the message indicator on again.
  session.Type("qsecofr");
  session.Tab();
  session.Type("secret");
  EXPECT_EQ(session.Text(6, 53), "qsecofr");
  // The password is shown in the background's colour.
  EXPECT_EQ(session.Foreground(53, 7), session.Base(C::kLightBlue));
  session.Enter();
  EXPECT_EQ(session.Text(23, 2), "CPF1120 - User or password not correct.");
  EXPECT_EQ(session.StatusWords(), "*   ");

  session.Type("guest");
  session.Tab();
  session.Type("demo");
  session.Enter();
  EXPECT_EQ(session.Text(1, 31, 50), "ZEL DEMO Main Menu");
  EXPECT_EQ(session.Text(2, 60), "User:  guest");
  EXPECT_EQ(session.StatusWords(), "     ");

  // The job log goes to the printer; the screen only says so.
  session.Key(kVkF5);
  session.fake.clock.now += 60'000;  // the print job closes after its pause
  session.Cycles();
  std::string printed;
  for (const test::FakePrinter::Document& document : session.fake.printer.documents) {
    for (const test::FakePrinter::Page& page : document.pages) {
      for (const test::FakePrinter::Text& text : page.texts) printed += text.text + "\n";
    }
  }
  EXPECT_NE(printed.find("This listing went to the printer"), std::string::npos) << printed;
  EXPECT_EQ(session.Text(23, 2), "Job log printed: see your printer.");
  for (int line = 1; line <= 24; ++line) {
    EXPECT_EQ(session.Text(line).find("Job 123456"), std::string::npos) << line;
  }

  session.Type("1");
  session.Enter();
  EXPECT_EQ(session.Text(1, 31, 50), "Display attributes");
  session.Key(kVkF3);
  EXPECT_TRUE(session.closed);
  EXPECT_EQ(session.Text(2), " Signed off. Goodbye.");
}

}  // namespace
}  // namespace zel
