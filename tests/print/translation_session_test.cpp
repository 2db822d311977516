// The national tables in a running session: a Swedish 7-bit host's bytes shown as national
// letters, typed national letters sent as the host expects them, through the settings, the
// start-up and the command line.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/settings_binding.h"
#include "print/session_rig.h"
#include "support/temporary_directory.h"

namespace zel {
namespace {

using test::CharMessage;

// The settings name the Swedish table; the start of the session loads it.
void StartWithSwedish(test::SessionRig& rig) {
  SettingsRecord record;
  GatherSettings(rig.program, record);
  record.screenTableNumber = 1101;
  ApplySettings(rig.program, record);
  rig.program.parts.LoadRequestedTables();
}

TEST(TranslationSessionTest, ASwedishHostsBytesAreShownAsItsLetters) {
  test::SessionRig rig;
  ASSERT_TRUE(rig.opened);
  StartWithSwedish(rig);
  rig.HostSends("K[rlek p] {ngen\r\n");
  EXPECT_EQ(rig.Line(1), "K\xC4rlek p\xC5 \xE4ngen");
}

TEST(TranslationSessionTest, TypedLettersReachTheHostAsItExpectsThem) {
  test::SessionRig rig;
  ASSERT_TRUE(rig.opened);
  StartWithSwedish(rig);
  rig.Type({CharMessage(0xC4), CharMessage(0xF6), CharMessage('a')});
  EXPECT_EQ(rig.TakeSent(), "[|a");

  // Keys from a script or a key text go the same way.
  rig.program.port.pendingKeys = "\xC5";
  rig.Cycles();
  EXPECT_EQ(rig.TakeSent(), "]");
}

TEST(TranslationSessionTest, TheLocalEchoShowsTheLetterTyped) {
  test::SessionRig rig;
  ASSERT_TRUE(rig.opened);
  StartWithSwedish(rig);
  rig.program.receive.emulation().state.localEcho = true;
  rig.Type({CharMessage(0xC4)});
  EXPECT_EQ(rig.TakeSent(), "[");
  rig.Cycles();
  rig.fake.clock.now += 100;  // the text is drawn at the next check
  rig.Cycles();
  EXPECT_EQ(rig.Line(1), "\xC4");
}

TEST(TranslationSessionTest, WithoutATableBytesPassUnchanged) {
  test::SessionRig rig;
  ASSERT_TRUE(rig.opened);
  rig.program.parts.LoadRequestedTables();
  rig.HostSends("[x]\r\n");
  rig.Type({CharMessage(0xC4)});
  EXPECT_EQ(rig.Line(1), "[x]");
  EXPECT_EQ(rig.TakeSent(), "\xC4");
}

// A screen table file named on the command line goes on top of the table of the settings; a
// printer table file replaces the printer table.
TEST(TranslationSessionTest, CommandLineTableFilesAreLoadedAtTheStart) {
  test::TemporaryDirectory dir;
  ASSERT_TRUE(dir.Made());
  const std::string screen = dir.Path("dos.nat");
  const std::string printer = dir.Path("laser.pna");
  std::ofstream(screen, std::ios::binary) << "* DOS bytes\r\n8F/\xC5\r\n";
  std::ofstream(printer, std::ios::binary) << "8F/\xC5\r\n";
  test::SessionRig rig({screen, printer});
  ASSERT_TRUE(rig.opened);
  rig.program.parts.ParseCommandLine(1);
  SettingsRecord record;
  GatherSettings(rig.program, record);
  record.screenTableNumber = 1101;
  record.printerTableNumber = 1671;
  ApplySettings(rig.program, record);
  rig.program.parts.ParseCommandLine(2);
  rig.program.parts.LoadRequestedTables();
  rig.HostSends("[\x8F\r\n");
  EXPECT_EQ(rig.Line(1), "\xC4\xC5");
  EXPECT_EQ(rig.program.tables.TranslatePrinted(0xC5), 0x8F);
  EXPECT_EQ(rig.program.tables.TranslatePrinted('['), '[') << "the file, not table 1671";
}

// The table in force is what the settings file keeps: a choice made in the dialog, and the
// table the settings named even when the session ended before loading it.
TEST(TranslationSessionTest, TheSettingsKeepTheTableInForce) {
  test::SessionRig rig;
  ASSERT_TRUE(rig.opened);
  SettingsRecord record;
  GatherSettings(rig.program, record);
  record.screenTableNumber = 1101;
  record.printerTableName = "my.pna";
  ApplySettings(rig.program, record);
  SettingsRecord written;
  GatherSettings(rig.program, written);
  EXPECT_EQ(written.screenTableNumber, 1101) << "not loaded yet";
  EXPECT_EQ(written.printerTableName, "my.pna");

  rig.program.parts.LoadRequestedTables();
  DialogResponse choice;
  choice.result = 1;
  choice.texts = {{301, "Quellon_Swedish"}};
  rig.fake.dialogs.dialogAnswers.push_back(choice);
  rig.program.commands.DispatchCommand(120);
  GatherSettings(rig.program, written);
  EXPECT_EQ(written.screenTableNumber, 1601);
  EXPECT_EQ(written.screenTableName, "");
  rig.HostSends("\xFE\r\n");
  EXPECT_EQ(rig.Line(1), "\xB6");
}

}  // namespace
}  // namespace zel
