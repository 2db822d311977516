// The command line as the program applies it: effects reach their owners, the acting options
// act once, and an illegal parameter or "?" ends the program with its text on the screen.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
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

// The working folder: entered before DIR and every file, wherever it stands on the command
// line; a folder made now gets the program's examples; one that cannot be worked in ends
// the program instead of leaving it in the folder it started in.
class ProgramWorkingFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(here.Made());
    std::filesystem::create_directories("shipped/examples");
    std::ofstream("shipped/examples/login.scr") << "wait for login:\n";
    std::ofstream("file") << "x";
    fake.platform.folders.examples = here.Path("shipped/examples");
  }

  // Runs the first pass of the command line; the error boxes it showed.
  std::vector<MessageBoxRequest> FirstPass(const std::vector<std::string>& arguments) {
    Program program(fake.platform, arguments);
    program.parts.ParseCommandLine(1);
    endProgram = program.session.endProgram;
    exitStatus = program.session.exitStatus;
    return fake.dialogs.shown;
  }

  const test::TemporaryDirectory here{test::TemporaryDirectory::Enter::Yes};
  test::FakePlatform fake;
  bool endProgram = false;
  int exitStatus = 0;
};

TEST_F(ProgramWorkingFolderTest, ANamedFolderIsMadeWithTheExamplesAndEnteredBeforeDir) {
  const std::filesystem::path made = here.Path() / "new" / "work";
  std::filesystem::create_directories(made.string() + "-not-this");
  EXPECT_TRUE(FirstPass({"DIR", "../work-not-this", "--folder", made.string()}).empty());
  EXPECT_FALSE(endProgram);
  EXPECT_EQ(std::filesystem::current_path(), made.string() + "-not-this") << "DIR came after";
  EXPECT_TRUE(std::filesystem::exists(made / "examples" / "login.scr"));
}

TEST_F(ProgramWorkingFolderTest, WithoutAFolderTheProgramStaysWhereItStarted) {
  EXPECT_TRUE(FirstPass({"C1", "x.set"}).empty());
  EXPECT_EQ(std::filesystem::current_path(), here.Path());
}

TEST_F(ProgramWorkingFolderTest, TheDesktopsFolderIsTheDataFolders) {
  const char* previous = std::getenv("XDG_DATA_HOME");
  const std::optional<std::string> saved = previous ? std::optional(previous) : std::nullopt;
  ::setenv("XDG_DATA_HOME", here.Path("data").c_str(), 1);
  const std::vector<MessageBoxRequest> boxes = FirstPass({"--desktop"});
  if (saved) {
    ::setenv("XDG_DATA_HOME", saved->c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(std::filesystem::current_path(), here.Path() / "data" / "zel");
  EXPECT_TRUE(std::filesystem::exists("examples/login.scr"));
}

TEST_F(ProgramWorkingFolderTest, AFolderThatCannotBeWorkedInEndsTheProgram) {
  const std::vector<MessageBoxRequest> boxes = FirstPass({"--folder", "file", "DUMP"});
  EXPECT_TRUE(endProgram);
  EXPECT_EQ(exitStatus, 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "No working folder (Not a directory): file");
  EXPECT_EQ(std::filesystem::current_path(), here.Path());
  EXPECT_FALSE(std::filesystem::exists("ZelDump")) << "no acting option ran";
}

}  // namespace
}  // namespace zel
