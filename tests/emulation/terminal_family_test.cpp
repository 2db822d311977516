#include "emulation/terminal_family.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulation/keyboard_mapping.h"
#include "support/emulation_fixture.h"

namespace zel {
namespace {

namespace tt = terminal_types;
using test::EmulationRig;

// A parser that records what reaches it; ParseMany takes runs of letters whole.
class RecordingParser final : public ByteParser {
 public:
  void ParseByte(std::uint8_t raw, std::uint8_t) override {
    bytes += static_cast<char>(raw);
    ++byteCalls;
  }
  // Returns how many bytes it took from the front. Zero is a valid answer for a byte outside a to
  // z; that byte then has to come through ParseByte, or it would be lost.
  std::size_t ParseMany(const std::uint8_t* raw, const std::uint8_t*, std::size_t count) override {
    std::size_t n = 0;
    while (n < count && raw[n] >= 'a' && raw[n] <= 'z') ++n;
    bytes.append(reinterpret_cast<const char*>(raw), n);
    if (n > 0) ++runCalls;
    return n;
  }
  std::string bytes;
  int byteCalls = 0;
  int runCalls = 0;
};

// A family for tests, registered over the Videotex type: records the emulation's calls.
class RecordingFamily final : public TerminalFamily {
 public:
  explicit RecordingFamily(Emulation& emulation) : em_(emulation) {
    emulation.RegisterFamily(*this);
  }
  std::span<const TerminalProfile> Profiles() const override { return profiles; }
  ByteParser* Parser() override { return &parser; }
  EdgeRules Rules(int) const override {
    EdgeRules rules;
    rules.cursorStops = true;
    rules.asksRolls = true;
    return rules;
  }
  void Enter(TypeChange& change) override {
    calls.push_back("Enter from " + std::to_string(change.from));
    change.size = {20, 60};
  }
  void Leave(TypeChange& change) override {
    calls.push_back("Leave to " + std::to_string(change.type));
  }
  void Reset() override { calls.push_back("Reset"); }
  bool Rolls() const override { return rolls; }
  void SendAnswerback() override { em_.Host().WriteString("me"); }
  bool Tab() override {
    calls.push_back("Tab");
    return true;
  }
  const KeyTable& Keys(int, bool) const override { return keys; }
  void KeyHook(KeyFunction function, KeySender& sender) override {
    calls.push_back("Hook " + std::to_string(static_cast<int>(function)));
    sender.Send("hooked", KeyWay::Quiet);
  }

  static constexpr TerminalProfile profiles[] = {
      {.type = tt::kVideotex, .titleLabel = "Recording:", .display = {.blinkAttr = kAttrHigh}}};
  RecordingParser parser;
  bool rolls = true;
  KeyTable keys = key_tables::CommonKeys();
  std::vector<std::string> calls;

 private:
  Emulation& em_;
};

// "abc" can go as a run, 0x01 has to go as a single byte, and the order must survive the change
// between the two ways. With runs not offered, "xy" must still arrive.
TEST(TerminalFamilyTest, TheReceivePathDispatchesToTheFamilyOfTheTypeInForce) {
  EmulationRig rig(tt::kVt100);
  RecordingFamily family(rig.em);
  rig.em.SetTerminalType(tt::kVideotex, false);
  rig.receive.inqThreshold = 1;  // drawing held: the run goes through ParseMany
  // The literal is split because a hex escape takes every hex digit that follows: "\x01de" would
  // be one character.
  rig.Send("abc\x01" "de");
  EXPECT_EQ(family.parser.bytes, "abc\x01" "de");
  EXPECT_GE(family.parser.runCalls, 1);  // runs reach ParseMany
  EXPECT_GE(family.parser.byteCalls, 1);  // what it does not take, ParseByte
  rig.line.offerRuns = false;
  rig.Send("xy");
  EXPECT_EQ(family.parser.bytes, "abc\x01" "dexy");
  // Another type's bytes do not reach it.
  rig.em.SetTerminalType(tt::kVt100, false);
  rig.Feed("zz");
  EXPECT_EQ(family.parser.bytes, "abc\x01" "dexy");
  EXPECT_EQ(rig.Text(1), "zz");
}

TEST(TerminalFamilyTest, ATypeWithoutAFamilyDropsItsBytes) {
  for (const int type : {tt::kNone, tt::kNoTerminal, tt::kDku7102}) {
    EmulationRig rig(type);
    rig.Feed("text\r\n\x1b[2J");
    EXPECT_EQ(rig.Text(1), "") << "type " << type;
    EXPECT_EQ(rig.line.sent, "") << "type " << type;
  }
}

// The numbers in the call list are type values: 6 is the VT100 the rig starts with, 8 Videotex and
// 7 the TTY. Selecting the type already in force enters the family again without leaving it.
TEST(TerminalFamilyTest, SelectingATypeLeavesTheOldFamilyAndEntersTheNewOne) {
  EmulationRig rig(tt::kVt100);
  RecordingFamily family(rig.em);
  const ScreenSize size = rig.em.SelectTerminalType(tt::kVideotex);
  EXPECT_EQ(size, (ScreenSize{20, 60}));  // the entered family's size
  EXPECT_EQ(rig.screen.TerminalColumns(), 60);
  EXPECT_EQ(family.calls, (std::vector<std::string>{"Enter from 6"}));
  rig.em.SelectTerminalType(tt::kVideotex);  // again: entered, not left
  rig.em.SelectTerminalType(tt::kTty);
  EXPECT_EQ(family.calls,
            (std::vector<std::string>{"Enter from 6", "Enter from 8", "Leave to 7"}));
  EXPECT_EQ(rig.em.TerminalType(), tt::kTty);
}

TEST(TerminalFamilyTest, ARequestNoFamilyServesGivesTheVip7200) {
  for (const int request : {tt::kNone, tt::kNoTerminal, 14, -1}) {
    EmulationRig rig(tt::kVt100);
    rig.em.SelectTerminalType(request);
    EXPECT_EQ(rig.em.TerminalType(), tt::kVip7200) << "request " << request;
  }
  EmulationRig rig(tt::kVt100);
  rig.em.SelectTerminalType(tt::kRequestVt220Limited);
  EXPECT_EQ(rig.em.TerminalType(), tt::kVt100);
  EXPECT_TRUE(rig.em.Vt220Limited());
}

TEST(TerminalFamilyTest, TheSharedOperationsFollowTheFamilysRulesAndHooks) {
  EmulationRig rig(tt::kVt100);
  RecordingFamily family(rig.em);
  rig.em.SetTerminalType(tt::kVideotex, false);
  family.calls.clear();
  // Its edge rules: the cursor stops at the left edge instead of wrapping.
  rig.screen.GotoXY(1, 5);
  rig.em.CursorLeft();
  EXPECT_EQ(rig.Cursor(), (CellPosition{1, 5}));
  rig.em.Tab();  // the family moved the cursor itself (here: not at all)
  EXPECT_EQ(rig.Cursor(), (CellPosition{1, 5}));
  rig.em.SendAnswerback();
  EXPECT_EQ(rig.line.sent, "me");
  // Its Rolls(): a line feed on the last line rolls the screen only while it says so.
  rig.screen.GotoXY(1, 24);
  rig.screen.WriteString("last");
  family.rolls = false;
  rig.em.LineFeed();
  EXPECT_EQ(rig.Text(24), "last");
  family.rolls = true;
  rig.em.LineFeed();
  EXPECT_EQ(rig.Text(23), "last");
  // A reset reaches every family, also those not in force.
  rig.em.SetTerminalType(tt::kVt100, false);
  rig.em.ResetEmulation();
  EXPECT_EQ(family.calls, (std::vector<std::string>{"Tab", "Reset"}));
}

class RecordingKeyOutput final : public KeyOutput {
 public:
  void WriteChar(std::uint8_t byte) override { sent.push_back(static_cast<char>(byte)); }
  std::string sent;
};

// A table entry can send a string, call the family's hook, press another key, or give way to a
// user's text. Home and Insert both send "home", Up sends "hooked" through the hook, and the
// function key adds "pf2".
TEST(TerminalFamilyTest, TheKeyboardSendsByTheFamilysTableAndCallsItsHooks) {
  EmulationRig rig(tt::kVt100);
  RecordingFamily family(rig.em);
  rig.em.SetTerminalType(tt::kVideotex, false);
  family.keys[KeyFunction::Home] = KeyEntry::Send("home");
  family.keys[KeyFunction::Up] = KeyEntry::Hook();
  family.keys[KeyFunction::Insert] = KeyEntry::Pressing(KeyFunction::Home);
  family.keys[KeyFunction::Down] = KeyEntry::Send("down").AfterText(3);
  // The table counts from 0 and PfKey from 1, so this is the string for PfKey(2).
  family.keys.pf[1] = "pf2";
  RecordingKeyOutput out;
  std::string scriptLine;
  KeyboardMapping keys(rig.em, out, scriptLine);
  keys.KeyAction(0x01);  // keys go to the line from here
  keys.Press(KeyFunction::Home);
  keys.Press(KeyFunction::Insert);
  keys.Press(KeyFunction::Up);
  keys.PfKey(2);
  keys.PfKey(3);  // empty: nothing
  EXPECT_EQ(out.sent, "homehomehookedpf2");
  EXPECT_EQ(family.calls, (std::vector<std::string>{"Hook 2"}));
  // With this text set, Down puts it on the script line and its own string "down" is not sent, so
  // the output stays as it was.
  keys.texts.SetText(KeyGroup::Special, special_keys::kHome, "the home text");
  keys.Press(KeyFunction::Down);
  EXPECT_EQ(scriptLine, "the home text");
  EXPECT_EQ(out.sent, "homehomehookedpf2");
}

}  // namespace
}  // namespace zel
