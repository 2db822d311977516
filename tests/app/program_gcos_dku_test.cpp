// The DKU dialogue of the GCOS demo host (the host's own dialogue objects of tools/gcoshost)
// with the whole program over the fake platform: the host's bytes arrive on the network line,
// keys are typed as window messages through the keyboard path, and what the program sends
// goes back to the host. The real-window walk of tests/e2e/gcos runs the same dialogue on a
// display; this one needs none.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "support/demo_host_session.h"

namespace zel {
namespace {

namespace tt = terminal_types;
using test::CharMessage;
using test::KeyDownMessage;

constexpr std::uint32_t kVkReturn = 0x0D;
constexpr std::uint32_t kVkF3 = 0x72;

// The DKU7102's dialogue; its page sits in a box whose sides stand at columns 2 and 79.
class DkuHostSession : public test::DemoHostSession {
 public:
  explicit DkuHostSession(int type) : DemoHostSession(gcoshost::TerminalFamily::Dku7102, type) {}
  void Return() { Press({KeyDownMessage(kVkReturn), CharMessage(13)}); }
  void F3() { Press({KeyDownMessage(kVkF3)}); }
  std::string InBox(int line, int first) const { return Text(line, first, 78); }
};

TEST(ProgramGcosDkuTest, TheHostChoosesTheTypeAndTheTitleSaysSo) {
  DkuHostSession session(tt::kDku7001);
  ASSERT_TRUE(session.opened);
  EXPECT_EQ(session.program.receive.emulation().TerminalType(), tt::kDku7102);
  EXPECT_EQ(session.Title().rfind("Zel for Win32 Dku7102:", 0), 0u) << session.Title();
  // The answers reached the host: it shows the screen size and the attributes it read.
  EXPECT_EQ(session.Text(6, 21, 61), "Terminal: DKU7102, 80 columns, 24 lines");
  EXPECT_EQ(session.Text(7, 21, 61), "Attributes: <ESC>[25c");
  EXPECT_EQ(session.Text(10), "         User name:");
  // And back: CSI ? = l chooses the DKU7001.
  session.HostSends("\x1b[?=l");
  EXPECT_EQ(session.program.receive.emulation().TerminalType(), tt::kDku7001);
  EXPECT_EQ(session.Title().rfind("Zel for Win32 Dku7001:", 0), 0u) << session.Title();
}

TEST(ProgramGcosDkuTest, SignOnTheDkuPageTheIdentificationAndSignOffByKeys) {
  DkuHostSession session(tt::kDku7102);
  ASSERT_TRUE(session.opened);
  session.Type("guest");
  session.Return();
  EXPECT_EQ(session.Text(10), "         User name: guest");
  session.Type("demo");
  session.Return();
  EXPECT_EQ(session.Text(1), " ZEL GCOS DEMO HOST            MAIN MENU                   User: GUEST");

  session.Type("1");
  session.Return();
  EXPECT_EQ(session.Text(1, 32), "DKU7102 PAGE          80 columns, 24 lines");
  EXPECT_EQ(session.InBox(4, 4), "This line stands at line 4, column 4 (CSI 4;4 f).");
  EXPECT_EQ(session.InBox(5, 4), "This line was put at line 5, column 4 with ESC f.");
  EXPECT_EQ(session.InBox(12, 4), "Code            Item                          Price");
  EXPECT_EQ(session.InBox(16, 6), "A");
  EXPECT_EQ(session.InBox(17, 6), "B");
  EXPECT_EQ(session.InBox(18, 6), "C");
  EXPECT_EQ(session.InBox(19, 4), "Delete characters (CSI 4 P): this line reads correctly");
  EXPECT_EQ(session.InBox(20, 4), "Erase to end of line (CSI K): nothing follows this colon:");
  // The box and the grid are line graphics.
  for (const auto& [column, line] : {std::pair{2, 3}, {79, 21}, {60, 6}, {62, 8}, {64, 10}}) {
    EXPECT_EQ(session.Attr(column, line) & kAttrLineGraphics, kAttrLineGraphics)
        << column << "," << line;
  }
  EXPECT_EQ(session.Attr(4, 4) & kAttrLineGraphics, 0);

  session.Return();
  session.Type("2");
  session.Return();
  EXPECT_EQ(session.Text(1, 32), "TERMINAL IDENTIFICATION");
  EXPECT_EQ(session.Text(6, 28), "<ESC>[25c");
  EXPECT_EQ(session.Text(8, 28), "<ESC>P<0q25:1:80:24:1<ESC>\\");
  EXPECT_EQ(session.Text(10, 28) + session.Text(11, 28),
            "<ESC>P<q25:1;3:4:5:6:7;1:2:20;4:=:18:<0:?=;0;0:K:5:H:L:6:Z:3:R:>:U;25:1:5:80:24:1;<ESC>\\");
  EXPECT_EQ(session.Text(12, 28), "<ETX>");

  session.F3();
  EXPECT_EQ(session.Text(1, 32, 40), "MAIN MENU");
  session.F3();
  EXPECT_TRUE(session.closed);
  EXPECT_EQ(session.Text(2), " Signed off. Goodbye.");
}

}  // namespace
}  // namespace zel
