// Printing in a running session: what a VT100 host prints reaches the system printer, the file
// "Print.fil" or the printer device; the job's opening and closing; the printer table; screen
// prints; and what happens, and what the user hears, when the printer fails.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "app/settings_binding.h"
#include "print/session_rig.h"
#include "support/temporary_directory.h"

namespace zel {
namespace {

constexpr const char* kTransparentStart = "\x1b[5i";
constexpr const char* kTransparentEnd = "\x1b[4i";

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Everything readable from a descriptor now.
std::string Drain(int fd) {
  std::string out;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

// A session in a working folder of its own (the print file is taken there, as the host's files
// are), with a FIFO as its printer device (read by the test) when asked for.
class PrintRig : public test::SessionRig {
 public:
  PrintRig() {
    EXPECT_TRUE(opened);
    EXPECT_TRUE(dir.Made());
    printFile = dir.Path("Print.fil");
  }
  ~PrintRig() {
    if (deviceReader >= 0) ::close(deviceReader);
  }
  // The printer device: a FIFO the test reads from.
  void UseFifoDevice() {
    const std::string fifo = dir.Path("lp0");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    deviceReader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(deviceReader, 0);
    program.printing.devicePath.commandLine = fifo;
    program.printing.printToLst = true;
  }
  std::vector<std::string> PrintedLines(std::size_t document = 0, std::size_t page = 0) const {
    const std::vector<const test::FakePrinter::Document*> printed = fake.printer.Printed();
    if (document >= printed.size()) return {};
    return fake.printer.PageLines(*printed[document], page);
  }
  int Notices() const { return static_cast<int>(fake.dialogs.notices.size()); }

  test::TemporaryDirectory dir{test::TemporaryDirectory::Enter::Yes};
  std::string printFile;
  int deviceReader = -1;
};

// ---------------------------------------------------------------- the three targets

enum class Target { SystemPrinter, File, Device };

struct TargetCase {
  const char* name;
  Target target;
  const char* start;
  const char* end;
};

void PrintTo(const TargetCase& c, std::ostream* out) { *out << c.name; }

const TargetCase kTargetCases[] = {
    {"TransparentToThePrinter", Target::SystemPrinter, "\x1b[5i", "\x1b[4i"},
    {"AutoPrintToThePrinter", Target::SystemPrinter, "\x1b[?5i", "\x1b[?4i"},
    {"TransparentToPrintFil", Target::File, "\x1b[5i", "\x1b[4i"},
    {"AutoPrintToPrintFil", Target::File, "\x1b[?5i", "\x1b[?4i"},
    {"TransparentToTheDevice", Target::Device, "\x1b[5i", "\x1b[4i"},
    {"AutoPrintToTheDevice", Target::Device, "\x1b[?5i", "\x1b[?4i"},
};

class HostPrintTargets : public testing::TestWithParam<TargetCase> {};

TEST_P(HostPrintTargets, GetWhatTheHostPrintsAndTheScreenNothingOfIt) {
  const TargetCase& c = GetParam();
  PrintRig rig;
  if (c.target == Target::File) rig.program.printing.printToFile = true;
  if (c.target == Target::Device) rig.UseFifoDevice();
  rig.HostSends(std::string("Before\r\n") + c.start + "Line one\r\nLine two\r\n" + c.end +
                "After\r\n");
  EXPECT_EQ(rig.Line(1), "Before");
  EXPECT_EQ(rig.Line(2), "After");
  EXPECT_TRUE(rig.program.printing.JobOpen());
  rig.IdleFor(2500);
  EXPECT_FALSE(rig.program.printing.JobOpen()) << "closed after the pause";
  switch (c.target) {
    case Target::SystemPrinter:
      ASSERT_EQ(rig.fake.printer.Printed().size(), 1u);
      EXPECT_EQ(rig.PrintedLines(), (std::vector<std::string>{"Line one", "Line two"}));
      EXPECT_EQ(rig.fake.printer.Printed()[0]->setup.document, "ZEL-Windows");
      break;
    case Target::File:
      EXPECT_EQ(Contents(rig.printFile), "Line one\r\nLine two\r\n");
      break;
    case Target::Device:
      EXPECT_EQ(Drain(rig.deviceReader), "Line one\r\nLine two\r\n");
      break;
  }
  EXPECT_EQ(rig.Notices(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, HostPrintTargets, testing::ValuesIn(kTargetCases),
                         [](const testing::TestParamInfo<TargetCase>& param) {
                           return std::string(param.param.name);
                         });

// A printer on a terminal line gets the bytes as they are: no CR is added before LF.
TEST(PrintingTest, APrinterDeviceThatIsATerminalGetsTheBytesUnchanged) {
  PrintRig rig;
  int master = -1;
  int slave = -1;
  char name[128] = {};
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  rig.program.printing.devicePath.commandLine = name;
  rig.program.printing.printToLst = true;
  rig.HostSends(std::string(kTransparentStart) + "a\nb\tc" + kTransparentEnd);
  rig.program.printing.EndPrintJob();
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  EXPECT_EQ(Drain(master), "a\nb\tc");
  ::close(slave);
  ::close(master);
}

// ---------------------------------------------------------------- the job

TEST(PrintingTest, TheJobClosesTwoSecondsAfterTheLastLine) {
  PrintRig rig;
  rig.program.printing.printToFile = true;
  rig.HostSends(std::string(kTransparentStart) + "x" + kTransparentEnd);
  rig.IdleFor(1900);
  EXPECT_TRUE(rig.program.printing.JobOpen());
  rig.IdleFor(300);
  EXPECT_FALSE(rig.program.printing.JobOpen());
  EXPECT_EQ(Contents(rig.printFile), "x");
}

// While the host's print mode is on the job waits for it 10 s, also a job that lasts longer:
// a long printout stays one document.
TEST(PrintingTest, WhileTheHostPrintsTheJobStaysOneDocument) {
  PrintRig rig;
  rig.HostSends(kTransparentStart);
  for (int piece = 0; piece < 6; ++piece) {
    rig.HostSends(std::string(240, static_cast<char>('a' + piece)) + "\r\n");
    rig.IdleFor(5000);
    EXPECT_TRUE(rig.program.printing.JobOpen()) << "piece " << piece;
  }
  rig.HostSends(kTransparentEnd);
  rig.IdleFor(2500);
  EXPECT_FALSE(rig.program.printing.JobOpen());
  EXPECT_EQ(rig.fake.printer.Printed().size(), 1u);

  // A host that stops printing without its end sequence: the job ends 10 s after its last line.
  rig.HostSends(std::string(kTransparentStart) + std::string(300, 'z'));
  rig.IdleFor(9000);
  EXPECT_TRUE(rig.program.printing.JobOpen());
  rig.IdleFor(2000);
  EXPECT_FALSE(rig.program.printing.JobOpen());
  EXPECT_EQ(rig.fake.printer.Printed().size(), 2u);
  // What it prints later, still in its print mode, is a job of its own with the host's
  // time-out of its own.
  rig.HostSends(std::string(240, 'y'));
  rig.HostSends(std::string(40, 'x'));
  EXPECT_TRUE(rig.program.printing.JobOpen());
  rig.IdleFor(10500);
  EXPECT_FALSE(rig.program.printing.JobOpen());
  EXPECT_EQ(rig.fake.printer.Printed().size(), 3u);
}

// A host that prints less than a piece and never ends its print mode: the job's time-out
// prints it, and the wait cursor goes, without the end of the session.
TEST(PrintingTest, TheTimeOutPrintsTheLastBytesOfAnUnendedJob) {
  PrintRig rig;
  rig.program.printing.printToFile = true;
  rig.HostSends(std::string(kTransparentStart) + "the last line\r\n");
  EXPECT_EQ(rig.fake.windows.cursor, MouseCursor::Wait);
  rig.IdleFor(Printing::kHostPrintCloseMs + 500);
  EXPECT_FALSE(rig.program.printing.PrinterOpen());
  EXPECT_FALSE(rig.program.printing.HostPrintActive());
  EXPECT_EQ(Contents(rig.printFile), "the last line\r\n");
  EXPECT_EQ(rig.fake.windows.cursor, MouseCursor::Arrow);
  EXPECT_TRUE(rig.program.receive.vt100().TransparentPrinting()) << "the host's mode goes on";
}

TEST(PrintingTest, TwoJobsAppendToPrintFil) {
  PrintRig rig;
  std::ofstream(rig.printFile, std::ios::binary) << "kept\r\n";
  rig.program.printing.printToFile = true;
  rig.HostSends(std::string(kTransparentStart) + "first\r\n" + kTransparentEnd);
  rig.IdleFor(2500);
  ASSERT_FALSE(rig.program.printing.JobOpen());
  rig.HostSends(std::string(kTransparentStart) + "second\r\n" + kTransparentEnd);
  rig.IdleFor(2500);
  EXPECT_EQ(Contents(rig.printFile), "kept\r\nfirst\r\nsecond\r\n");
}

// PrintToFile decides when both switches are on; the session's end closes the job.
TEST(PrintingTest, PrintFilWinsOverTheDeviceAndTheEndOfTheSessionClosesTheJob) {
  PrintRig rig;
  rig.UseFifoDevice();
  rig.program.printing.printToFile = true;
  rig.HostSends(std::string(kTransparentStart) + "to the file" + kTransparentEnd);
  EXPECT_TRUE(rig.program.printing.JobOpen());
  rig.program.parts.ClosePrinter();
  EXPECT_FALSE(rig.program.printing.JobOpen());
  EXPECT_EQ(Contents(rig.printFile), "to the file");
  EXPECT_EQ(Drain(rig.deviceReader), "");
}

// The session ends while the host prints: what it printed is not lost.
TEST(PrintingTest, TheEndOfTheSessionPrintsWhatTheHostPrintedLast) {
  PrintRig rig;
  rig.program.printing.printToFile = true;
  rig.HostSends(std::string(kTransparentStart) + "unfinished\r\n");
  EXPECT_FALSE(std::filesystem::exists(rig.printFile)) << "still collected";
  rig.program.parts.ClosePrinter();
  EXPECT_EQ(Contents(rig.printFile), "unfinished\r\n");
  EXPECT_FALSE(rig.program.printing.JobOpen());
}

TEST(PrintingTest, APrinterResetAloneOpensNoJobUnlessThePrinterIsKeptOn) {
  PrintRig rig;
  rig.program.printing.printToFile = true;
  const std::string reset = "\x1b" "E" "\x1b" "&l0L";
  rig.program.printing.PrintLine(reset);
  EXPECT_FALSE(rig.program.printing.JobOpen());
  EXPECT_FALSE(std::filesystem::exists(rig.printFile));
  rig.program.commands.DispatchCommand(944);  // printer kept on
  rig.program.printing.PrintLine(reset);
  EXPECT_TRUE(rig.program.printing.JobOpen());
  rig.program.printing.EndPrintJob();
  EXPECT_EQ(Contents(rig.printFile), reset);
}

// A download to the printer prints each record as a line.
TEST(PrintingTest, ADownloadPrintsEachRecordAsALine) {
  PrintRig rig;
  rig.program.printing.printToFile = true;
  DownloadPrinter& download = rig.program.printing;
  download.StartHostPrint();
  download.PrintRecord("record one");
  download.PrintRecord(std::string(300, 'r'));
  download.EndPrintJob();
  EXPECT_EQ(Contents(rig.printFile), "record one\r\n" + std::string(300, 'r') + "\r\n");
  EXPECT_FALSE(rig.program.printing.HostPrintActive());
  EXPECT_EQ(rig.fake.windows.cursor, MouseCursor::Arrow);

  // A download of no records ends the host's print mode all the same.
  download.StartHostPrint();
  EXPECT_EQ(rig.fake.windows.cursor, MouseCursor::Wait);
  download.EndPrintJob();
  EXPECT_FALSE(rig.program.printing.HostPrintActive());
  EXPECT_EQ(rig.fake.windows.cursor, MouseCursor::Arrow);
}

// ---------------------------------------------------------------- the printer table

TEST(PrintingTest, FileTargetsTranslateEveryByteOutsideEscapeSequences) {
  PrintRig rig;
  ASSERT_TRUE(rig.program.tables.LoadNationalTable("7bit_Swedish_to_HP_Roman8", false, false));
  rig.program.printing.printToFile = true;
  // ESC & k [ 2 S is one sequence (to its first upper-case letter): its "[" stays.
  rig.HostSends(std::string(kTransparentStart) + "[a]\x1b&k[2S[\r\n" + kTransparentEnd);
  rig.program.printing.EndPrintJob();
  EXPECT_EQ(Contents(rig.printFile), "\xD8" "a\xD0\x1b&k[2S\xD8\r\n");
}

TEST(PrintingTest, ThePrinterTableAppliesOnTheSystemPrinterAndEscapesAreNotPrinted) {
  PrintRig rig;
  ASSERT_TRUE(rig.program.tables.LoadNationalTable("7bit_Swedish_to_Windows", false, false));
  rig.HostSends(std::string(kTransparentStart) + "K[rlek\x1b(s3B p]\r\n" + kTransparentEnd);
  rig.program.printing.EndPrintJob();
  EXPECT_EQ(rig.PrintedLines(), (std::vector<std::string>{"K\xC4rlek p\xC5"}));
}

// ---------------------------------------------------------------- the page on the printer

// The fake printer: 300 dots per inch, characters 30 dots wide and 50 high (52 a line): 71
// columns and 59 lines a page upright, 103 columns turned.
TEST(PrintingTest, ThePageFollowsTheLayoutRules) {
  PrintRig rig;
  Printing& printing = rig.program.printing;
  printing.PrintLine("A\nB\r");             // LF does nothing: "AB" on one line
  printing.PrintLine("\tT\r");              // TAB to the next multiple of 8
  printing.PrintLine(std::string(100, 'w') + "\r");  // cut at the right edge
  printing.PrintLine("x\fnext page\r");
  EXPECT_EQ(printing.Page().ColumnsPerPage(), 71);
  EXPECT_EQ(printing.Page().LinesPerPage(), 59);
  printing.EndPrintJob();
  ASSERT_EQ(rig.fake.printer.Printed().size(), 1u);
  const test::FakePrinter::Document& doc = *rig.fake.printer.Printed()[0];
  ASSERT_EQ(doc.pages.size(), 2u);
  EXPECT_EQ(rig.PrintedLines(0, 0),
            (std::vector<std::string>{"AB", "        T", std::string(70, 'w'), "x"}));
  EXPECT_EQ(rig.PrintedLines(0, 1), (std::vector<std::string>{"next page"}));
}

TEST(PrintingTest, ALineAfterTheLastOfThePageStartsTheNext) {
  PrintRig rig;
  for (int line = 0; line < 61; ++line) rig.program.printing.PrintLine(std::to_string(line) + "\r\n");
  rig.program.printing.EndPrintJob();
  const test::FakePrinter::Document& doc = *rig.fake.printer.Printed()[0];
  ASSERT_EQ(doc.pages.size(), 2u);
  EXPECT_EQ(rig.PrintedLines(0, 0).size(), 60u) << "lines 0 to 59";
  EXPECT_EQ(rig.PrintedLines(0, 1), (std::vector<std::string>{"60"}));
}

TEST(PrintingTest, FontCopiesAndOrientationReachTheDocument) {
  PrintRig rig;
  rig.program.commands.DispatchCommand(925);  // Courier, 12
  rig.program.printing.SetPrinterCopies(3);
  rig.program.printing.SetPrinterOrientation(kLandscape);
  rig.program.printing.PrintLine("x\r\n");
  EXPECT_EQ(rig.program.printing.Page().ColumnsPerPage(), 103);
  rig.program.printing.EndPrintJob();
  const test::FakePrinter::Document& doc = *rig.fake.printer.Printed()[0];
  EXPECT_EQ(doc.setup.copies, 3);
  EXPECT_EQ(doc.setup.orientation, kLandscape);
  // 12 points at 300 dots per inch: 12 x (300 / 96) x 12 / 10 dots.
  EXPECT_EQ(doc.fonts.front(), "Courier New/43");
}

// The host's orientation escape on the system printer: the document so far ends, the rest of
// the line goes on in one of the new orientation, and nothing is lost.
TEST(PrintingTest, AnOrientationEscapeStartsADocumentInTheNewOrientation) {
  PrintRig rig;
  rig.HostSends(std::string(kTransparentStart) + "upright\r\n\x1b&l1Oturned\r\n\x1b&l1Omore\r\n" +
                kTransparentEnd);
  rig.program.printing.EndPrintJob();
  const auto printed = rig.fake.printer.Printed();
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_EQ(printed[0]->setup.orientation, kPortrait);
  EXPECT_EQ(rig.PrintedLines(0), (std::vector<std::string>{"upright"}));
  EXPECT_EQ(printed[1]->setup.orientation, kLandscape);
  EXPECT_EQ(rig.PrintedLines(1), (std::vector<std::string>{"turned", "more"}));
  EXPECT_EQ(rig.program.printing.PrinterOrientation(), kLandscape);
  EXPECT_EQ(rig.program.printing.PrintFailures(), 0);
  EXPECT_EQ(rig.Notices(), 0);
}

// ---------------------------------------------------------------- the screen

void WriteScreen(PrintRig& rig) {
  ScreenBuffer& screen = rig.program.screen;
  screen.GotoXY(1, 1);
  screen.WriteString("first line");
  screen.GotoXY(1, 2);
  screen.WriteString("ab\x01" "cdefgh");
  screen.GotoXY(1, 3);
  screen.WriteString("0123456789");
}

TEST(PrintingTest, TheHostsScreenPrintPrintsTheWholeTerminalArea) {
  PrintRig rig;
  WriteScreen(rig);
  rig.HostSends("\x1b[0i");
  ASSERT_EQ(rig.fake.printer.Printed().size(), 1u);
  const std::vector<std::string> lines = rig.PrintedLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 10), "first line");
  EXPECT_EQ(lines[1].substr(0, 9), "ab:cdefgh") << "control bytes print as ':'";
  const test::FakePrinter::Document& doc = *rig.fake.printer.Printed()[0];
  std::size_t drawn = 0;
  for (const auto& page : doc.pages) drawn += page.texts.size();
  EXPECT_EQ(drawn, 24u) << "every line of the terminal area, none of the status line";
}

TEST(PrintingTest, AScreenPrintOfASelectionPrintsItsRectangle) {
  PrintRig rig;
  WriteScreen(rig);
  rig.program.selection.SetSelection(2, 5, 2, 3);
  rig.HostSends("\x1b[0i");
  EXPECT_EQ(rig.PrintedLines(), (std::vector<std::string>{"b:cd", "1234"}));
}

TEST(PrintingTest, TheMenusScreenPrintShowsThePreviewFirst) {
  PrintRig rig;
  WriteScreen(rig);
  rig.program.selection.SetSelection(1, 5, 1, 1);
  rig.fake.printer.previewAnswers = {PreviewResult::Cancelled, PreviewResult::Printed};
  rig.program.commands.DispatchCommand(161);
  EXPECT_EQ(rig.fake.printer.documents.size(), 1u) << "the preview's pages";
  EXPECT_TRUE(rig.fake.printer.Printed().empty()) << "cancelled";
  rig.program.commands.DispatchCommand(161);
  ASSERT_EQ(rig.fake.printer.Printed().size(), 1u);
  EXPECT_EQ(rig.PrintedLines(), (std::vector<std::string>{"first"}));
}

// A screen print ends a host job on the printer first: the screen is a document of its own.
TEST(PrintingTest, AScreenPrintEndsTheHostsJobOnThePrinterFirst) {
  PrintRig rig;
  WriteScreen(rig);
  rig.HostSends(std::string(kTransparentStart) + "host line\r\n" + kTransparentEnd);
  ASSERT_TRUE(rig.program.printing.JobOpen());
  rig.program.selection.SetSelection(1, 5, 1, 1);
  rig.program.printing.PrintScreen();
  const auto printed = rig.fake.printer.Printed();
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_EQ(rig.PrintedLines(0), (std::vector<std::string>{"host line"}));
  EXPECT_EQ(rig.PrintedLines(1), (std::vector<std::string>{"first"}));
}

// ---------------------------------------------------------------- failures

// Two failed opens in a row, and lines are dropped without a try; the user is told once how
// many were lost when the run of losses ends.
TEST(PrintingTest, LostLinesAreCountedAndTheUserIsToldOnce) {
  PrintRig rig;
  rig.fake.printer.startError = "the printer Laser is not set up";
  for (int line = 0; line < 5; ++line) rig.program.printing.PrintLine("line\r\n");
  EXPECT_EQ(rig.fake.printer.startsTried, 2);
  EXPECT_EQ(rig.program.printing.PrintFailures(), 2);
  EXPECT_EQ(rig.fake.windows.beeps, 2);
  EXPECT_EQ(rig.program.printing.LinesLost(), 5);
  EXPECT_EQ(rig.Notices(), 0) << "not while the lines come";
  rig.IdleFor(3000);
  ASSERT_EQ(rig.Notices(), 1);
  EXPECT_EQ(rig.fake.dialogs.notices[0].caption, "Error ocurred");
  EXPECT_EQ(rig.fake.dialogs.notices[0].text,
            "5 print lines were not printed: the printer Laser is not set up");
  rig.IdleFor(5000);
  EXPECT_EQ(rig.Notices(), 1) << "told once";

  // The printer comes back: the user's choice of a target (or a printer) tries again.
  rig.fake.printer.startError.clear();
  rig.program.printing.PrintLine("dropped\r\n");
  rig.program.commands.DispatchCommand(126);
  rig.program.commands.DispatchCommand(126);
  EXPECT_EQ(rig.Notices(), 2) << "the dropped line, told as the job ended";
  EXPECT_EQ(rig.fake.dialogs.notices[1].text,
            "1 print line was not printed: the printer Laser is not set up");
  rig.program.printing.PrintLine("printed\r\n");
  rig.program.printing.EndPrintJob();
  EXPECT_EQ(rig.PrintedLines(), (std::vector<std::string>{"printed"}));
}

TEST(PrintingTest, AFileThatCannotBeOpenedLosesItsLinesWithTheReason) {
  PrintRig rig;
  std::filesystem::create_directory(rig.printFile);  // a folder where the file would be
  rig.program.printing.printToFile = true;
  rig.HostSends(std::string(kTransparentStart) + "one\r\ntwo" + kTransparentEnd);
  rig.IdleFor(3000);
  ASSERT_EQ(rig.Notices(), 1);
  EXPECT_EQ(rig.fake.dialogs.notices[0].text,
            "1 print line was not printed: Print.fil: Is a directory");
}

// What the host prints reaches Print.fil only: a link planted as Print.fil (dangling, to a
// file outside, or a second hard link of one) is not followed, nothing is made or written
// outside the working folder, and the user hears why.
struct PrintFileAttack {
  const char* name;
  const char* plant;  // "dangling", "link", "hard"
  const char* reason;
};

void PrintTo(const PrintFileAttack& c, std::ostream* out) { *out << c.name; }

class PrintFileAttacks : public testing::TestWithParam<PrintFileAttack> {};

TEST_P(PrintFileAttacks, NothingOutsideIsMadeOrWritten) {
  const PrintFileAttack& c = GetParam();
  PrintRig rig;
  const test::TemporaryDirectory outside;
  const std::filesystem::path target = outside.Path() / "target";
  const std::string plant = c.plant;
  if (plant != "dangling") std::ofstream(target, std::ios::binary) << "outside\n";
  if (plant == "hard") {
    std::filesystem::create_hard_link(target, rig.printFile);
  } else {
    std::filesystem::create_symlink(target, rig.printFile);
  }
  rig.program.printing.printToFile = true;
  rig.HostSends(std::string(kTransparentStart) + "from the host\r\n" + kTransparentEnd);
  rig.IdleFor(3000);
  if (plant == "dangling") {
    EXPECT_FALSE(std::filesystem::exists(target)) << "made through the link";
  } else {
    EXPECT_EQ(Contents(target.string()), "outside\n");
  }
  ASSERT_EQ(rig.Notices(), 1);
  EXPECT_EQ(rig.fake.dialogs.notices[0].text,
            std::string("1 print line was not printed: Print.fil: ") + c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Planted, PrintFileAttacks,
    testing::Values(PrintFileAttack{"ADanglingLink", "dangling", "a symbolic link, not followed"},
                    PrintFileAttack{"ALinkToAFileOutside", "link", "a symbolic link, not followed"},
                    PrintFileAttack{"ASecondHardLink", "hard",
                                    "a hard link, not written"}),
    [](const testing::TestParamInfo<PrintFileAttack>& param) {
      return std::string(param.param.name);
    });

TEST(PrintingTest, ADeviceWithoutAReaderLosesItsLinesAndNeverHolds) {
  PrintRig rig;
  const std::string fifo = rig.dir.Path("lp0");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  rig.program.printing.devicePath.commandLine = fifo;
  rig.program.printing.printToLst = true;
  rig.program.printing.PrintLine("nobody reads\r\n");
  EXPECT_FALSE(rig.program.printing.JobOpen());
  EXPECT_EQ(rig.program.printing.LinesLost(), 1);
  rig.program.parts.ClosePrinter();  // the end of the session tells, too
  ASSERT_EQ(rig.Notices(), 1);
  // The error window shows 80 characters.
  EXPECT_EQ(rig.fake.dialogs.notices[0].text,
            ("1 print line was not printed: " + fifo + ": No such device or address").substr(0, 80));
}

// A printer that takes the first lines and then fails: those lines are printed, the rest are
// counted as lost.
TEST(PrintingTest, AWriteThatFailsEndsTheJobAndCountsTheLine) {
  PrintRig rig;
  rig.UseFifoDevice();
  rig.program.printing.PrintLine("taken\r\n");
  ::close(rig.deviceReader);  // the reader goes
  rig.deviceReader = -1;
  rig.program.printing.PrintLine("lost\r\n");
  EXPECT_FALSE(rig.program.printing.JobOpen());
  EXPECT_EQ(rig.program.printing.PrintFailures(), 1);
  EXPECT_EQ(rig.program.printing.LinesLost(), 1);
}

TEST(PrintingTest, APrinterThatRefusesTheDocumentLosesItsLines) {
  PrintRig rig;
  rig.fake.printer.endError = "the printer Laser did not take the document";
  rig.program.printing.PrintLine("a\r\n");
  rig.program.printing.PrintLine("b\r\n");
  rig.program.printing.EndPrintJob();
  ASSERT_EQ(rig.Notices(), 1);
  EXPECT_EQ(rig.fake.dialogs.notices[0].text,
            "2 print lines were not printed: the printer Laser did not take the document");
}

// A host that asks for screen prints without end while no printer can print (600 bytes of
// CSI i): nothing waits for the error window per request; the printer is tried twice, and the
// user is told once, when the requests stop, and not again while the printer keeps failing.
TEST(PrintingTest, TheHostsFailedScreenPrintsAreToldOnce) {
  PrintRig rig;
  rig.fake.printer.startError = "no printer is set up";
  std::string requests;
  for (int i = 0; i < 200; ++i) requests += "\x1b[i";
  const std::int64_t start = rig.fake.clock.now;
  rig.HostSends(requests);
  EXPECT_LT(rig.fake.clock.now - start, 1000) << "the requests held the session";
  EXPECT_EQ(rig.Notices(), 0) << "not while the requests come";
  EXPECT_EQ(rig.fake.printer.startsTried, 2);
  rig.IdleFor(3000);
  ASSERT_EQ(rig.Notices(), 1);
  EXPECT_EQ(rig.fake.dialogs.notices[0].text,
            "200 screen prints were not printed: no printer is set up");
  EXPECT_EQ(rig.fake.windows.beeps, 2 + 2) << "the printer's two beeps, the error window's two";
  rig.HostSends("\x1b[i\x1b[i");
  rig.IdleFor(3000);
  EXPECT_EQ(rig.Notices(), 1) << "told once";
  EXPECT_EQ(rig.fake.printer.startsTried, 2);
}

TEST(PrintingTest, AFailedScreenPrintAloneIsToldAfterThePause) {
  PrintRig rig;
  rig.fake.printer.startError = "no printer is set up";
  rig.HostSends("\x1b[0i");
  rig.IdleFor(3000);
  ASSERT_EQ(rig.Notices(), 1);
  EXPECT_EQ(rig.fake.dialogs.notices[0].text, "The screen was not printed: no printer is set up");
}

// ---------------------------------------------------------------- commands and settings

TEST(PrintingTest, ThePrinterChoiceSetsPrinterCopiesAndOrientation) {
  PrintRig rig;
  PrintJobSetup chosen;
  chosen.printer = "Laser";
  chosen.copies = 2;
  chosen.orientation = kLandscape;
  rig.fake.printer.choices.push_back(chosen);
  rig.program.commands.DispatchCommand(204);
  EXPECT_EQ(rig.program.printing.PrinterName(), "Laser");
  rig.program.printing.PrintLine("x\r\n");
  rig.program.printing.EndPrintJob();
  const PrintJobSetup& used = rig.fake.printer.Printed()[0]->setup;
  EXPECT_EQ(used.printer, "Laser");
  EXPECT_EQ(used.copies, 2);
  EXPECT_EQ(used.orientation, kLandscape);
  // Cancelled: nothing changes.
  rig.program.commands.DispatchCommand(204);
  EXPECT_EQ(rig.program.printing.PrinterName(), "Laser");
}

TEST(PrintingTest, TheMenuShowsThePrintSwitchesAndTheFont) {
  PrintRig rig;
  rig.program.parts.LoadMenus();
  rig.program.commands.DispatchCommand(126);
  rig.program.commands.DispatchCommand(930);
  EXPECT_TRUE(rig.program.menus.Find(126)->checked);
  EXPECT_FALSE(rig.program.menus.Find(127)->checked);
  EXPECT_TRUE(rig.program.menus.Find(930)->checked);
  EXPECT_FALSE(rig.program.menus.Find(921)->checked);
  for (const int id : {204, 126, 127, 161, 921, 930}) {
    EXPECT_TRUE(rig.program.menus.Find(id)->enabled) << id;
  }
}

TEST(PrintingTest, ThePrintSettingsGoToTheSettingsFileAndBack) {
  PrintRig rig;
  Printing& printing = rig.program.printing;
  printing.printToLst = true;
  printing.printerAlwaysOn = true;
  printing.SetPrinterFont(10);  // "Terminal, 20" of the menu
  printing.SetPrinterOrientation(kLandscape);
  SettingsRecord record;
  GatherSettings(rig.program, record);
  EXPECT_TRUE(record.printToLst);
  EXPECT_FALSE(record.printToFile);
  EXPECT_TRUE(record.printerAlwaysOn);
  EXPECT_EQ(record.printerFont, 10);
  EXPECT_EQ(record.printerOrientation, kLandscape);

  PrintRig other;
  ApplySettings(other.program, record);
  EXPECT_EQ(other.program.printing.PrinterFont(), 10) << "the font the menu offers comes back";
  EXPECT_EQ(other.program.printing.PrinterOrientation(), kLandscape);
  EXPECT_TRUE(other.program.printing.printToLst);
  record.printerFont = 11;
  ApplySettings(other.program, record);
  EXPECT_EQ(other.program.printing.PrinterFont(), 1) << "outside 1..10";
}

}  // namespace
}  // namespace zel
