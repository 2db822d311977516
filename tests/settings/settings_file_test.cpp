#include "settings/settings_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "support/flock_files.h"
#include "support/settings_records.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// The last line gets its line end too, as in the writer's output, so the result can be compared
// with a whole file.
std::string CrLfLines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (const std::string_view line : lines) {
    text.append(line);
    text.append("\r\n");
  }
  return text;
}

// True when the lines appear one after the other, each a whole line of text.
bool HasLines(const std::string& text, std::initializer_list<std::string_view> lines) {
  // The line end put in front of both strings lets the first line match and keeps partial words
  // out: "LANGUAGE" is found neither within "PTRLANGUAGE" nor at the start of "LANGUAGEID".
  return ("\r\n" + text).find("\r\n" + CrLfLines(lines)) != std::string::npos;
}

using test::AlternativeRecord;
using test::FullRecord;
using test::ThirdRecord;

// The pseudo-terminal lines: the local command, and the SSH destination beside it.
SettingsRecord ProgramLineRecord(int port) {
  SettingsRecord r = FullRecord();
  r.currentPort = port;
  r.localCommand = "tmux new -A -s work";
  r.sshDestination = "alice@gcos-gw.example:2222";
  return r;
}

// Starts from a default record, so in a round trip an item the writer left out comes back as its
// default and shows up as a difference.
SettingsRecord Parsed(std::string_view text, const SettingsReadOptions& options = {}) {
  SettingsRecord record;
  ParseSettingsText(text, record, options);
  return record;
}

// --- the text

TEST(SettingsTextTest, FullRecordIsWrittenInTableOrder) {
  const std::string expected = CrLfLines({
      "11", "BTYPE", "3", "BUTTONFRAME", "DIRECTION", "-1", "SCRSIZE", "25", "132",
      "LINE", "1", "2", "2", "LINESPEED", "11",
      "C", "255", "16711680", "COLHIGH", "65280", "8421504", "COLFRAME", "12632256", "128",
      "COLOR", "16777215", "COLOR", "8388608", "COLOR", "3",
      "F", "12", "FONTSIZE", "14", "T", "7", "Y", "0", "R", "15", "30",
      "TERMMARG", "1", "2", "3", "4", "RECLF", "SENDLF", "PORT3",
      "NETHOST", "Host.Example", "NETPORT", "2323", "TELNETREFUSE", "WINSOCK", "/usr/lib/WinSock", "M1",
      "MAXSAVESCR", "5", "MAXDISKSCR", "6", "MEMLOW", "USEXON",
      "DISPSCREENCOPY", "AUTOSCREENCOPY", "SAVESCREENCOPY", "INTELLIGENTCOPY", "SINGLECLICK",
      "TWOCOL", "BUTTTWOCOL", "SOFTSCROLL", "CURSORBLOCK", "CURSORWAIT", "2000", "MD", "9",
      "TERM", "2", "TERMSUBTYPE", "1", "RECT", "TRUE", "Mine.but",
      "ARGSFILE", "Args.arg", "PHONEFILE", "Phones.phn", "PICFILE", "Back.bmp",
      "LANGUAGEID", "4", "PTRLANGUAGEID", "5", "PTRTOFILE", "PTRTOLST", "PTRALWAYSON",
      "PTRFONT", "2", "PTRORIENT", "2", "BUTTFONT", "3", "SCROLLBARS",
      "SCROLLBACK", "500", "SCROLLBACKPOS", "10", "20", "300", "400", "SCROLLBACKSHOW",
      "HISTORYLINES", "2500",
      "MAXIMIZED", "MINIMIZED", "KEYCLICK", "BUTTONCLICK", "AUTOTAB", "SINGLE",
      "USECOLORATTRIB", "USEALTMENU", "SENDALTSEQ", "BACKSPACEDEL", "EXITONCLOSE",
      "HOSTMAXFILES", "50", "HOSTMAXMB", "20", "HOSTCLIPBOARD",
      "3DEFFECT", "3", "INQTHRESH", "900", "LFTHRESH", "20", "SCREENSIZE", "640", "480",
      "PF", "1", "pf one", "SF", "1", "sf one", "SF", "6", "sf six", "PF", "12", "pf twelve",
      "SPECKEY", "1", "spec one", "SPECKEY", "9", "spec nine",
      "ALTKEY", "1", "alt a", "ALTKEY", "26", "alt z",
      "XPOS", "17", "YPOS", "9",
  });
  EXPECT_EQ(FormatSettingsText(FullRecord()), expected);
}

TEST(SettingsTextTest, EveryRecordVariantSurvivesWritingAndReading) {
  const struct {
    const char* name;
    SettingsRecord record;
  } kCases[] = {
      {"first of each pair", FullRecord()},
      {"second of each pair, tables by name", AlternativeRecord()},
      {"COM4, menu without Alt", ThirdRecord()},
      {"the local line", ProgramLineRecord(5)},
      {"the SSH line", ProgramLineRecord(6)},
      {"defaults", SettingsRecord{}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string text = FormatSettingsText(c.record);
    const SettingsRecord back = Parsed(text);
    EXPECT_TRUE(back == c.record);
    EXPECT_EQ(FormatSettingsText(back), text);
  }
}

TEST(SettingsTextTest, AlternativeKeywordsAreWritten) {
  const std::string text = FormatSettingsText(AlternativeRecord());
  // These are the second keywords of their pairs. They are written out, not merely implied by
  // leaving out the first.
  for (const std::string_view keyword :
       {"PORTNET", "M0", "NOMEMLOW", "CURSORUNDER", "NOSCROLLBARS", "NOAUTOTAB", "MULTI",
        "NOUSECOLORATTRIB", "USESHORTMENU", "BACKSPACEBS"}) {
    EXPECT_TRUE(HasLines(text, {keyword})) << keyword;
  }
  EXPECT_TRUE(HasLines(text, {"LANGUAGE", "German"}));
  EXPECT_TRUE(HasLines(text, {"PTRLANGUAGE", "Danish"}));
  EXPECT_TRUE(HasLines(FormatSettingsText(ThirdRecord()), {"PORT4"}));
  EXPECT_TRUE(HasLines(FormatSettingsText(ThirdRecord()), {"USENOALTMENU"}));
}

// The conditions under which the writer leaves an item out.
TEST(SettingsTextTest, WriterLeavesOutWhatIsNotInForce) {
  const struct {
    const char* name;
    void (*change)(SettingsRecord&);
    std::initializer_list<std::string_view> present;
    std::string_view absent;
  } kCases[] = {
      {"RECT needs a buttons file", [](SettingsRecord& r) { r.buttonsFile.clear(); },
       {"TERMSUBTYPE", "1", "ARGSFILE"}, "RECT"},
      {"RECT needs the save switch", [](SettingsRecord& r) { r.saveButtons = false; },
       {"TERMSUBTYPE", "1", "ARGSFILE"}, "RECT"},
      {"a table number wins over its name",
       [](SettingsRecord& r) { r.screenTableName = "German"; }, {"LANGUAGEID", "4"},
       "LANGUAGE"},
      {"USEXON only for 1", [](SettingsRecord& r) { r.lineXon = 2; },
       {"MEMLOW", "DISPSCREENCOPY"}, "USEXON"},
      {"XPOS only with SAVESCREENCOPY", [](SettingsRecord& r) { r.saveScreenCopy = false; },
       {"AUTOSCREENCOPY", "INTELLIGENTCOPY"}, "XPOS"},
      {"SCROLLBACKPOS only with SCROLLBACK",
       [](SettingsRecord& r) { r.scrollBack.enabled = false; }, {"SCROLLBARS", "SCROLLBACKSHOW"},
       "SCROLLBACKPOS"},
      {"black is no COLOR", [](SettingsRecord& r) { r.colours = {0, 3}; },
       {"COLFRAME", "12632256", "128", "COLOR", "3", "F"}, "COLOR\r\n0"},
      {"no port keyword for an unknown port", [](SettingsRecord& r) { r.currentPort = 7; },
       {"SENDLF", "NETHOST"}, "PORT3"},
      {"a text ends at its line end",
       [](SettingsRecord& r) { r.hostName = "a.host\r\nTERM"; }, {"NETHOST", "a.host", "NETPORT"},
       "a.host\r\nTERM"},
      {"a text of only a line end is empty",
       [](SettingsRecord& r) { r.winsockPath = "\n/lib"; }, {"2323", "TELNETREFUSE", "M1"},
       "WINSOCK"},
      {"TELNETREFUSE only when on", [](SettingsRecord& r) { r.telnetRefuseAll = false; },
       {"NETPORT", "2323", "WINSOCK"}, "TELNETREFUSE"},
      {"an empty key is not written", [](SettingsRecord& r) { r.pfKeys[11] = ""; },
       {"SF", "6", "sf six", "SPECKEY"}, "pf twelve"},
      {"the host's limits only when set",
       [](SettingsRecord& r) {
         r.hostMaxFiles = 0;
         r.hostMaxMegabytes = 0;
       },
       {"EXITONCLOSE", "HOSTCLIPBOARD", "3DEFFECT"}, "HOSTMAX"},
      {"HOSTCLIPBOARD only when on", [](SettingsRecord& r) { r.hostClipboard = false; },
       {"HOSTMAXMB", "20", "3DEFFECT"}, "HOSTCLIPBOARD"},
      {"no Backspace keyword while the terminal type decides",
       [](SettingsRecord& r) { r.backspace = kBackspaceByTerminalType; },
       {"SENDALTSEQ", "EXITONCLOSE"}, "BACKSPACEDEL"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SettingsRecord record = FullRecord();
    c.change(record);
    const std::string text = FormatSettingsText(record);
    EXPECT_TRUE(HasLines(text, c.present)) << text;
    EXPECT_FALSE(HasLines(text, {c.absent})) << text;
  }
}

// The match is on whole lines, so one character more would fail: 50 h's must come out as exactly
// 40 and 100 k's as exactly 80.
TEST(SettingsTextTest, TextsAreCutToTheirWidthsWhenWritten) {
  SettingsRecord record;
  record.hostName = std::string(50, 'h');
  record.pfKeys[0] = std::string(100, 'k');
  const std::string text = FormatSettingsText(record);
  EXPECT_TRUE(HasLines(text, {"NETHOST", std::string(40, 'h')}));
  EXPECT_TRUE(HasLines(text, {"PF", "1", std::string(80, 'k')}));
}

TEST(SettingsTextTest, TheProgramLinesHaveTheirKeywordsAndTheirTextsAreNeverCut) {
  const std::string text = FormatSettingsText(ProgramLineRecord(5));
  EXPECT_TRUE(HasLines(text, {"PORTLOCAL"}));
  EXPECT_TRUE(HasLines(text, {"TELNETREFUSE", "LOCALCOMMAND", "tmux new -A -s work", "SSHHOST",
                              "alice@gcos-gw.example:2222", "WINSOCK"}));
  EXPECT_TRUE(HasLines(FormatSettingsText(ProgramLineRecord(6)), {"PORTSSH"}));
  // Cut short, a command would be another one: too long a value is neither taken nor written.
  const std::string command = "rm -r /tmp/zel-work/" + std::string(1100, 'x');
  const SettingsRecord read = Parsed("7\nLOCALCOMMAND\n" + command + "\nSSHHOST\n" +
                                     std::string(300, 'h') + "\nPORTLOCAL\n");
  EXPECT_EQ(read.localCommand, "");
  EXPECT_EQ(read.sshDestination, "");
  EXPECT_EQ(read.currentPort, 5) << "the keywords after them are read";
  SettingsRecord record;
  record.localCommand = command;
  EXPECT_EQ(FormatSettingsText(record).find("LOCALCOMMAND"), std::string::npos);
  // Empty: the login shell; nothing is written.
  EXPECT_EQ(FormatSettingsText(SettingsRecord{}).find("LOCALCOMMAND"), std::string::npos);
}

TEST(SettingsTextTest, PortAIsReadAsCom1AndWrittenAsPort1) {
  // PORTA comes after PORTNET and wins. The record keeps only the port number, so the letter form
  // cannot come back when it is written.
  const std::string text = FormatSettingsText(Parsed("7\nPORTNET\nPORTA\n"));
  EXPECT_TRUE(HasLines(text, {"PORT1"}));
  EXPECT_EQ(text.find("PORTA"), std::string::npos);
}

// The state before each read: the flags the reader resets are on, and the items the cases
// keep or extend have values of their own.
SettingsRecord Before() {
  SettingsRecord r;
  r.maximised = true;
  r.minimised = true;
  r.scrollBars = true;
  r.fontChoice = 5;
  r.printerFont = 3;
  r.buttonFont = 4;
  r.pfKeys[0] = "before";
  r.hostName = "before.host";
  r.buttonsFile = "cmd.but";
  r.colours = {1};
  r.backspace = kBackspaceBs;
  r.hostMaxFiles = 7;
  r.hostMaxMegabytes = 8;
  r.hostClipboard = true;
  return r;
}

// What every read sets afresh: a file that does not name them has their defaults (what a
// host may do is never carried over from the file read before).
void Resets(SettingsRecord& r) {
  r.maximised = false;
  r.minimised = false;
  r.scrollBars = false;
  r.backspace = kBackspaceByTerminalType;
  r.hostMaxFiles = 0;
  r.hostMaxMegabytes = 0;
  r.hostClipboard = false;
}

// The expected record is described as a change to Before() and not in full, so any field the case
// does not mention must keep its earlier value.
struct ReadCase {
  const char* name;
  std::string_view text;
  bool buttonsFileOnCommandLine;
  // Turns Before() into the record expected after the read.
  void (*expect)(SettingsRecord&);
};

constexpr ReadCase kReadCases[] = {
    {"only the first line", "12\r\n", false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 12;
     }},
    {"an empty text keeps even the line speed", "", false, Resets},
    {"the reset flags are on when named", "7\nMAXIMIZED\nMINIMIZED\nSCROLLBARS\n", false,
     [](SettingsRecord& r) {
       Resets(r);
       r.maximised = true;
       r.minimised = true;
       r.scrollBars = true;
       r.lineSpeed = 7;
     }},
    {"NOSCROLLBARS", "7\nNOSCROLLBARS", false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
     }},
    {"TERM by number", "7\nTERM\n13\n", false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
       r.terminalType = 13;
     }},
    {"TERM xterm by name, in any case", "7\nTERM\nXterm\n", false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
       r.terminalType = 13;
     }},
    {"T 15 gives 2", "7\nT\n15\n", false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
       r.fontChoice = 2;
     }},
    {"T 13 gives 2", "7\nT\n13\n", false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
       r.fontChoice = 2;
     }},
    {"T 12 is kept", "7\nT\n12\n", false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
       r.fontChoice = 12;
     }},
    {"T -1 gives 2", "7\nT\n-1\n", false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
       r.fontChoice = 2;
     }},
    {"T 0 keeps the current choice", "7\nT\n0\n", false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
     }},
    {"PTRFONT and BUTTFONT 0 keep, PTRORIENT 4 sets",
     "7\nPTRFONT\n0\nBUTTFONT\n0\nPTRORIENT\n4\n", false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
       r.printerOrientation = 4;
     }},
    {"PF 13 drops its text line, even one that looks like a keyword",
     "7\nPF\n13\nTERM\nLFTHRESH\n3\n", false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
       r.lfThreshold = 3;
     }},
    {"key numbers at the edges of their ranges",
     "7\nPF\n12\ntwelve\nSF\n0\nzero\nSPECKEY\n9\nnine\nSPECKEY\n10\nten\n"
     "ALTKEY\n26\nz\nALTKEY\n27\nbad\nSF\n-1\nminus\n",
     false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
       // Keys 12, 9 and 26 land in the last slots, 11, 8 and 25. SF 0, SF -1, SPECKEY 10 and
       // ALTKEY 27 are out of range; their texts are read and dropped.
       r.pfKeys[11] = "twelve";
       r.specialKeys[8] = "nine";
       r.altKeys[25] = "z";
     }},
    {"an empty key text undefines the key", "7\nPF\n1\n\nTERM\n4\n", false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
       // Before() gave this key a text, so the empty line has to overwrite it. TERM behind it
       // shows that the empty line was used up as the value.
       r.pfKeys[0] = "";
       r.terminalType = 4;
     }},
    {"PORTA selects COM1", "7\nPORTNET\nPORTA\n", false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
       r.currentPort = 1;
     }},
    {"PORTB selects COM2", "7\nPORTB\n", false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
       r.currentPort = 2;
     }},
    {"lines that are not keywords are skipped",
     "7\nFUTUREKEYWORD\n8\nterm\n TERM\nTERM \n\nLFTHRESH\n3\n", false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
       r.lfThreshold = 3;
     }},
    {"value lines missing at the end read empty", "7\nTERMMARG\n5", false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
       // Missing values count as 0 and do not keep the old margins: only the 5 is there, so the
       // other three become 0.
       r.margins = {5, 0, 0, 0};
     }},
    {"a text missing at the end reads empty", "7\nNETHOST\n", false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
       r.hostName = "";
     }},
    {"an empty text value is a line of its own", "7\nNETHOST\n\nTERM\n9\n", false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
       r.hostName = "";
       r.terminalType = 9;
     }},
    {"numbers", "7\nSCRSIZE\n 30\n+90\nLINE\n12abc\n7 \nx\nINQTHRESH\n99999999999\n", false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
       // A leading blank or plus sign is accepted, so " 30" and "+90" give 30 and 90. Anything
       // behind the digits, even one blank, makes the value 0, and so does a number too large for
       // the field.
       r.terminalLines = 30;
       r.terminalColumns = 90;
       r.lineStopBits = 0;
       r.lineDataBits = 0;
       r.lineParity = 0;
       r.inqThreshold = 0;
     }},
    {"texts cut to their widths",
     "7\nNETHOST\n0123456789012345678901234567890123456789tail\nPF\n2\n"
     "01234567890123456789012345678901234567890123456789012345678901234567890123456789tail\n",
     false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
       // The width is 40 characters for the host and 80 for a key. The "tail" is cut off within
       // its own line and does not turn up as a line to be read.
       r.hostName = "0123456789012345678901234567890123456789";
       r.pfKeys[1] =
           "01234567890123456789012345678901234567890123456789012345678901234567890123456789";
     }},
    {"RECT name taken", "7\nRECT\nTRUE\nmy.but\nTERM\n3\n", false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
       r.saveButtons = true;
       r.buttonsFile = "my.but";
       r.terminalType = 3;
     }},
    {"RECT name skipped for a buttons file on the command line",
     "7\nRECT\nTRUE\nmy.but\nTERM\n3\n", true,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
       r.saveButtons = true;
       // The name line is still used up, so TERM is read as a keyword, but buttonsFile keeps the
       // "cmd.but" of Before().
       r.terminalType = 3;
     }},
    {"RECT with any other text is off", "7\nRECT\nyes\nx.but\n", false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
       // Only the switch depends on the word TRUE; the file name is taken either way.
       r.buttonsFile = "x.but";
     }},
    {"lines end at LF, CR LF or a lone CR", "7\rTERM\r\n3\nLFTHRESH\r4\r\rNETHOST\r\r\n", false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
       r.terminalType = 3;
       r.lfThreshold = 4;
       // After NETHOST comes CR, then CR LF. The first ends the keyword line and the pair counts
       // as one line end, leaving an empty line between them as the host name. The two CRs after
       // the 4 likewise make an empty line, which is skipped as unknown.
       r.hostName = "";
     }},
    {"COLOR adds each time", "7\nCOLOR\n255\nCOLOR\n65280\n", false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
       // The list is not emptied by a read, so the 1 from Before() stays in front.
       r.colours = {1, 255, 65280};
     }},
    {"the last one wins", "7\nTERM\n3\nTERM\n4\nLINESPEED\n9\n", false,
     [](SettingsRecord& r) {
       Resets(r);
       // LINESPEED overrides the 7 of the first line because it is read later.
       r.lineSpeed = 9;
       r.terminalType = 4;
     }},
    {"Y takes its value line", "7\nY\nTERM\nLFTHRESH\n3\n", false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
       r.lfThreshold = 3;
     }},
    {"USEXON sets 1", "7\nUSEXON\n", false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
       r.lineXon = 1;
     }},
    {"SCROLLBACK enables", "7\nSCROLLBACK\n300\n", false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
       r.scrollBack.enabled = true;
       r.scrollBack.lines = 300;
     }},
    {"XPOS and YPOS read without SAVESCREENCOPY", "7\nYPOS\n5\nXPOS\n6\n", false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
       // The reader sets no condition here, although the writer leaves XPOS out without
       // SAVESCREENCOPY.
       r.cursorColumn = 6;
       r.cursorLine = 5;
     }},
    {"what a host may do", "7\nHOSTCLIPBOARD\nHOSTMAXFILES\n3\nHOSTMAXMB\n2\n", false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
       r.hostClipboard = true;
       r.hostMaxFiles = 3;
       r.hostMaxMegabytes = 2;
     }},
    {"BACKSPACEDEL chooses DEL", "7\nBACKSPACEDEL\n", false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
       r.backspace = kBackspaceDel;
     }},
    {"the last Backspace keyword wins", "7\nBACKSPACEDEL\nBACKSPACEBS\n", false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
       r.backspace = kBackspaceBs;
     }},
    {"a file written before the Backspace keywords leaves it to the terminal type",
     "7\nTERM\n6\nSENDALTSEQ\nEXITONCLOSE\n3DEFFECT\n2\n", false,
     [](SettingsRecord& r) {
       // The kBackspaceBs of Before() is gone as well: with no Backspace keyword in the text, the
       // reset value stands.
       Resets(r);
       r.lineSpeed = 7;
       r.terminalType = 6;
       r.sendAltSequences = true;
       r.exitWhenPortClosed = true;
       r.frameStyle = 2;
     }},
    {"a screen size of no lines or columns keeps the size in force",
     "7\nSCRSIZE\n0\n80\nSCRSIZE\n24\n-5\nSCRSIZE\n\n\n", false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
     }},
    {"tables by number and by name", "7\nLANGUAGE\nGerman\nLANGUAGEID\n3\nPTRLANGUAGE\nDk\n",
     false,
     [](SettingsRecord& r) {
       Resets(r);
       r.lineSpeed = 7;
       r.screenTableName = "German";
       // Number and name are separate fields and both are kept; which of them counts is settled
       // when the record is written.
       r.screenTableNumber = 3;
       r.printerTableName = "Dk";
     }},
};

TEST(SettingsTextTest, ReadingRules) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.name);
    SettingsRecord expected = Before();
    c.expect(expected);
    SettingsRecord actual = Before();
    ParseSettingsText(c.text, actual, {c.buttonsFileOnCommandLine});
    // The texts come first because a difference in them can be read in the failure message. The
    // comparison below also covers what the writer leaves out, such as a cursor column without
    // SAVESCREENCOPY.
    EXPECT_EQ(FormatSettingsText(actual), FormatSettingsText(expected));
    EXPECT_TRUE(actual == expected);
  }
}

// --- the file and its lock

// Files over the real file system with the platform's lock: an exclusive flock on an open
// file, which a second open file of the same process also meets.

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's in this very buffer, so it must be a writable
    // string, and dir_ is taken from it only afterwards.
    std::string pattern = (fs::temp_directory_path() / "zel-settings-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    name_ = (dir_ / "Mine.ZEL").string();
  }
  void TearDown() override {
    // The overload with an error code does not throw, so trouble in the clean-up cannot hide the
    // result of the test.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  static void WriteText(const fs::path& path, const std::string& text) {
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before the test goes on. Binary mode keeps the line ends as given.
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  test::FlockFiles files_;
  fs::path dir_;
  std::string name_;
};

TEST_F(SettingsFileTest, ReadTakesTheLockAndShutsOutASecondCopy) {
  WriteText(name_, "9\r\nTERM\r\n5\r\n");
  SettingsFile first(files_);
  SettingsRecord record;
  ASSERT_TRUE(first.Read(name_, record));
  EXPECT_EQ(record.lineSpeed, 9);
  EXPECT_EQ(record.terminalType, 5);
  EXPECT_TRUE(first.Locked());
  // A lock of one's own does not count as in use; the same question from the second object gives
  // true.
  EXPECT_FALSE(first.InUse(name_));

  SettingsFile second(files_);
  EXPECT_TRUE(second.InUse(name_));
  SettingsRecord untouched = Before();
  EXPECT_FALSE(second.Read(name_, untouched));
  // A refused read must not touch the record at all, not even the flags that parsing sets back.
  EXPECT_TRUE(untouched == Before());
  EXPECT_FALSE(second.Locked());

  first.Release();
  EXPECT_FALSE(second.InUse(name_));
  EXPECT_TRUE(second.Read(name_, untouched));
}

// One object holds one lock at a time: once the second file is read, another copy can open the
// first.
TEST_F(SettingsFileTest, ReadingAnotherFileReleasesTheFirst) {
  const std::string other = (dir_ / "other.set").string();
  WriteText(name_, "1\n");
  WriteText(other, "2\n");
  SettingsFile file(files_);
  SettingsRecord record;
  ASSERT_TRUE(file.Read(name_, record));
  ASSERT_TRUE(file.Read(other, record));
  EXPECT_EQ(record.lineSpeed, 2);
  SettingsFile second(files_);
  EXPECT_FALSE(second.InUse(name_));
  EXPECT_TRUE(second.InUse(other));
}

TEST_F(SettingsFileTest, ReadFailsWithoutChangeOrLockForWhatIsNoSettingsFileAndSaysWhy) {
  const fs::path directory = dir_ / "dir.zel";
  fs::create_directory(directory);
  const fs::path fifo = dir_ / "fifo.zel";
  // Opening a pipe for reading normally blocks until a writer appears, so the kind of file has to
  // be found out without waiting on it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path large = dir_ / "large.zel";
  WriteText(large, "1\n");
  // One byte over the limit. The file still begins with a valid line speed, so size is the reason
  // that must be reported.
  fs::resize_file(large, SettingsFile::kMaxFileBytes + 1);
  const fs::path notes = dir_ / "notes.txt";
  // The note holds a real keyword with usable values. Were the first line not checked, SCRSIZE
  // would set the terminal to 1 by 1.
  const std::string noteText = "Shopping\nMILK\nSCRSIZE\n1\n1\n";
  WriteText(notes, noteText);
  const struct {
    fs::path path;
    const char* reason;
  } cases[] = {{dir_ / "missing.zel", "No such file or directory"},
               {directory, "it is a folder"},
               {fifo, "it is not a regular file"},
               {large, "it is larger than 16 MB"},
               {notes, SettingsFile::kNotSettingsReason}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    SettingsFile file(files_);
    SettingsRecord record = Before();
    std::string problem;
    EXPECT_FALSE(file.Read(c.path.string(), record, {}, &problem));
    EXPECT_EQ(problem, c.reason);
    EXPECT_TRUE(record == Before());
    EXPECT_FALSE(file.Locked());
    // Asked of the platform directly, so a lock that was taken for the check and left behind would
    // be seen.
    EXPECT_FALSE(files_.InUse(c.path.string()));
  }
  EXPECT_EQ(ReadText(notes), noteText);
}

// The first line decides: a whole number, a known keyword, or no text at all. "12 eggs" fails
// because something follows the digits, and a keyword further down does not rescue a foreign first
// line. The last literal is split because E would be read as another hex digit.
TEST(SettingsTextTest, WhatCountsAsASettingsFile) {
  EXPECT_TRUE(LooksLikeSettingsText(""));
  EXPECT_TRUE(LooksLikeSettingsText("7\r\nTERM\r\n6\r\n"));
  EXPECT_TRUE(LooksLikeSettingsText(" -3\n"));
  EXPECT_TRUE(LooksLikeSettingsText("BTYPE\r\n2\r\n"));  // it lost its first line
  EXPECT_FALSE(LooksLikeSettingsText("Shopping list\nTERM\n6\n"));
  EXPECT_FALSE(LooksLikeSettingsText("12 eggs\n"));
  EXPECT_FALSE(LooksLikeSettingsText("\x7f" "ELF"));
}

TEST_F(SettingsFileTest, AFileThatLostItsFirstLineKeepsItsFirstKeywordAndGetsTheLineBack) {
  WriteText(name_, "TERM\r\n5\r\nNETPORT\r\n2323\r\n");
  SettingsFile file(files_);
  SettingsRecord record = Before();
  // Kept from before the read, since the file has no line speed to offer: its first line, TERM,
  // must be taken as a keyword and the old speed must stay.
  const int lineSpeed = record.lineSpeed;
  ASSERT_TRUE(file.Read(name_, record));
  EXPECT_EQ(record.terminalType, 5);
  EXPECT_EQ(record.hostPort, 2323);
  EXPECT_EQ(record.lineSpeed, lineSpeed);
  ASSERT_TRUE(file.Write(name_, record));
  EXPECT_EQ(ReadText(name_).rfind(std::to_string(lineSpeed) + "\r\n", 0), 0u);
}

TEST_F(SettingsFileTest, TheNewFileHasTheOldPermissionsWhateverTheCreationMask) {
  // The creation mask belongs to the whole process. It is put back in the last line of the test,
  // so the checks after this point are EXPECT and not ASSERT, which would return early.
  const ::mode_t mask = ::umask(0);
  WriteText(name_, "1\n");
  fs::permissions(name_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  SettingsFile file(files_);
  // With the mask at 0, nothing but the writer itself can bring the new file to 0640, the mode of
  // the old one.
  EXPECT_TRUE(file.Write(name_, FullRecord()));
  EXPECT_EQ(fs::status(name_).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // A file that did not exist gets the usual permissions of new files.
  ::umask(077);
  const std::string fresh = (dir_ / "fresh.zel").string();
  EXPECT_TRUE(file.Write(fresh, FullRecord()));
  // With the mask 077, the usual 0666 for new files becomes 0600.
  EXPECT_EQ(fs::status(fresh).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  ::umask(mask);
}

TEST_F(SettingsFileTest, WriteReplacesTheFileInOneStepAndKeepsTheLock) {
  WriteText(name_, "9\n");
  SettingsFile file(files_);
  SettingsRecord record;
  ASSERT_TRUE(file.Read(name_, record));
  // Opened before the write and kept open: on a POSIX system this stream goes on reading the old
  // file after the name has passed to the new one.
  std::ifstream opened_before(name_, std::ios::binary);

  record.terminalType = 3;
  ASSERT_TRUE(file.Write(name_, record));
  EXPECT_EQ(ReadText(name_), FormatSettingsText(record));
  EXPECT_FALSE(fs::exists(name_ + ".new"));
  // The old file was replaced, not rewritten in place: a reader that had it open still
  // sees it whole.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(opened_before), {}), "9\n");

  // The lock now guards the new file.
  EXPECT_TRUE(file.Locked());
  SettingsFile second(files_);
  // An flock belongs to the open file and not to its name, so the lock on the replaced file would
  // no longer guard this name. The writer has to hold one on the new file.
  EXPECT_TRUE(second.InUse(name_));
  SettingsRecord other;
  EXPECT_FALSE(second.Read(name_, other));
}

TEST_F(SettingsFileTest, WriteWithoutALockCreatesTheFileAndTakesNoLock) {
  SettingsFile file(files_);
  ASSERT_TRUE(file.Write(name_, FullRecord()));
  EXPECT_EQ(ReadText(name_), FormatSettingsText(FullRecord()));
  // Writing keeps a lock that exists but does not create one; here no Read came first.
  EXPECT_FALSE(file.Locked());
  EXPECT_FALSE(files_.InUse(name_));
}

TEST_F(SettingsFileTest, WriteKeepsPermissionsAndSymbolicLinks) {
  const fs::path real = dir_ / "real.zel";
  WriteText(real, "1\n");
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
  const fs::path link = dir_ / "link.zel";
  fs::create_symlink(real, link);

  SettingsFile file(files_);
  ASSERT_TRUE(file.Write(link.string(), FullRecord()));
  // Renaming a new file over the link would turn it into a plain file and leave real.zel with its
  // old text. The replacement therefore has to happen at the link's target.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadText(real), FormatSettingsText(FullRecord()));
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

// Each case makes the write fail at a different point: no folder for the new file, a new file that
// cannot be created, and a target that cannot be replaced. The lock is taken on name_ beforehand,
// and two of the cases write to another name, so a failed move to a new name must leave the old
// lock in place too.
TEST_F(SettingsFileTest, FailedWriteLeavesTheOldFileAndTheLock) {
  const struct {
    const char* name;
    void (*prepare)(const fs::path& dir, const std::string& name);
    std::string (*target)(const fs::path& dir, const std::string& name);
  } kCases[] = {
      {"directory missing", [](const fs::path&, const std::string&) {},
       [](const fs::path& dir, const std::string&) { return (dir / "none" / "x.zel").string(); }},
      {"new file cannot be created",
       [](const fs::path&, const std::string& name) {
         fs::create_directory(name + ".new");
         // A file inside keeps the folder from being removed as an empty one, so the name with
         // ".new" stays blocked.
         std::ofstream(name + ".new/keep") << "x";
       },
       [](const fs::path&, const std::string& name) { return name; }},
      {"cannot rename over a directory",
       [](const fs::path& dir, const std::string&) { fs::create_directory(dir / "d.zel"); },
       [](const fs::path& dir, const std::string&) { return (dir / "d.zel").string(); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteText(name_, "9\n");
    c.prepare(dir_, name_);
    SettingsFile file(files_);
    SettingsRecord record;
    ASSERT_TRUE(file.Read(name_, record));

    const std::string target = c.target(dir_, name_);
    EXPECT_FALSE(file.Write(target, FullRecord()));
    EXPECT_EQ(ReadText(name_), "9\n");
    // Only a leftover regular file counts as a fault, because in the second case the test itself
    // put a folder there.
    EXPECT_FALSE(fs::exists(target + ".new") && fs::is_regular_file(target + ".new"));
    EXPECT_TRUE(file.Locked());
    // Asked through another object, so the lock is seen to work and not merely to be remembered by
    // its owner.
    EXPECT_TRUE(SettingsFile(files_).InUse(name_));
    file.Release();
    std::error_code ignored;
    fs::remove_all(name_ + ".new", ignored);
  }
}

// The second object never read the file, so the writer itself must notice the foreign lock before
// it replaces anything.
TEST_F(SettingsFileTest, WriteRefusesAFileAnotherCopyHasLocked) {
  WriteText(name_, "9\n");
  SettingsFile first(files_);
  SettingsRecord record;
  ASSERT_TRUE(first.Read(name_, record));
  SettingsFile second(files_);
  EXPECT_FALSE(second.Write(name_, FullRecord()));
  EXPECT_EQ(ReadText(name_), "9\n");
}

TEST_F(SettingsFileTest, WritingUnderAnotherNameMovesTheLockThere) {
  const std::string other = (dir_ / "Saved As.zel").string();
  WriteText(name_, "9\n");
  SettingsFile file(files_);
  SettingsRecord record;
  ASSERT_TRUE(file.Read(name_, record));
  ASSERT_TRUE(file.Write(other, record));
  // Both names are asked of the platform, so a lock left on the old file would be found even if
  // the object had forgotten it.
  EXPECT_FALSE(files_.InUse(name_));
  EXPECT_TRUE(files_.InUse(other));
}

// A long name is the file it names: a cut one would write the settings somewhere else.
TEST_F(SettingsFileTest, LongNamesAreTakenWhole) {
  const std::string name = dir_.string() + "/" + std::string(100, 'A') + ".zel";
  SettingsFile file(files_);
  SettingsRecord written;
  written.hostName = "long.example";
  ASSERT_TRUE(file.Write(name, written));
  EXPECT_TRUE(fs::exists(name));
  // Exactly one entry in the folder rules out both a file under a shortened name and a leftover
  // temporary one.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
  SettingsRecord record;
  ASSERT_TRUE(file.Read(name, record));
  EXPECT_EQ(record.hostName, "long.example");
  // A name beyond the limit is refused as a whole and is not cut down to one that exists.
  EXPECT_FALSE(file.Read(name + std::string(SettingsFile::kMaxName, 'x'), record));
}

}  // namespace
}  // namespace zel
