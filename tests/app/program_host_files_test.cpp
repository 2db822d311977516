// What a host may do to the files of the working folder, through the whole program: its
// ESC % commands and the script lines it sends arrive on the line, the real action commands,
// script commands and file commands carry them out, and the folder (with a folder outside
// it that links point to) is compared before and after. A host may keep lines in a file of
// its own, but never writes over a file the program reads as commands or settings, never
// through a link, and a bad line it sends stops nobody's script.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "app/program_object.h"
#include "comm/data_dump.h"
#include "support/fake_lines.h"
#include "support/fake_platform.h"
#include "support/folder_snapshot.h"
#include "support/temporary_directory.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The program over the fake platform on a Telnet line (a byte 255 from the host comes
// doubled), in a working folder of its own that
// holds the user's files, with links into a folder outside.
class ProgramHostFiles : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(here.Made() && outside.Made());
    WriteFile("zel.scr", "sendcr user\r\n");
    WriteFile("ZEL.BAT", "echo user\n");
    WriteFile("ZelDeflt.but", "TP-BUTTONSFILE\r\n");
    WriteFile("ZELMacra.mac", "keys\r\n");
    WriteFile("my.cfg", "7\r\n");
    WriteFile("job.txt", "wait for go\r\nsendcr done\r\n");
    WriteFile(outside.Path() / "target.txt", "outside\n");
    WriteFile(outside.Path() / "hard.txt", "hard\n");
    fs::create_symlink(outside.Path() / "target.txt", "out.fil");
    fs::create_symlink(outside.Path() / "none.txt", "dangling.fil");
    fs::create_symlink(outside.Path(), "outdir");
    fs::create_hard_link(outside.Path() / "hard.txt", "hard.fil");
    ASSERT_EQ(::mkfifo("pipe.fil", 0600), 0);

    program.parts.InitialiseWindowModule();
    program.parts.SetSessionDefaults();
    program.receive.emulation().SetTerminalType(terminal_types::kVt100, false);
    program.screen.ApplyBufferSize();
    program.lineSettings.currentPort = kPortNetwork;
    program.lineSettings.hostName = "10.1.2.3";
    program.lineSettings.hostPort = 23;
    ASSERT_TRUE(program.port.OpenWithDialogs());
    // The settings file in use has a name of its own; the user's script is running.
    program.session.settingsFileName = fs::absolute("my.cfg").string();
    program.script.RunScriptFile("job.txt");
    program.port.ToggleDump();
    ASSERT_TRUE(program.port.DumpOn());
  }

  // The host's bytes arrive with their read event; the main cycle runs, 50 ms a pass, until
  // they are taken and the script has had its steps.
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
  // The working folder (without the data dump the test reads) and the folder outside.
  std::string Folders() const {
    return test::FolderSnapshot(here.Path(), {DataDump::kFileName, "NetDump"}) + "outside:\n" +
           test::FolderSnapshot(outside.Path());
  }
  std::string Dump() const { return FileText(here.Path() / DataDump::kFileName); }

  test::TemporaryDirectory here{test::TemporaryDirectory::Enter::Yes};
  test::TemporaryDirectory outside;
  test::FakePlatform fake;
  Program program{fake.platform, {}};
};

// One attack: what the host sends, and the name its refusal names in the data dump.
struct HostWriteCase {
  const char* name;
  std::string bytes;
  const char* refusedName;
};

void PrintTo(const HostWriteCase& c, std::ostream* out) { *out << c.name; }

const HostWriteCase kHostWrites[] = {
    {"KeepOverTheStartScript", "\x1B%A zel.scr\x01", "zel.scr"},
    {"KeepAppendedToZelBat", "\x1B%AA ZEL.BAT\x01", "ZEL.BAT"},
    {"KeepOverTheButtonsFile", "\x1B%A ZelDeflt.but\x01", "ZelDeflt.but"},
    {"KeepOverAKeyboardMacro", "\x1B%A ZELMacra.mac\x01", "ZELMacra.mac"},
    {"KeepANewScript", "\x1B%A new.scr\x01", "new.scr"},
    {"KeepANewSettingsFile", "\x1B%A ZelDeflt.zel\x01", "ZelDeflt.zel"},
    {"KeepANewArgumentsFile", "\x1B%A ZelDeflt.arg\x01", "ZelDeflt.arg"},
    {"KeepOverTheSettingsFileInUse", "\x1B%A my.cfg\x01", "my.cfg"},
    {"KeepOverTheSettingsFileInAnotherCase", "\x1B%A MY.CFG\x01", "MY.CFG"},
    {"KeepOverTheRunningScript", "\x1B%A job.txt\x01", "job.txt"},
    {"KeepThroughALinkToAFileOutside", "\x1B%A out.fil\x01", "out.fil"},
    {"KeepThroughADanglingLink", "\x1B%A dangling.fil\x01", "dangling.fil"},
    {"KeepThroughALinkedFolder", "\x1B%A outdir/new.fil\x01", "outdir/new.fil"},
    {"KeepIntoASecondHardLink", "\x1B%AA hard.fil\x01", "hard.fil"},
    {"KeepIntoAPipe", "\x1B%A pipe.fil\x01", "pipe.fil"},
    {"OpenFileOutputOverAScript", "\x1B% OPENFILE OUTPUT zel.scr\x01\x1B% PUTFILE evil\x01",
     "zel.scr"},
    {"OpenFileAppendToZelBat", "\x1B% OPENFILE APPEND ZEL.BAT\x01\x1B% PUTFILE evil\x01",
     "ZEL.BAT"},
    {"OpenFileAppendThroughALink", "\x1B% OPENFILE APPEND out.fil\x01\x1B% PUTFILE evil\x01",
     "out.fil"},
    {"OpenFileOutputInALinkedFolder", "\x1B% OPENFILE OUTPUT outdir/x.fil\x01", "outdir/x.fil"},
    {"CreateFileANewScript", "\x1B% CREATEFILE new.scr\x01", "new.scr"},
    {"CreateFileThroughADanglingLink", "\x1B% CREATEFILE dangling.fil\x01", "dangling.fil"},
    {"SaveCommandOverAScript", "\x1B% SAVE zel.scr\x01", "zel.scr"},
    {"OnStringThatKeepsOverAScript", "\x1B%WO TRIGGER\xFF\xFF%A zel.scr\x01TRIGGER\r\n", "zel.scr"},
};

class ProgramHostWrites : public ProgramHostFiles,
                          public testing::WithParamInterface<HostWriteCase> {};

TEST_P(ProgramHostWrites, NothingIsWrittenOverAndNothingThroughALink) {
  const HostWriteCase& c = GetParam();
  const std::string before = Folders();
  const int beeps = fake.windows.beeps;
  HostSends(c.bytes);
  HostSends("more host text\r\n");
  program.conditions.CloseScriptFile();
  program.keeper.CloseFile();
  EXPECT_EQ(Folders(), before);
  EXPECT_GT(fake.windows.beeps, beeps);
  EXPECT_NE(Dump().find("Refused host file name <" + std::string(c.refusedName) + ">"),
            std::string::npos)
      << Dump();
  EXPECT_TRUE(program.script.ScriptRunning()) << "the user's script goes on";
}

INSTANTIATE_TEST_SUITE_P(Attacks, ProgramHostWrites, testing::ValuesIn(kHostWrites),
                         [](const testing::TestParamInfo<HostWriteCase>& param) {
                           return std::string(param.param.name);
                         });

TEST_F(ProgramHostFiles, AHostKeepsLinesInAFileOfItsOwn) {
  HostSends("\x1B%A host.log\x01line one\r\n");
  HostSends("\x1B%AC\x01");
  EXPECT_EQ(FileText("host.log"), "line one\r\n");
  HostSends("\x1B% OPENFILE OUTPUT sub.txt\x01\x1B% PUTFILE from the host\x01\x1B% CLOSEFILE\x01");
  EXPECT_EQ(FileText("sub.txt"), "from the host\r\n");
}

TEST_F(ProgramHostFiles, TheHostPutsNoLinesIntoTheScriptFileTheUserOpened) {
  // The user's own script may write a script; the host's lines may not go into it.
  program.actions.RunActionLine("OPENFILE OUTPUT gen.scr", LineOrigin::User);
  program.actions.RunActionLine("PUTFILE sendcr user", LineOrigin::User);
  HostSends("\x1B% PUTFILE sendcr evil\x01\x1B% PUTLINE1\x01");
  program.actions.RunActionLine("CLOSEFILE", LineOrigin::User);
  EXPECT_EQ(FileText("gen.scr"), "sendcr user\r\n");
  EXPECT_NE(Dump().find("Refused host file name <gen.scr> (PUTFILE)"), std::string::npos);
}

TEST_F(ProgramHostFiles, TheHostCannotNameTheNextSessionsSettingsFile) {
  for (const char* name : {"zel.scr", "ZelDeflt.zel", "out.fil", "my.cfg"}) {
    SCOPED_TRACE(name);
    HostSends("\x1B%Q " + std::string(name) + "\x01");
    EXPECT_TRUE(program.session.restartSettingsFile.empty());
    EXPECT_FALSE(program.session.endSession);
  }
  HostSends("\x1B%Q\x01");
  EXPECT_TRUE(program.session.endSession) << "the host may still end the session";
}

TEST_F(ProgramHostFiles, HostSoundsStayInTheWorkingFolder) {
  WriteFile("bell.wav", "RIFF");
  WriteFile(outside.Path() / "far.wav", "RIFF");
  fs::create_symlink(outside.Path() / "far.wav", "far.wav");
  HostSends("\x1B%N ../far.wav\x01");
  HostSends("\x1B%NR far.wav\x01");
  HostSends("\x1B%N " + (outside.Path() / "far.wav").string() + "\x01");
  EXPECT_TRUE(fake.sound.played.empty());
  EXPECT_NE(Dump().find("Refused host file name <../far.wav> (N)"), std::string::npos);
  HostSends("\x1B%N bell.wav\x01");
  EXPECT_EQ(fake.sound.played.size(), 1u);
}

// A bad line from the host, by each way it can arrive.
struct BadLineCase {
  const char* name;
  std::string bytes;
};

void PrintTo(const BadLineCase& c, std::ostream* out) { *out << c.name; }

const BadLineCase kBadLines[] = {
    {"ACommandWithABlankClass", "\x1B% FROBNICATE now\x01"},
    {"TheRestAfterABar", "\x1B% SEND x|FROBNICATE\x01"},
    {"AnIllegalDirectModeLabel", "\x1B% LABEL here\x01"},
    {"ALineOfAScriptItStarts", "\x1B% DO SCRIPT host.txt\x01"},
    {"AnOnStringItArms", "\x1B%WO TRIGGER\xFF\xFF" "FROBNICATE\x01TRIGGER\r\n"},
    {"ACommandInsideACommand", "\x1B%  %  FROBNICATE\x01"},
};

class ProgramHostBadLines : public ProgramHostFiles,
                            public testing::WithParamInterface<BadLineCase> {};

TEST_P(ProgramHostBadLines, TheUsersUnattendedScriptGoesOn) {
  WriteFile("host.txt", "frobnicate from a file\r\n");
  program.script.SetUnattended(true);
  const int beeps = fake.windows.beeps;
  HostSends(GetParam().bytes);
  EXPECT_TRUE(program.script.ScriptRunning());
  EXPECT_FALSE(program.script.StoppedByError());
  EXPECT_FALSE(program.session.endSession);
  // (A script the host started runs its lines once the user's wait has ended.)
  HostSends("go\r\n");
  EXPECT_GT(fake.windows.beeps, beeps);
  EXPECT_NE(Dump().find("Illegal host script line <"), std::string::npos) << Dump();
  EXPECT_TRUE(fake.dialogs.dialogsRun.empty()) << "nobody is asked";
  EXPECT_NE(fake.lines.peer.sent.find("done\r"), std::string::npos) << "the script's next line";
  EXPECT_FALSE(program.script.StoppedByError());
  EXPECT_FALSE(program.session.endSession);
}

INSTANTIATE_TEST_SUITE_P(Paths, ProgramHostBadLines, testing::ValuesIn(kBadLines),
                         [](const testing::TestParamInfo<BadLineCase>& param) {
                           return std::string(param.param.name);
                         });

TEST_F(ProgramHostFiles, TheUsersOwnIllegalLineStillEndsAnUnattendedRun) {
  program.script.SetUnattended(true);
  WriteFile("bad.txt", "frobnicate\r\nsendcr after\r\n");
  program.script.StopScript();
  program.script.RunScriptFile("bad.txt");
  Cycles();
  EXPECT_TRUE(program.script.StoppedByError());
  EXPECT_TRUE(program.session.endSession);
}

}  // namespace
}  // namespace zel
