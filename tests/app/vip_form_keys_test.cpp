// A VIP7800 form worked from the keyboard and by a script, through the whole program over the
// fake platform: the host's form arrives on the line, key messages go into the window, the
// main cycle and the keyboard mapping type into the fields, and the transmit reaches the host.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/program_object.h"
#include "support/fake_platform.h"
#include "support/vip_forms.h"

namespace zel {
namespace {

namespace tt = terminal_types;
using test::CharMessage;
using test::KeyDownMessage;
namespace vip = test::vip;

constexpr std::uint32_t kVkInsert = 0x2D;
constexpr std::uint32_t kVkTab = 0x09;
constexpr std::uint32_t kVkLeft = 0x25;
constexpr std::uint32_t kVkDelete = 0x2E;

// A VIP7800 session on a raw TCP line; the host's form has two fields of four cells, on
// lines 3 and 5, and leaves the cursor in the first.
class VipFormRig {
 public:
  VipFormRig() {
    program.parts.InitialiseWindowModule();
    program.parts.SetSessionDefaults();
    program.receive.emulation().SetTerminalType(tt::kVip7800, false);
    program.screen.ApplyBufferSize();
    program.window.LoadShortcutTable("MYACCEL");
    program.lineSettings.currentPort = kPortNetwork;
    program.lineSettings.hostName = "10.1.2.3";
    program.lineSettings.hostPort = 7800;
    opened = program.port.OpenWithDialogs();
    program.receive.emulation().FullReset();
    HostSends(std::string(vip::kLock) + std::string(vip::kClear) + std::string(vip::kFormState) +
              vip::Text(2, 3, "first:") + vip::Text(2, 5, "second:") + vip::Field(10, 3, 4, "UD") +
              vip::Field(10, 5, 4, "UD") + vip::Text(15, 3, "|") + vip::At(10, 3) +
              std::string(vip::kUnlock));
  }

  void HostSends(const std::string& bytes) {
    test::HostDelivers(fake.lines.peer, fake.windows, bytes);
    Cycles();
  }
  // Every message is queued before the main cycle runs: keys typed faster than it takes them.
  void Type(const std::string& text) {
    for (const char c : text) fake.windows.PostMessage(CharMessage(static_cast<std::uint8_t>(c)));
  }
  void Key(std::uint32_t virtualKey) { fake.windows.PostMessage(KeyDownMessage(virtualKey)); }
  // The Tab key: its key message, then its character.
  void TabKey() {
    Key(kVkTab);
    fake.windows.PostMessage(CharMessage(0x09));
  }
  // stepMs: the time each pass takes (the 50 ms check of held-back text comes after 50 ms).
  void Cycles(int stepMs = 60) {
    for (int i = 0; i < 20; ++i) {
      fake.clock.now += stepMs;
      program.mainLoop.Cycle();
    }
  }
  std::string Line(int line) const {
    std::string text = program.screen.GetLineText(line);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  const std::string& Sent() const { return fake.lines.peer.sent; }

  test::FakePlatform fake;
  Program program{fake.platform, {}};
  bool opened = false;
};

TEST(VipFormKeysTest, KeysTypedFasterThanTheCycleStayInTheirField) {
  VipFormRig rig;
  rig.program.keys.autoTab = false;  // the end of the field stops the keys
  ASSERT_TRUE(rig.opened);
  rig.Type("ABCDE");
  rig.Cycles();
  // The fifth key meets the protected cell after the field: a beep, the cell kept.
  EXPECT_EQ(rig.Line(3), " first:  ABCD |");
  EXPECT_EQ(rig.fake.windows.beeps, 1);
  EXPECT_EQ(rig.program.screen.GetCellAttr(14, 3), 0);
  EXPECT_EQ(rig.Sent(), "");
}

TEST(VipFormKeysTest, AutoTabGoesOnToTheNextFieldAsTheKeysCome) {
  VipFormRig rig;  // AutoTab is on by default
  rig.Type("ABCDXY");
  rig.Cycles();
  EXPECT_EQ(rig.Line(3), " first:  ABCD |");
  EXPECT_EQ(rig.Line(5), " second: XY");
}

TEST(VipFormKeysTest, TransmitSendsWhatWasTypedBeforeItAndNothingTypedAfter) {
  VipFormRig rig;
  rig.Type("AB");
  rig.TabKey();
  rig.Type("XY");
  rig.Key(kVkInsert);
  rig.Type("Z");
  rig.Cycles();
  EXPECT_EQ(rig.Sent(), "AB\tXY\x04");
  EXPECT_EQ(rig.Line(5), " second: XYZ");
}

TEST(VipFormKeysTest, AScriptMovesToAFieldAndTypesIntoIt) {
  VipFormRig rig;
  for (const char* line : {"MOVETO 10 5", "SEND GHIJK", "MOVETO 10 3", "SEND AB", "SENDCOMM XMIT"}) {
    rig.program.script.QueueScriptCommand(line);
  }
  // Each line in a pass of its own, quicker than the 50 ms check of held-back text.
  rig.Cycles(1);
  EXPECT_EQ(rig.Line(3), " first:  AB   |");
  EXPECT_EQ(rig.Line(5), " second: GHIJ");
  EXPECT_EQ(rig.Sent(), "AB\tGHIJ\x04");
}

// As the keys themselves do: also on a protected cell, where a typed character would only
// beep, and while the host keeps the keyboard locked (as it does while it sends a form).
TEST(VipFormKeysTest, KeysPressedByNameEndTheirMessageWithEot) {
  for (const bool locked : {false, true}) {
    for (const auto& [name, sent] : std::vector<std::pair<std::string, std::string>>{
             {"PF3", "\x1b" "6\x04"}, {"SF1", "\x1b" "1\x04"}, {"CLR", "\x1b`\x04"}}) {
      SCOPED_TRACE(name + (locked ? ", locked" : ""));
      VipFormRig rig;
      if (locked) rig.HostSends(std::string(vip::kLock));
      rig.program.script.QueueScriptCommand("MOVETO 1 1");
      rig.program.script.QueueScriptCommand("SENDCOMM " + name);
      rig.Cycles();
      EXPECT_EQ(rig.Sent(), sent);
      EXPECT_EQ(rig.fake.windows.beeps, 0);
    }
  }
}

// In BLCK state the Transmit key (Insert) sends CR to the host, and so does XMIT by its name;
// the Return key, and CR by its name, move the cursor on the screen and send nothing.
TEST(VipFormKeysTest, KeysPressedByNameInBlockStateDoWhatTheKeysDo) {
  struct Case {
    const char* name;
    std::function<void(VipFormRig&)> press;
    std::string sent;
    int column;  // the cursor's, on line 3
  };
  const std::vector<Case> cases = {
      {"the Insert key", [](VipFormRig& rig) { rig.Key(kVkInsert); }, "\r", 10},
      {"XMIT", [](VipFormRig& rig) { rig.program.script.QueueScriptCommand("SENDCOMM XMIT"); },
       "\r", 10},
      {"the Return key", [](VipFormRig& rig) { rig.Type("\r"); }, "", 1},
      {"CR", [](VipFormRig& rig) { rig.program.script.QueueScriptCommand("SENDCOMM CR"); }, "",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VipFormRig rig;
    rig.HostSends(std::string(vip::kBlockState) + vip::At(10, 3));
    c.press(rig);
    rig.Cycles();
    EXPECT_EQ(rig.Sent(), c.sent);
    EXPECT_EQ(rig.program.screen.WhereX(), c.column);
    EXPECT_EQ(rig.program.screen.WhereY(), 3);
  }
}

TEST(VipFormKeysTest, TheDeleteKeyDeletesInTheFieldAndSendsNothing) {
  VipFormRig rig;
  rig.program.keys.autoTab = false;  // the cursor stays in the field it filled
  rig.Type("ABCD");
  rig.Key(kVkLeft);
  rig.Key(kVkLeft);
  rig.Key(kVkLeft);
  rig.Key(kVkDelete);
  rig.Cycles();
  EXPECT_EQ(rig.Line(3), " first:  ACD  |");
  EXPECT_EQ(rig.program.screen.WhereX(), 11);
  EXPECT_EQ(rig.Sent(), "");
}

// The host's text at (20, 7) that no control byte followed: still held back after one pass.
void HostLeavesTextPending(VipFormRig& rig) {
  test::HostDelivers(rig.fake.lines.peer, rig.fake.windows, vip::At(20, 7) + "host text");
  rig.program.mainLoop.Cycle();
}

TEST(VipFormKeysTest, TextTheHostLeftPendingIsWrittenBeforeAScriptMovesTheCursor) {
  VipFormRig rig;
  HostLeavesTextPending(rig);
  rig.program.script.QueueScriptCommand("MOVETO 10 5");
  rig.Cycles(1);
  rig.Cycles();
  EXPECT_EQ(rig.Line(7), std::string(19, ' ') + "host text");
  EXPECT_EQ(rig.Line(5), " second:");
  EXPECT_EQ(rig.program.screen.WhereY(), 5);
}

TEST(VipFormKeysTest, TextTheHostLeftPendingIsWrittenBeforeAKeyMovesTheCursor) {
  VipFormRig rig;
  HostLeavesTextPending(rig);
  rig.TabKey();
  rig.Cycles(1);
  rig.Cycles();
  EXPECT_EQ(rig.Line(7), std::string(19, ' ') + "host text");
  EXPECT_EQ(rig.Line(5), " second:");
  EXPECT_EQ(rig.program.screen.WhereY(), 3);
}

}  // namespace
}  // namespace zel
