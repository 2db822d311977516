// Keyboard macros: recording (CR as 0xEA, the bound, the menu's own keys taken off), saving
// under the key the user hits (the prompt, the file name of every kind of key, Esc to leave),
// playing a keys file as it stands, the Alt-key and mapped-key macros, MACROINIT at start.

#include "tools/key_macros.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "app/program_object.h"
#include "support/fake_platform.h"
#include "support/temporary_directory.h"

namespace zel {
namespace {

std::string FileText(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

class KeyMacrosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(here.Made());
    program.parts.InitialiseWindowModule();
    program.screen.ApplyBufferSize();
  }
  void Record(const std::string& keys) {
    for (const char key : keys) macros.RecordKey(static_cast<std::uint8_t>(key));
  }
  // What the user types when the prompt asks for the key.
  void Typed(const Message& message) { fake.windows.Send(message); }
  std::string StatusLine() const { return program.screen.GetLineText(program.screen.StatusLine()); }

  test::TemporaryDirectory here{test::TemporaryDirectory::Enter::Yes};
  test::FakePlatform fake;
  Program program{fake.platform, {}};
  KeyMacros& macros = program.macros;
  std::string& pending = program.port.pendingKeys;
};

TEST_F(KeyMacrosTest, RecordingStoresCrAs0xEAAndStopsAt255Keys) {
  macros.RecordKey('a');
  EXPECT_EQ(macros.MacroText(), "") << "not recording";
  macros.RecordOn();
  Record("ls\r");
  EXPECT_EQ(macros.MacroText(), "ls\xEA");
  Record(std::string(300, 'x'));
  EXPECT_EQ(macros.MacroText().size(), 255u);
  EXPECT_TRUE(program.statusLine.Marked());
}

// The menu's keys never reach the key buffer: recording off keeps every key typed.
TEST_F(KeyMacrosTest, RecordingOffKeepsEveryKeyRecorded) {
  for (const auto& [keys, kept] : {std::pair{"ls\rXY", "ls\xEAXY"}, {"ab", "ab"}, {"a", "a"}}) {
    macros.RecordOn();
    Record(keys);
    macros.RecordOff();
    EXPECT_FALSE(macros.Recording());
    EXPECT_EQ(macros.MacroText(), kept) << keys;
  }
}

// One key and the keys file it names.
struct NameCase {
  const char* name;
  std::uint8_t key;
  const char* file;
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

class MacroFileNames : public KeyMacrosTest, public testing::WithParamInterface<NameCase> {};

TEST_P(MacroFileNames, AreThePrefixAndTheKey) {
  EXPECT_EQ(macros.MacroFileName(GetParam().key), GetParam().file);
}

const NameCase kNames[] = {
    {"ALetter", 'a', "ZELMacra.mac"},
    {"ACapital", 'A', "ZELMacrA.mac"},
    {"TheFirstPrintable", '!', "ZELMacr!.mac"},
    {"TheLastPrintable", '~', "ZELMacr~.mac"},
    {"Return", 13, "ZELMacr. 13"},
    {"Blank", ' ', "ZELMacr. 32"},
    {"Delete", 127, "ZELMacr.127"},
    {"ASpecialKeysCode", 59, "ZELMacr;.mac"},
    {"AHighByte", 0xE9, "ZELMacr.233"},
    {"Zero", 0, "ZELMacr.  0"},
};

INSTANTIATE_TEST_SUITE_P(Keys, MacroFileNames, testing::ValuesIn(kNames),
                         [](const testing::TestParamInfo<NameCase>& param) {
                           return std::string(param.param.name);
                         });

TEST_F(KeyMacrosTest, ThePrefixComesFromTheCommandLineOrTheCommandAndIsCut) {
  macros.SetMacroPrefix("macros/my");
  EXPECT_EQ(macros.MacroFileName('q'), "macros/myq.mac");
  macros.SetMacroPrefix(std::string(50, 'p'));
  EXPECT_EQ(macros.Prefix().size(), 40u);
  Program other(fake.platform, {"MACROPREFIX"});
  other.parts.ParseCommandLine(1);
  EXPECT_EQ(other.macros.MacroFileName('a'), "divizera.mac");
}

TEST_F(KeyMacrosTest, SavingAsksForTheKeyOnTheStatusLineAndWritesTheMacroUnderIt) {
  macros.RecordOn();
  Record(" ls\r");
  program.screen.GotoXY(5, 3);
  Typed(test::CharMessage('a'));
  macros.SaveMacro();
  EXPECT_FALSE(macros.Recording());
  EXPECT_EQ(FileText("ZELMacra.mac"), " ls\xEA\r\n");
  EXPECT_EQ(StatusLine().substr(1, 35), "ESC to exitHit save key for macro: ");
  EXPECT_EQ(program.screen.WhereX(), 5);
  EXPECT_EQ(program.screen.WhereY(), 3);
  Typed(test::CharMessage('b'));
  macros.SaveMacro();
  EXPECT_EQ(FileText("ZELMacrb.mac"), " ls\xEA\r\n") << "the macro is kept for another key";
}

TEST_F(KeyMacrosTest, TheEscKeyLeavesAndAnAltLetterNamesTheLetter) {
  macros.RecordOn();
  Record("x");
  Typed(test::KeyDownMessage(0x1B));
  macros.SaveMacro();
  EXPECT_TRUE(std::filesystem::is_empty(here.Path())) << "nothing saved";
  Message alt;
  alt.kind = MessageKind::SysChar;
  alt.key = 'q';
  alt.modifiers.alt = true;
  Typed(alt);
  macros.SaveMacro();
  EXPECT_EQ(FileText("ZELMacrQ.mac"), "x\r\n");
  Typed(test::KeyDownMessage(0x70));  // F1: ESC and its code 59
  macros.SaveMacro();
  EXPECT_EQ(FileText("ZELMacr;.mac"), "x\r\n");
}

TEST_F(KeyMacrosTest, SavingWithNothingRecordedAsksForNoKey) {
  Typed(test::CharMessage('a'));
  macros.SaveMacro();
  EXPECT_TRUE(program.window.KeyAvailable()) << "the key is still there";
  EXPECT_TRUE(std::filesystem::is_empty(here.Path()));
}

TEST_F(KeyMacrosTest, ExecutingPlaysTheFirstLineAsItStands) {
  WriteFile("ZELMacrk.mac", "  cd /tmp\xEA\r\nsecond line\r\n");
  pending = "old";
  Typed(test::CharMessage('k'));
  macros.ExecuteMacro();
  EXPECT_EQ(pending, "  cd /tmp\xEA") << "leading blanks are keys too";
  EXPECT_TRUE(macros.PendingKeysWaiting());
  EXPECT_EQ(macros.keysFileName, "ZELMacrk.mac");
}

TEST_F(KeyMacrosTest, AKeysFileThatCannotBeReadDoubleBeepsAndLeavesNoKeys) {
  pending = "old";
  const int beeps = fake.windows.beeps;
  macros.PlayKeysFile("none.mac");
  EXPECT_EQ(pending, "");
  EXPECT_EQ(fake.windows.beeps, beeps + 2);
  std::filesystem::create_directory("dir.mac");
  macros.PlayKeysFile("dir.mac");
  EXPECT_EQ(fake.windows.beeps, beeps + 4) << "a folder is no keys file";
  WriteFile("long.mac", std::string(300, 'z'));
  macros.PlayKeysFile("long.mac");
  EXPECT_EQ(pending, std::string(255, 'z'));
}

// The keyboard mapping plays macros: an Alt letter nothing else takes plays the letter's keys
// file (saved under either case), an unmapped key its code's; Alt+C without one opens the
// phonebook.
TEST_F(KeyMacrosTest, AltLettersAndUnmappedKeysPlayTheirKeysFiles) {
  WriteFile("ZELMacra.mac", "from a\r\n");
  program.keys.AltKey('A');
  EXPECT_EQ(pending, "from a");
  WriteFile("ZELMacr(.mac", "key 40\r\n");
  program.keys.keyCodeTable[40] = KeyboardMapping::kNoMapping;
  program.keys.ExtendedKey(40);
  EXPECT_EQ(pending, "key 40");
  const int beeps = fake.windows.beeps;
  program.keys.AltKey('B');
  EXPECT_EQ(fake.windows.beeps, beeps + 2) << "no keys file for B";
  program.keys.AltKey('C');
  EXPECT_EQ(program.window.TakeCommand(), 141);
  WriteFile("ZELMacrC.mac", "mine\r\n");
  program.keys.AltKey('C');
  EXPECT_EQ(pending, "mine") << "a macro of C is the user's own";
}

TEST_F(KeyMacrosTest, MacroInitTypesTheKeysFileAtTheStartOfASession) {
  WriteFile("start.keys", "guest\xEA\r\n");
  Program started(fake.platform, {"MACROINIT", "start.keys"});
  started.parts.ParseCommandLine(1);
  started.port.pendingKeys = "stale";
  started.parts.ResetMacrosAndPendingKeys();
  EXPECT_EQ(started.port.pendingKeys, "guest\xEA");
  EXPECT_EQ(started.macros.keysFileName, "start.keys");
}

}  // namespace
}  // namespace zel
