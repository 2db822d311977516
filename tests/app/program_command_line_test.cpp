// The command line as the program applies it: effects reach their owners, the acting options
// act once, and an illegal parameter or "?" ends the program with its text on the screen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program_object.h"
#include "support/fake_platform.h"
#include "support/temporary_directory.h"

namespace zel {
namespace {

std::string ScreenLine(const ScreenBuffer& screen, int line) {
  std::string text;
  for (int column = 1; column <= screen.TerminalColumns(); ++column) {
    text += static_cast<char>(screen.GetCellChar(column, line));
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(ProgramCommandLineTest, AnIllegalParameterOrAQuestionMarkEndsWithTheTextOnTheScreen) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string firstLine;
  };
  const std::vector<Case> cases = {
      // (HEADLESS: nobody is there to close the window the text stays in.)
      {{"HEADLESS", "NOINIT", "BOGUS"}, 2, "Error, illegal parameter : BOGUS"},
      {{"?", "HEADLESS"}, 0, "Legal param :  ?, Noinit/Ni, Dku7003/7003, 7200/72, Vt52/52,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    test::FakePlatform fake;
    Program program(fake.platform, c.arguments);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(program.mainLoop.StartSession());
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE((c.status == 0 ? out : err).find(c.firstLine), std::string::npos);
    EXPECT_TRUE(program.session.endProgram);
    EXPECT_EQ(program.session.exitStatus, c.status);
    EXPECT_EQ(ScreenLine(program.screen, 1), c.firstLine);
    EXPECT_EQ(ScreenLine(program.screen, c.status == 0 ? 13 : 14), "name of phonebook file");
    EXPECT_TRUE(fake.dialogs.dialogsRun.empty()) << "no session started";
  }
}

TEST(ProgramCommandLineTest, OptionsReachTheirOwnersAndActingOnesActOnce) {
  // The dump file is written to the working directory.
  const test::TemporaryDirectory here(test::TemporaryDirectory::Enter::Yes);
  test::FakePlatform fake;
  Program program(fake.platform, {"C2", "NOWAIT", "NI", "HOST", "host.example", "PORT", "99",
                                  "DUMP", "RL", "--com2", "/dev/ttyUSB7", "x.set", "SU", "CALL",
                                  "ATDT123"});
  program.parts.ParseCommandLine(1);
  EXPECT_EQ(program.lineSettings.currentPort, PortKind{2});
  EXPECT_EQ(program.lineSettings.hostName, "host.example");
  EXPECT_EQ(program.lineSettings.hostPort, 99);
  EXPECT_TRUE(program.port.hostActivity);
  EXPECT_FALSE(program.port.initPort);
  EXPECT_TRUE(program.port.NoReaderThread());
  EXPECT_EQ(program.port.serialPaths.PathOf(PortKind{2}), "/dev/ttyUSB7");
  EXPECT_EQ(program.session.settingsFileName, "x.set");
  EXPECT_TRUE(program.session.singleInstance);
  EXPECT_TRUE(program.port.DumpOn());
  EXPECT_EQ(program.port.callString, "ATDT123") << "the call string reaches the line";
  EXPECT_TRUE(program.session.lineOnCommandLine);
  // The second pass and a later session's first pass set again but act no more.
  program.lineSettings.hostName.clear();
  program.parts.ParseCommandLine(2);
  program.parts.ParseCommandLine(1);
  EXPECT_EQ(program.lineSettings.hostName, "host.example");
  EXPECT_TRUE(program.port.DumpOn()) << "the dump is not switched off again";
}

}  // namespace
}  // namespace zel
