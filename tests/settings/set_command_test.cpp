#include "settings/set_command.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "emulation/emulation.h"

namespace zel {
namespace {

// The settings a command starts from: COM1, 9600 bits/s, 8 data bits, no parity, 24 x 80.
SettingsRecord Before() {
  SettingsRecord r;
  r.currentPort = 1;
  r.lineSpeed = 7;
  r.terminalLines = 24;
  r.terminalColumns = 80;
  r.fontPoints = 10;
  r.keyClick = false;
  r.buttonClick = false;
  return r;
}

struct SetCase {
  const char* name;
  const char* text;
  SetOptions options;
  std::function<void(SettingsRecord&)> expect;  // the pending values, from Before()
  std::vector<SetAction> actions = {};
};

SetOutcome Read(const std::string& text, SetOptions options = {}, bool fromHost = false) {
  SetOnlySwitches switches;
  return ReadSetCommand(text, options, Before(), switches, fromHost);
}

void Check(const SetCase& c) {
  SCOPED_TRACE(c.name);
  SettingsRecord expected = Before();
  c.expect(expected);
  const SetOutcome outcome = Read(c.text, c.options);
  EXPECT_TRUE(outcome.pending == expected) << c.text;
  EXPECT_EQ(outcome.actions, c.actions) << c.text;
}

// Every word of the vocabulary, in its order, and what it leaves pending.
TEST(SetCommandTest, TheVocabularyInItsOrder) {
  using R = SettingsRecord;
  const SetCase kCases[] = {
      {"SYSTEMFONT", "SYSTEMFONT", {}, [](R& r) { r.fontChoice = 1; }},
      {"ANSIFONT", "ANSIFONT", {}, [](R& r) { r.fontChoice = 2; }},
      {"RL", "LR RL", {}, [](R& r) { r.statusDirection = 0; }},
      {"LEFTRIGHT", "LEFTRIGHT", {}, [](R& r) { r.statusDirection = -1; }},
      {"LR", "LR", {}, [](R& r) { r.statusDirection = -1; }},
      {"9", "9", {}, [](R& r) { r.fontPoints = 9; }},
      {"15", "15", {}, [](R& r) { r.fontPoints = 15; }},
      {"24", "24", {}, [](R& r) { r.fontPoints = 24; }},
      {"FS n", "FS 18", {}, [](R& r) { r.fontPoints = 18; }},
      {"POINTS +n counts from the pending size", "12 POINTS +3", {},
       [](R& r) { r.fontPoints = 15; }},
      {"SMALL", "SMALL", {}, [](R& r) { r.fontPoints = 6; }},
      {"TWOCOLOR", "TWOCOLOR", {}, [](R& r) { r.twoColour = true; }},
      {"TM", "TM 3", {}, [](R& r) { r.margins.top = 3; }},
      {"BOTTOMMARGIN", "BOTTOMMARGIN 4", {}, [](R& r) { r.margins.bottom = 4; }},
      {"LM", "LM 5", {}, [](R& r) { r.margins.left = 5; }},
      {"RIGHTMARGIN -n counts from the setting", "RIGHTMARGIN -4", {},
       [](R& r) { r.margins.right = 6; }},
      {"LINES +2", "LINES +2", {}, [](R& r) { r.terminalLines = 26; }},
      {"LI -2", "LI -2", {}, [](R& r) { r.terminalLines = 22; }},
      {"LINES +n counts from before the command", "LINES 30 LINES +1", {},
       [](R& r) { r.terminalLines = 25; }},
      {"COLUMNS 132", "COLUMNS 132", {}, [](R& r) { r.terminalColumns = 132; }},
      {"VIP7200", "7200", {}, [](R& r) { r.terminalType = 1; }},
      {"VIP7800", "VIP7800", {}, [](R& r) { r.terminalType = 2; }},
      {"DKU7001 selects the type 4", "DKU7001", {}, [](R& r) { r.terminalType = 4; }},
      {"7102", "7102", {}, [](R& r) { r.terminalType = 4; }},
      {"VT52", "VT52", {}, [](R& r) { r.terminalType = 5; }},
      {"VT100", "VT52 VT100", {}, [](R& r) { r.terminalType = 6; }},
      {"VT100COLOR", "VT100COLOR", {}, [](R& r) { r.terminalType = 11; }},
      {"5250", "5250", {}, [](R& r) { r.terminalType = 10; }},
      {"TTY", "TTY", {}, [](R& r) { r.terminalType = 7; }},
      {"VIDEOTEX", "VTEX", {}, [](R& r) { r.terminalType = 8; }},
      {"XTERM", "xterm", {}, [](R& r) { r.terminalType = 13; }},
      {"COM2", "COM2", {}, [](R& r) { r.currentPort = 2; }},
      {"COM4", "COM4", {}, [](R& r) { r.currentPort = 4; }},
      {"7DATA", "7DATA", {}, [](R& r) { r.lineDataBits = 2; }},
      {"8DATA", "7DATA 8DATA", {}, [](R& r) { r.lineDataBits = 3; }},
      {"1STOP", "1STOP", {}, [](R& r) { r.lineStopBits = 0; }},
      {"EVENPARITY", "EVENPARITY", {}, [](R& r) { r.lineParity = 2; }},
      {"ODD", "ODD", {}, [](R& r) { r.lineParity = 1; }},
      {"NOPAR", "ODD NOPAR", {}, [](R& r) { r.lineParity = 0; }},
      {"a listed rate", "19200BPS", {}, [](R& r) { r.lineSpeed = 8; }},
      {"an unlisted rate up to 65535 stays the rate", "57600BPS", {},
       [](R& r) { r.lineSpeed = 57600; }},
      {"an unlisted rate above 65535", "115200BPS", {}, [](R& r) { r.lineSpeed = 8; }},
      {"BPS alone is no rate word", "BPS", {}, [](R&) {}},
      {"XON", "XON", {}, [](R& r) { r.lineXon = 1; }},
      {"BC", "BC", {}, [](R& r) { r.buttonClick = true; }},
      {"KEYCLICK", "KEYCLICK", {}, [](R& r) { r.keyClick = true; }},
      {"SENDALTKEY", "SA ON", {}, [](R& r) { r.sendAltSequences = true; }},
      {"BACKSPACEDEL on", "BACKSPACEDEL", {}, [](R& r) { r.backspace = kBackspaceDel; }},
      {"BACKSPACEDEL off", "BACKSPACEDEL OFF", {}, [](R& r) { r.backspace = kBackspaceBs; }},
      {"BACKSPACEDEL FLIP from BS", "BACKSPACEDEL OFF BACKSPACEDEL FLIP", {},
       [](R& r) { r.backspace = kBackspaceDel; }},
      {"TERMMODE FORM", "TERMMODE FORM", {}, [](R&) {},
       {{SetAction::Kind::BlockState, block_states::kForm, {}}}},
      {"TERMMODE BLOCK", "TERMMODE,BLOCK", {}, [](R&) {},
       {{SetAction::Kind::BlockState, block_states::kBlck, {}}}},
      {"TERMMODE of another word", "TERMMODE SOON", {}, [](R&) {}},
      {"LANGUAGE", "LA German", {}, [](R&) {},
       {{SetAction::Kind::ScreenTable, 0, "German"}}},
      {"PTRLANGUAGE", "PTRLANGUAGE danish", {}, [](R&) {},
       {{SetAction::Kind::PrinterTable, 0, "danish"}}},
      {"LANGUAGE without a name", "LANGUAGE", {}, [](R&) {}},
      {"a word outside the vocabulary", "HELLO KEYCLICK", {}, [](R& r) { r.keyClick = true; }},
      {"the example", "VT100 COLUMNS 132 9600BPS EVEN 7DATA XON ON", {},
       [](R& r) {
         r.terminalType = 6;
         r.terminalColumns = 132;
         r.lineSpeed = 7;
         r.lineParity = 2;
         r.lineDataBits = 2;
         r.lineXon = 1;
       }},
  };
  for (const SetCase& c : kCases) Check(c);
}

TEST(SetCommandTest, SwitchAndNumberValues) {
  using R = SettingsRecord;
  const SetOptions allOn{true, false};
  const SetOptions allOff{false, true};
  const SetCase kCases[] = {
      {"no word", "KEYCLICK", {}, [](R& r) { r.keyClick = true; }},
      {"ON", "KEYCLICK ON", {}, [](R& r) { r.keyClick = true; }},
      {"TRUE", "KEYCLICK TRUE", {}, [](R& r) { r.keyClick = true; }},
      {"OFF", "KEYCLICK ON KEYCLICK OFF", {}, [](R& r) { r.keyClick = false; }},
      {"FALSE", "KEYCLICK,ON;KEYCLICK FALSE", {}, [](R& r) { r.keyClick = false; }},
      {"FLIP", "KEYCLICK FLIP", {}, [](R& r) { r.keyClick = true; }},
      {"NOT twice", "KEYCLICK NOT KEYCLICK NOT", {}, [](R& r) { r.keyClick = false; }},
      {"TOGGLE", "KC TOGGLE", {}, [](R& r) { r.keyClick = true; }},
      {"TO and AS are skipped", "KEYCLICK TO AS ON BC AS TRUE", {},
       [](R& r) {
         r.keyClick = true;
         r.buttonClick = true;
       }},
      {"another word is the next keyword", "KEYCLICK BUTTONCLICK", {},
       [](R& r) { r.buttonClick = true; }},
      {"option T", "KEYCLICK OFF", allOn, [](R& r) { r.keyClick = true; }},
      {"option F reads no value words", "KEYCLICK BUTTONCLICK", allOff, [](R&) {}},
      {"option F on switches that were on", "KEYCLICK BUTTONCLICK", allOff, [](R&) {}},
      {"lower case", "keyclick on", {}, [](R& r) { r.keyClick = true; }},
      {"a number that is not one", "LINES many", {}, [](R& r) { r.terminalLines = 1; }},
      {"no number", "COLUMNS", {}, [](R& r) { r.terminalColumns = 1; }},
      {"margins below 0", "TM -30", {}, [](R& r) { r.margins.top = 0; }},
      {"lines below 1", "LINES -30", {}, [](R& r) { r.terminalLines = 1; }},
      {"columns above 255", "COLUMNS 300", {}, [](R& r) { r.terminalColumns = 255; }},
      {"a size of 32768 cells keeps the old size", "LINES 200 COLUMNS 200", {}, [](R&) {}},
      {"a size just below", "LINES 128 COLUMNS 255", {},
       [](R& r) {
         r.terminalLines = 128;
         r.terminalColumns = 255;
       }},
      {"a font of 30 points is 24", "FONTSIZE 30", {}, [](R& r) { r.fontPoints = 24; }},
      {"a font of no points is 1", "FONTSIZE 0", {}, [](R& r) { r.fontPoints = 1; }},
      {"a huge addition stays in range", "LINES +99999999999", {},
       [](R& r) { r.terminalLines = 24; }},
  };
  for (const SetCase& c : kCases) Check(c);
}

TEST(SetCommandTest, TheWordsEndAtBlanksCommasAndSemicolons) {
  SetWordReader words("  vt100,,lines;30  " + std::string(100, 'x'));
  EXPECT_EQ(words.Next(), "VT100");
  EXPECT_EQ(words.Next(), "");  // the empty word between two commas
  EXPECT_EQ(words.Next(), "LINES");
  EXPECT_EQ(words.Peek(), "30");
  EXPECT_EQ(words.Next(), "30");
  EXPECT_EQ(words.Next(), std::string(80, 'X'));
  EXPECT_EQ(words.Next(), std::string(20, 'X'));
  EXPECT_EQ(words.Next(), std::nullopt);
}

TEST(SetCommandTest, TheSwitchesNothingElseReads) {
  SetOnlySwitches switches;
  ReadSetCommand("ITALIC ON OUTLINE ON S ON FULLSPEED CONDENSED", {}, Before(), switches);
  EXPECT_TRUE(switches.italic && switches.outline && switches.shadow && switches.condensed);
  EXPECT_FALSE(switches.normalSpeed);
  ReadSetCommand("NORMALSPEED EXTENDED", {}, Before(), switches);
  EXPECT_TRUE(switches.extended);
  EXPECT_FALSE(switches.condensed);  // extended puts condensed off
  EXPECT_TRUE(switches.normalSpeed);
  ReadSetCommand("N", {}, Before(), switches);
  EXPECT_EQ(switches, SetOnlySwitches{});
}

TEST(SetCommandTest, AHostNeverMovesTheLineElsewhere) {
  const SetOutcome outcome = Read("COM2 9600BPS EVEN", {}, true);
  EXPECT_EQ(outcome.pending.currentPort, 1);
  EXPECT_EQ(outcome.pending.lineParity, 2);  // the same line re-configured
  EXPECT_EQ(outcome.refused, std::vector<std::string>{"COM2"});
  EXPECT_TRUE(Read("COM2").refused.empty());
}

TEST(SetCommandTest, TheVocabularyListsEveryWord) {
  const std::vector<std::string_view> words = SetVocabulary();
  for (const std::string_view expected :
       {"KEYCLICK|KC", "SENDALTKEY|SA", "BACKSPACEDEL", "TERMMODE", "LA|LANGUAGE", "COM1", "BPS",
        "FULLSPEED|NORMALSPEED", "SYSTEMFONT"}) {
    EXPECT_NE(std::find(words.begin(), words.end(), expected), words.end()) << expected;
  }
}

}  // namespace
}  // namespace zel
