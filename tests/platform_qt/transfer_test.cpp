// The file transfer end to end, on the real platform (the toolkit's event loop, sockets,
// files): the whole program against the scripted test host, against the host half zelxfer
// on a raw connection and in a real shell session behind Debian's telnetd or on the local
// line; the files compared byte for byte. A cancel in the progress window, and a host's abort, leave the old file.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "app/program_object.h"
#include "line_rig.h"
#include "platform_qt/telnetd_session.h"
#include "platform/platform.h"
#include "platform/qt/posix_processes.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_files.h"
#include "platform/qt/qt_help_viewer.h"
#include "platform/qt/qt_line_devices.h"
#include "platform/qt/qt_printer.h"
#include "platform/qt/qt_sound.h"
#include "platform/qt/qt_window_system.h"
#include "platform/qt/steady_clock.h"
#include "support/file_text.h"
#include "support/redirecting_devices.h"
#include "support/spawned_host.h"
#include "support/temporary_directory.h"
#include "transfer/record_protocol.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

using test::FileText;
using test::WriteFile;

std::string Sum(const std::string& record) {
  return transfer::ChecksumText(transfer::ByteSum(record));
}

// Every byte value, in a random order, many times over.
std::string BinaryData(std::size_t size) {
  std::mt19937 random(7);
  std::string data(size, '\0');
  for (char& c : data) c = static_cast<char>(random() & 0xFF);
  return data;
}

std::string TextData(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    text += "line " + std::to_string(i) + " \xE4\xF6\xFC \\ tab\there " +
            std::string(static_cast<std::size_t>(i % 90), 'x') + "\n";
  }
  return text;
}

// The whole program on a VT100 session in a working folder of its own, connected to a host
// on a loopback port (raw, or through the Telnet port's redirection). With forms, the
// progress window is a real one (an off-screen window).
class TransferEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(here.Made() && hostFolder.Made()); }

  void MakeProgram(int hostPort, bool forms) {
    dialogs = std::make_unique<QtDialogs>(!forms, &windows);
    lines = std::make_unique<test::RedirectingDevices>(realLines, hostPort);
    platform = std::make_unique<Platform>(Platform{clock, windows, *dialogs, clipboard, files,
                                                   *lines, processes, sound, help, printer,
                                                   nullptr, ProgramFolders{}, &windows.Pictures(),
                                                   dialogs.get()});
    program = std::make_unique<Program>(*platform, std::vector<std::string>{});
    program->parts.InitialiseWindowModule();
    program->parts.SetSessionDefaults();
    program->receive.emulation().SetTerminalType(6, false);
    program->screen.ApplyBufferSize();
    program->lineSettings.exitWhenPortClosed = true;
  }
  void Connect(int hostPort, bool telnet, bool forms = false) {
    MakeProgram(hostPort, forms);
    program->lineSettings.currentPort = kPortNetwork;
    program->lineSettings.hostName = "127.0.0.1";
    program->lineSettings.hostPort = telnet ? 23 : hostPort;
    ASSERT_TRUE(program->port.OpenWithDialogs());
  }
  // The local line: the command on a pseudo-terminal of its own.
  void StartLocal(const std::string& command) {
    MakeProgram(0, false);
    program->lineSettings.currentPort = kPortLocal;
    program->lineSettings.localCommand = command;
    ASSERT_TRUE(program->port.OpenWithDialogs());
  }
  void Cycle() {
    if (!program->mainLoop.SessionOver()) program->mainLoop.Cycle();
  }
  bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      Cycle();
    }
    return true;
  }
  void TearDown() override {
    if (program) program->port.Close();
  }

  test::TemporaryDirectory here{test::TemporaryDirectory::Enter::Yes};
  test::TemporaryDirectory hostFolder;
  SteadyClock clock;
  QtWindowSystem windows{true};
  std::unique_ptr<QtDialogs> dialogs;
  QtClipboard clipboard;
  QtFiles files;
  PosixProcesses processes;
  QtSound sound{true};
  QtHelpViewer help{true};
  QtPrinter printer{true};
  QtLineDevices realLines{windows};
  std::unique_ptr<test::RedirectingDevices> lines;
  std::unique_ptr<Platform> platform;
  std::unique_ptr<Program> program;
};

// ---------------------------------------------------------------- the scripted test host

// A trace of the test host and the file the PC has at the end.
struct TraceCase {
  const char* name;
  std::string fileBefore;  // x.txt before ("" none)
  std::string trace;
  std::string fileAfter;
};

void PrintTo(const TraceCase& c, std::ostream* out) { *out << c.name; }

std::string Quoted(const std::string& bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b >= 0x7F || c == '"' || c == '\\') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      out += hex;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

const TraceCase kTraceCases[] = {
    {"DownloadWithoutAck", "",
     "send " + Quoted("\x1B%SF x.txt\x01one\rtwo \xE9\r!F\r") + "\nwait 500\nclose\n",
     "one\ntwo \xE9\n"},
    {"DownloadWithAckAndXon", "",
     "send " + Quoted("\x1B%SAXF x.txt\x01one\r" + Sum("one") + "\r\x10") + "\n" +
         "expect \"OK\\r\"\n" + "send " + Quoted("two\r" + Sum("two") + "\r\x10") + "\n" +
         "expect \"OK\\r\"\nsend \"!F\\r\"\nwait 300\nclose\n",
     "one\ntwo\n"},
    {"UploadWithoutAck", "up\nand up\n",
     "send " + Quoted("\x1B%RF x.txt\x01") + "\nexpect " + Quoted("up\rand up\r!F\r") +
         " 10000\nclose\n",
     "up\nand up\n"},
    {"UploadWithAckAndXon", "up\n",
     "send " + Quoted("\x1B%RAXF x.txt\x01") + "\nexpect \"\\r\" 10000\nsend \"\\x10\"\n" +
         "expect \"up\\r\"\nsend \"\\x10\"\nexpect " + Quoted(Sum("up") + "\r") +
         "\nsend \"OK\\r\\x10\"\nexpect \"!F\\r\"\nclose\n",
     "up\n"},
    {"TheHostsAbortLeavesTheOldFile", "old\n",
     "send " + Quoted("\x1B%SF x.txt\x01new\r!!\r") + "\nwait 500\nclose\n", "old\n"},
};

class TransferTraces : public TransferEndToEnd, public testing::WithParamInterface<TraceCase> {};

TEST_P(TransferTraces, TheFileIsAsTheHostSentIt) {
  const TraceCase& c = GetParam();
  if (!c.fileBefore.empty()) WriteFile("x.txt", c.fileBefore);
  test::TestHost host(c.trace, false);
  ASSERT_GT(host.port, 0);
  Connect(host.port, false);
  EXPECT_EQ(host.Finish(30000, [&] { Cycle(); }), 0) << "the host's expectations";
  EXPECT_EQ(FileText("x.txt"), c.fileAfter);
}

INSTANTIATE_TEST_SUITE_P(TestHost, TransferTraces, testing::ValuesIn(kTraceCases),
                         [](const testing::TestParamInfo<TraceCase>& param) {
                           return std::string(param.param.name);
                         });

// ---------------------------------------------------------------- the host half

// zelxfer on the connection as its terminal: one direction, its options, the file.
struct HalfCase {
  const char* name;
  bool hostSends;
  std::vector<std::string> options;
  bool binary;
};

void PrintTo(const HalfCase& c, std::ostream* out) { *out << c.name; }

const HalfCase kHalfCases[] = {
    {"SendTextWithAckAndXon", true, {}, false},
    {"SendTextWithoutAckOrXon", true, {"--no-ack", "--no-xon"}, false},
    {"SendTextWithAckOnly", true, {"--no-xon"}, false},
    {"SendBinary", true, {"-b"}, true},
    {"SendBinaryWithoutAck", true, {"-b", "--no-ack", "--no-xon"}, true},
    {"ReceiveTextWithAckAndXon", false, {}, false},
    {"ReceiveTextWithoutAckOrXon", false, {"--no-ack", "--no-xon"}, false},
    {"ReceiveTextWithXonOnly", false, {"--no-ack"}, false},
    {"ReceiveBinary", false, {"-b"}, true},
    {"ReceiveBinaryWithoutAckOrXon", false, {"-b", "--no-ack", "--no-xon"}, true},
};

class HostHalf : public TransferEndToEnd, public testing::WithParamInterface<HalfCase> {};

TEST_P(HostHalf, TheFileArrivesByteForByte) {
  const HalfCase& c = GetParam();
  const std::string data = c.binary ? BinaryData(200000) : TextData(2000);
  const fs::path hostFile = hostFolder.Path() / "host.dat";
  if (c.hostSends) {
    WriteFile(hostFile, data);
    WriteFile("pc.dat", "the old one\n");
  } else {
    WriteFile("pc.dat", data);
  }
  std::vector<std::string> argv = {ZEL_XFER_PATH, c.hostSends ? "send" : "receive"};
  argv.insert(argv.end(), c.options.begin(), c.options.end());
  argv.push_back(hostFile.string());
  argv.push_back("pc.dat");
  test::SpawnedHost host;
  Connect(host.port, false);
  const std::string errors = (hostFolder.Path() / "errors").string();
  ASSERT_TRUE(host.Start(argv, {}, errors));
  EXPECT_EQ(host.Finish(60000, [&] { Cycle(); }), 0) << FileText(errors);
  RunUntil([&] { return !program->transfer.Transferring(); }, 5000);
  EXPECT_EQ(c.hostSends ? FileText("pc.dat") == data : FileText(hostFile) == data, true)
      << FileText(errors);
  EXPECT_EQ(program->transfer.LastEnd(), transfer::TransferEnd::Complete);
  EXPECT_FALSE(fs::exists("pc.dat.partial"));
}

INSTANTIATE_TEST_SUITE_P(Zelxfer, HostHalf, testing::ValuesIn(kHalfCases),
                         [](const testing::TestParamInfo<HalfCase>& param) {
                           return std::string(param.param.name);
                         });

// The Cancel of the real progress window, clicked while a download runs: the host half is
// told and ends with a failure, the old file stays, the partial data is kept beside it.
TEST_F(TransferEndToEnd, CancelInTheProgressWindowStopsTheDownloadMidway) {
  const std::string data = TextData(60000);
  const fs::path hostFile = hostFolder.Path() / "big.txt";
  WriteFile(hostFile, data);
  WriteFile("pc.txt", "the old one\n");
  test::SpawnedHost host;
  Connect(host.port, false, true);
  bool clicked = false;
  bool modal = false;
  QTimer clicker;
  QObject::connect(&clicker, &QTimer::timeout, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName() != "XFER_PROGRESS" || !widget->isVisible()) continue;
      modal = modal || QApplication::activeModalWidget() != nullptr;
      const auto* records = widget->findChild<QWidget*>("control102");
      if (clicked || records == nullptr) continue;
      if (program->transfer.Records() < 200) continue;
      if (auto* cancel = widget->findChild<QAbstractButton*>("control2")) {
        clicked = true;
        cancel->click();
      }
    }
  });
  clicker.start(20);
  ASSERT_TRUE(host.Start({ZEL_XFER_PATH, "send", "--slow", hostFile.string(), "pc.txt"}));
  EXPECT_EQ(host.Finish(60000, [&] { Cycle(); }), 1) << "the host half was told";
  EXPECT_TRUE(clicked);
  EXPECT_FALSE(modal) << "the progress window is modeless";
  EXPECT_EQ(program->transfer.LastEnd(), transfer::TransferEnd::Failed);
  EXPECT_EQ(FileText("pc.txt"), "the old one\n");
  const std::string partial = FileText("pc.txt.partial");
  EXPECT_GT(partial.size(), 0u);
  EXPECT_LT(partial.size(), data.size());
  EXPECT_EQ(data.compare(0, partial.size(), partial), 0) << "what came, as it came";
}

// ---------------------------------------------------------------- a real shell session

// The shell a user works in: behind Debian's telnetd, or on the local line.
enum class ShellLine { Telnetd, LocalShell };
void PrintTo(ShellLine line, std::ostream* out) {
  *out << (line == ShellLine::Telnetd ? "Telnetd" : "LocalShell");
}

class ShellSession : public TransferEndToEnd, public testing::WithParamInterface<ShellLine> {
 protected:
  // Logs in (a shell through telnetd, or /bin/sh on the local line) and waits for its prompt.
  void LogIn() {
    if (GetParam() == ShellLine::LocalShell) {
      StartLocal("/bin/sh");
    } else {
      ASSERT_EQ(::access(test::kTelnetd, X_OK), 0) << test::kTelnetd
                                                   << " is missing: scripts/setup.sh";
      Connect(server.port, true);
      ASSERT_TRUE(server.Start());
    }
    ASSERT_TRUE(RunUntil([&] { return Prompted(); }, 10000)) << Screen();
  }
  // Types a command line and runs the program until the shell prompts again.
  bool Type(const std::string& command, int timeoutMs) {
    program->port.WriteString("clear\r");
    RunUntil([&] { return false; }, 300);
    program->port.WriteString(command + "; echo status=$?\r");
    return RunUntil([&] { return Screen().find("status=") != std::string::npos && Prompted(); },
                    timeoutMs);
  }
  bool Prompted() {
    const std::string screen = Screen();
    const std::size_t end = screen.find_last_not_of(' ');
    return end != std::string::npos && (screen[end] == '#' || screen[end] == '$');
  }
  std::string Screen() {
    std::string text;
    for (int line = 1; line <= program->screen.TerminalLines(); ++line) {
      text += program->screen.GetLineText(line) + "\n";
    }
    return text.substr(0, text.find_last_not_of(" \n") + 1);
  }

  test::TelnetdSession server;
};

TEST_P(ShellSession, BinaryFilesBothWays) {
  ASSERT_NO_FATAL_FAILURE(LogIn());
  const std::string data = BinaryData(100000);
  const fs::path hostFile = hostFolder.Path() / "from host.bin";
  const fs::path backFile = hostFolder.Path() / "back.bin";
  WriteFile(hostFile, data);
  const std::string xfer = ZEL_XFER_PATH;
  ASSERT_TRUE(Type(xfer + " send -b '" + hostFile.string() + "' pc.bin", 60000)) << Screen();
  EXPECT_NE(Screen().find("status=0"), std::string::npos) << Screen();
  EXPECT_EQ(FileText("pc.bin") == data, true);
  ASSERT_TRUE(Type(xfer + " receive -b '" + backFile.string() + "' pc.bin", 60000)) << Screen();
  EXPECT_NE(Screen().find("status=0"), std::string::npos) << Screen();
  EXPECT_EQ(FileText(backFile) == data, true);
}

TEST_P(ShellSession, TextFilesBothWaysWithAndWithoutAck) {
  ASSERT_NO_FATAL_FAILURE(LogIn());
  const std::string data = TextData(300);
  const fs::path hostFile = hostFolder.Path() / "host.txt";
  WriteFile(hostFile, data);
  const std::string xfer = ZEL_XFER_PATH;
  ASSERT_TRUE(Type(xfer + " send '" + hostFile.string() + "' pc.txt", 60000)) << Screen();
  EXPECT_EQ(FileText("pc.txt"), data);
  const fs::path back = hostFolder.Path() / "back.txt";
  ASSERT_TRUE(Type(xfer + " receive --no-ack --no-xon '" + back.string() + "' pc.txt", 60000))
      << Screen();
  EXPECT_EQ(FileText(back), data);
  EXPECT_NE(Screen().find("status=0"), std::string::npos) << Screen();
}

INSTANTIATE_TEST_SUITE_P(Shells, ShellSession,
                         testing::Values(ShellLine::Telnetd, ShellLine::LocalShell),
                         [](const testing::TestParamInfo<ShellLine>& param) {
                           return param.param == ShellLine::Telnetd ? "Telnetd" : "LocalShell";
                         });

}  // namespace
}  // namespace zel
