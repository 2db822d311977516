#include "app/command_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "comm/port_types.h"

namespace zel {

// Lists the targets a result gives, so a failing case shows what differs.
void PrintTo(const CommandLineResult& r, std::ostream* out) {
  auto text = [out](const std::string& name, const std::optional<std::string>& value) {
    if (value) *out << name << "=\"" << *value << "\" ";
  };
  auto flag = [out](const char* name, const std::optional<bool>& value) {
    if (value) *out << name << "=" << *value << " ";
  };
  if (r.currentPort) *out << "currentPort=" << *r.currentPort << " ";
  if (r.lineSpeedIndex) *out << "lineSpeedIndex=" << *r.lineSpeedIndex << " ";
  if (r.hostPort) *out << "hostPort=" << *r.hostPort << " ";
  flag("initPort", r.initPort);
  flag("hostActivity", r.hostActivity);
  flag("singleInstance", r.singleInstance);
  flag("modemUp", r.modemUp);
  flag("timerMode", r.timerMode);
  flag("noReaderThread", r.noReaderThread);
  text("hostName", r.hostName);
  text("localCommand", r.localCommand);
  text("sshDestination", r.sshDestination);
  text("settingsFileName", r.settingsFileName);
  for (std::size_t i = 0; i < r.comDevices.size(); ++i)
    text("com" + std::to_string(i + 1), r.comDevices[i]);
  text("printerDevice", r.printerDevice);
  text("startScript", r.startScript);
  text("keysFile", r.keysFile);
  text("macroPrefix", r.macroPrefix);
  text("backgroundPicture", r.backgroundPicture);
  text("buttonsFile", r.buttonsFile);
  text("screenTableFile", r.screenTableFile);
  text("printerTableFile", r.printerTableFile);
  text("phonebookFile", r.phonebookFile);
  text("telephoneNumber", r.telephoneNumber);
  if (r.timeLimitSeconds) *out << "timeLimitSeconds=" << *r.timeLimitSeconds << " ";
  if (r.workingFolder) {
    *out << "workingFolder=" << (r.workingFolder->userData ? "data folder" : "")
         << "\"" << r.workingFolder->folder << "\" ";
  }
  for (const CommandLineAction& action : r.actions) {
    *out << "action" << static_cast<int>(action.kind) << "=\"" << action.text << "\" ";
  }
  if (r.endProgram) {
    *out << "end status=" << r.exitStatus << " stdout=" << r.printToStdout << " lines:";
    for (const std::string& line : r.outputLines) *out << " [" << line << "]";
  }
}

namespace {

using Params = std::vector<std::string>;
using Kind = CommandLineAction::Kind;

// A row of the table. The name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct Case {
  const char* name;
  Params parameters;
  int pass;
  std::function<void(CommandLineResult&)> expect;  // applied to an empty result
};

// Prints the row's name in place of GoogleTest's default dump of the object.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::string Repeat(char ch, std::size_t count) { return std::string(count, ch); }

// The error line comes first and the complete help text follows it.
std::vector<std::string> HelpAfterError(const std::string& parameter) {
  std::vector<std::string> lines{"Error, illegal parameter : " + parameter};
  for (const std::string& line : CommandLineHelpLines()) lines.push_back(line);
  return lines;
}

// Sets neither exitStatus nor printToStdout, so rows that expect output on stdout add that
// themselves.
void EndsWithHelp(CommandLineResult& r) {
  r.endProgram = true;
  r.outputLines = CommandLineHelpLines();
}

// --help: the help text, then what this system adds to it.
void EndsWithFullHelp(CommandLineResult& r) {
  EndsWithHelp(r);
  for (const std::string& line : CommandLineMoreHelpLines()) r.outputLines.push_back(line);
  r.printToStdout = true;
}

// Starts from an empty result, so a row using it also expects that effects of earlier parameters
// are gone.
void IllegalParameter(CommandLineResult& r, const std::string& parameter) {
  r.endProgram = true;
  r.exitStatus = 2;
  r.outputLines = HelpAfterError(parameter);
}

const Case kCases[] = {
    {"Nothing", {}, 1, [](CommandLineResult&) {}},
    {"PortAndSettingsFile",
     {"COM2", "x.set"},
     1,
     [](CommandLineResult& r) {
       r.currentPort = 2;
       r.settingsFileName = "x.set";
     }},
    {"AbbreviationInLowerCase", {"c3"}, 1, [](CommandLineResult& r) { r.currentPort = 3; }},
    {"LastPortWins", {"COM1", "Com4"}, 1, [](CommandLineResult& r) { r.currentPort = 4; }},
    {"MoIsMono", {"MO"}, 1, [](CommandLineResult&) {}},
    {"ModemUpInFull", {"modemup"}, 1, [](CommandLineResult& r) { r.modemUp = true; }},
    {"NoEffectWords",
     {"VT52", "52", "7200", "72", "DKU7003", "7003", "HELP", "HP", "MONO", "NOMESS", "NM",
      "ALLOWMOUSE", "AM", "FORBIDMOUSE", "FM"},
     1,
     [](CommandLineResult&) {}},
    {"LowestSpeed", {"1200"}, 1, [](CommandLineResult& r) { r.lineSpeedIndex = 4u; }},
    {"HighestSpeed", {"19200"}, 1, [](CommandLineResult& r) { r.lineSpeedIndex = 8u; }},
    {"Switches",
     {"NI", "WT", "SU", "RL"},
     1,
     [](CommandLineResult& r) {
       r.initPort = false;
       r.hostActivity = false;
       r.singleInstance = true;
       r.timerMode = false;
       r.noReaderThread = true;
     }},
    {"OppositeSwitchesWinLast",
     {"WAIT", "NOWAIT", "SINGLE", "MULTI", "READLOOP", "NOREADLOOP"},
     1,
     [](CommandLineResult& r) {
       r.hostActivity = true;
       r.singleInstance = false;
       r.timerMode = true;
       r.noReaderThread = false;
     }},
    {"SettingsFileWithoutValue",
     {"COM2", "SF"},
     1,
     [](CommandLineResult& r) {
       r.currentPort = 2;
       r.settingsFileName = "";
     }},
    {"NoSettingsEmptiesAnEarlierFile",
     {"a.zel", "NS"},
     1,
     [](CommandLineResult& r) { r.settingsFileName = ""; }},
    {"ValueIsNotReadAsOption",
     {"SF", "COM2"},
     1,
     [](CommandLineResult& r) { r.settingsFileName = "COM2"; }},
    {"ValueKeepsItsCase",
     {"si", "Logon.Scr", "HO", "Host.Example"},
     1,
     [](CommandLineResult& r) {
       r.startScript = "Logon.Scr";
       r.hostName = "Host.Example";
       r.currentPort = kPortNetwork;
     }},
    {"ValuesWithoutParameterEmptyTheirTargets",
     {"SI", "X", "MI", "", "PI", "", "RE", "", "NA", "", "NP", "", "PH"},
     1,
     [](CommandLineResult& r) {
       r.startScript = "X";
       r.keysFile = "";
       r.backgroundPicture = "";
       r.buttonsFile = "";
       r.screenTableFile = "";
       r.printerTableFile = "";
       r.phonebookFile = "";
     }},
    {"HostAtTheEndDoesNothing", {"HOST"}, 1, [](CommandLineResult&) {}},

    // The pseudo-terminal lines.
    {"LocalAloneIsTheLoginShell",
     {"LOCAL"},
     1,
     [](CommandLineResult& r) {
       r.currentPort = kPortLocal;
       r.localCommand = "";
     }},
    {"LocalTakesTheCommandAfterIt",
     {"local", "top -d 1", "COM2", "LOCAL", "vim"},
     2,
     [](CommandLineResult& r) {
       r.currentPort = kPortLocal;
       r.localCommand = "vim";
     }},
    {"LocalLeavesTheProgramsOwnParameters",
     {"LOCAL", "HEADLESS", "LOCAL", "--timeout=5", "LOCAL", "logon.scr"},
     1,
     [](CommandLineResult& r) {
       r.currentPort = kPortLocal;
       r.localCommand = "";
       r.timeLimitSeconds = 5;
       r.startScript = "logon.scr";
     }},
    {"ACommandWithBlanksIsACommandWhateverItsWords",
     {"LOCAL", "vim notes.scr"},
     1,
     [](CommandLineResult& r) {
       r.currentPort = kPortLocal;
       r.localCommand = "vim notes.scr";
     }},
    {"ALocalCommandTooLongIsRefusedNotCut",
     {"LOCAL", "echo " + Repeat('a', kMaxLocalCommand)},
     1,
     [](CommandLineResult& r) {
       IllegalParameter(r, "LOCAL: a command longer than 1024 characters");
     }},
    {"SshTakesTheDestination",
     {"SSH", "alice@gw:2222", "HOST", "other"},
     1,
     [](CommandLineResult& r) {
       r.currentPort = kPortSsh;
       r.sshDestination = "alice@gw:2222";
       r.hostName = "other";
     }},
    {"AnSshDestinationThatWouldBeAnOptionIsIllegal",
     {"ssh", "-oProxyCommand=touch x"},
     1,
     [](CommandLineResult& r) {
       IllegalParameter(r, "ssh -oProxyCommand=touch x (it starts with \"-\")");
     }},
    {"SshWithoutADestinationIsIllegal",
     {"SSH"},
     1,
     [](CommandLineResult& r) { IllegalParameter(r, "SSH  (no host given)"); }},
    {"HostSelectsTheNetwork",
     {"HOST", "myhost", "PORT", "23"},
     2,
     [](CommandLineResult& r) {
       r.currentPort = kPortNetwork;
       r.hostName = "myhost";
       r.hostPort = 23;
     }},
    {"AComPortWinsOverHostInAnyOrder",
     {"HO", "myhost", "C2", "C3", "HOST", "other"},
     1,
     [](CommandLineResult& r) {
       r.currentPort = 3;
       r.hostName = "other";
     }},
    {"EmptyValuesOfActingOptionsDoNothing",
     {"PORT", "", "DIR", "", "CALL", "", "DO", "", "HOST"},
     1,
     [](CommandLineResult&) {}},
    {"PortAtTheEndDoesNothing", {"PORT"}, 1, [](CommandLineResult&) {}},
    {"PortNumber", {"PO", "8023"}, 1, [](CommandLineResult& r) { r.hostPort = 8023; }},
    {"PortNotANumberGivesZero", {"PORT", "abc"}, 1, [](CommandLineResult& r) { r.hostPort = 0; }},
    {"PortWithTrailingTextGivesZero",
     {"PORT", "23x"},
     1,
     [](CommandLineResult& r) { r.hostPort = 0; }},
    {"MacroPrefixGiven", {"MP", "Mine"}, 1, [](CommandLineResult& r) { r.macroPrefix = "Mine"; }},
    {"MacroPrefixWithoutValue",
     {"MACROPREFIX"},
     1,
     [](CommandLineResult& r) { r.macroPrefix = "divizer"; }},
    {"CallNumber",
     {"CA", "0-123 456"},
     1,
     [](CommandLineResult& r) { r.telephoneNumber = "0-123 456"; }},
    {"NumberOptionsSwallowTheirValue",
     {"FC", "COM2", "BC", "7", "PA", "1"},
     1,
     [](CommandLineResult&) {}},
    {"HeadlessIsAccepted", {"HEADLESS", "hl"}, 1, [](CommandLineResult&) {}},

    // Values beyond their maximum are cut.
    {"NamesCutAt40",
     {"HOST", Repeat('h', 45), "SI", Repeat('s', 41), "MI", Repeat('m', 41), "MP", Repeat('p', 41),
      "PI", Repeat('i', 41), "RE", Repeat('r', 41), "NA", Repeat('n', 41), "NP", Repeat('t', 41)},
     1,
     [](CommandLineResult& r) {
       // Most values are one character over the limit of 40, so a limit that is off by one would
       // show.
       r.currentPort = kPortNetwork;
       r.hostName = Repeat('h', 40);
       r.startScript = Repeat('s', 40);
       r.keysFile = Repeat('m', 40);
       r.macroPrefix = Repeat('p', 40);
       r.backgroundPicture = Repeat('i', 40);
       r.buttonsFile = Repeat('r', 40);
       r.screenTableFile = Repeat('n', 40);
       r.printerTableFile = Repeat('t', 40);
     }},
    {"PathsCutAt80",
     {"SF", Repeat('f', 81), "PH", Repeat('p', 90), "DIR", Repeat('d', 81)},
     1,
     [](CommandLineResult& r) {
       // The limit for paths is 80, twice that of the names above, and it holds for the text of a
       // directory action too.
       r.settingsFileName = Repeat('f', 80);
       r.phonebookFile = Repeat('p', 80);
       r.actions = {{Kind::EnterDirectory, Repeat('d', 80)}};
     }},
    {"NumberCutAt255",
     {"CALL", Repeat('9', 300)},
     1,
     [](CommandLineResult& r) { r.telephoneNumber = Repeat('9', 255); }},
    {"ScriptCommandCutAt80",
     {"DO", Repeat('c', 81)},
     1,
     [](CommandLineResult& r) {
       // One character over, with no quotes involved; the row below has the cut after joining.
       r.actions = {{Kind::QueueScriptCommand, Repeat('c', 80)}};
     }},
    {"JoinedScriptCommandCutAt80",
     {"DO", "\"" + Repeat('a', 60), Repeat('b', 30) + "\""},
     1,
     [](CommandLineResult& r) {
       // The parts are joined first and cut afterwards: 60 + 1 blank + 30 = 91 characters, of
       // which 80 stay, so 80 - 61 = 19 of the second letter are left. The opening quote is
       // already gone and does not count.
       r.actions = {{Kind::QueueScriptCommand, Repeat('a', 60) + " " + Repeat('b', 19)}};
     }},
    {"FileNamesCutByKind",
     {Repeat('s', 50) + ".scr", Repeat('z', 90) + ".ZEL", Repeat('p', 90) + ".phn"},
     1,
     [](CommandLineResult& r) {
       // The extension is read before the cut. The first name loses its ".scr" at 40 characters
       // and is still taken as the start script.
       r.startScript = Repeat('s', 40);
       r.settingsFileName = Repeat('z', 80);
       r.phonebookFile = Repeat('p', 80);
     }},

    // File names by their extension.
    {"FilesByExtension",
     {"a.REC", "b.nat", "c.Pna", "d.PHN", "e.scr", "f.zel"},
     1,
     [](CommandLineResult& r) {
       // Upper, lower and mixed case extensions all match, and the name is kept as typed.
       r.buttonsFile = "a.REC";
       r.screenTableFile = "b.nat";
       r.printerTableFile = "c.Pna";
       r.phonebookFile = "d.PHN";
       r.startScript = "e.scr";
       r.settingsFileName = "f.zel";
     }},
    {"ButtonsFileExtension",
     {"dir/My.but"},
     1,
     [](CommandLineResult& r) { r.buttonsFile = "dir/My.but"; }},
    {"ExtensionAloneIsAName",
     {".SET"},
     1,
     [](CommandLineResult& r) { r.settingsFileName = ".SET"; }},

    // Script commands.
    {"QuotedScriptCommandIsJoined",
     {"DO", "\"SEND", "hello\""},
     1,
     [](CommandLineResult& r) {
       // Both quotes are dropped and the parts are joined with one blank.
       r.actions = {{Kind::QueueScriptCommand, "SEND hello"}};
     }},
    {"ParsingGoesOnAfterTheClosingQuote",
     {"DOSCRIPT", "\"SEND", "a", "b\"", "COM2"},
     1,
     [](CommandLineResult& r) {
       r.actions = {{Kind::QueueScriptCommand, "SEND a b"}};
       r.currentPort = 2;
     }},
    {"QuoteClosedInTheSameParameter",
     {"DO", "\"WAIT 5\""},
     1,
     [](CommandLineResult& r) {
       // The quote may open and close within one parameter; the blank inside is kept.
       r.actions = {{Kind::QueueScriptCommand, "WAIT 5"}};
     }},
    {"UnclosedQuoteTakesTheRest",
     {"DO", "\"SEND", "COM2"},
     1,
     [](CommandLineResult& r) {
       // Without a closing quote COM2 becomes command text, and no port is set.
       r.actions = {{Kind::QueueScriptCommand, "SEND COM2"}};
     }},
    {"UnquotedCommandIsOneParameter",
     {"DO", "SEND", "hello"},
     1,
     [](CommandLineResult& r) { IllegalParameter(r, "hello"); }},
    {"QuotesInsideAreKept",
     {"DO", "\"SEND", "a\"b", "c\""},
     1,
     [](CommandLineResult& r) {
       // Only a quote at the end of a parameter closes the command. The one inside a"b is ordinary
       // text.
       r.actions = {{Kind::QueueScriptCommand, "SEND a\"b c"}};
     }},

    // Acting options: in order, first pass only.
    {"ActionsInOrder",
     {"DUMP", "DIR", "/tmp", "DO", "BEEP", "DUMP"},
     1,
     [](CommandLineResult& r) {
       // Actions form a list in the order given and are not merged: DUMP appears twice as two
       // toggles, each with empty text.
       r.actions = {{Kind::ToggleDump, ""},
                    {Kind::EnterDirectory, "/tmp"},
                    {Kind::QueueScriptCommand, "BEEP"},
                    {Kind::ToggleDump, ""}};
     }},
    // The settings file is chosen between the passes; the second leaves it alone.
    {"SecondPassLeavesTheSettingsFile",
     {"NS", "SF", "a.zel", "b.set", "NOSETTINGS"},
     2,
     [](CommandLineResult&) {}},
    {"SecondPassLeavesOutActions",
     {"DUMP", "DIR", "/tmp", "DO", "\"SEND", "x\"", "COM2", "2400"},
     2,
     [](CommandLineResult& r) {
       // The values must still be consumed in this pass. If /tmp or the quoted command were read
       // as parameters of their own, the result would be an illegal parameter and not these two
       // settings. 2400 is index 5, one above the 4 of 1200.
       r.currentPort = 2;
       r.lineSpeedIndex = 5u;
     }},

    // Serial device paths.
    {"ComDeviceAsNextParameter",
     {"--com1", "/dev/ttyUSB0"},
     1,
     [](CommandLineResult& r) { r.comDevices[0] = "/dev/ttyUSB0"; }},
    {"ComDeviceAfterEquals",
     {"--COM4=/dev/Serial.set", "--com2=/dev/a=b"},
     2,
     [](CommandLineResult& r) {
       // The path ends in ".set" but is a device value, so no settings file is set. The port
       // number less one is the index.
       r.comDevices[3] = "/dev/Serial.set";
       // Only the first "=" separates option and value; the second belongs to the path.
       r.comDevices[1] = "/dev/a=b";
     }},
    {"ComDeviceMissingAtTheEnd",
     {"--com3"},
     1,
     [](CommandLineResult& r) { IllegalParameter(r, "--com3"); }},
    {"ComDeviceEmptyAfterEquals",
     {"COM2", "--com2="},
     1,
     [](CommandLineResult& r) { IllegalParameter(r, "--com2="); }},
    {"ComDeviceEmptyParameter",
     {"--com1", ""},
     1,
     [](CommandLineResult& r) { IllegalParameter(r, "--com1"); }},
    {"NoFifthComPort",
     {"--com5", "/dev/x"},
     1,
     [](CommandLineResult& r) { IllegalParameter(r, "--com5"); }},

    // The working folder: one named, or the user's data folder (the desktop entry's); the
    // last one given wins, and a folder without a name is refused.
    {"FolderAsNextParameter",
     {"--folder", "/srv/zel work", "host.zel"},
     1,
     [](CommandLineResult& r) {
       r.workingFolder = WorkingFolderRequest{false, "/srv/zel work"};
       r.settingsFileName = "host.zel";
     }},
    {"FolderAfterEquals",
     {"--Folder=jobs/a=b"},
     2,
     [](CommandLineResult& r) { r.workingFolder = WorkingFolderRequest{false, "jobs/a=b"}; }},
    {"DesktopAsksForTheDataFolder",
     {"--desktop", "C1"},
     1,
     [](CommandLineResult& r) {
       r.workingFolder = WorkingFolderRequest{true, ""};
       r.currentPort = 1;
     }},
    {"LastFolderWins",
     {"--desktop", "--folder", "here", "--folder=there"},
     1,
     [](CommandLineResult& r) { r.workingFolder = WorkingFolderRequest{false, "there"}; }},
    {"DesktopAfterFolderWins",
     {"--folder", "here", "--DESKTOP"},
     1,
     [](CommandLineResult& r) { r.workingFolder = WorkingFolderRequest{true, ""}; }},
    {"FolderMissingAtTheEnd",
     {"--folder"},
     1,
     [](CommandLineResult& r) { IllegalParameter(r, "--folder"); }},
    {"FolderEmptyAfterEquals",
     {"--folder="},
     1,
     [](CommandLineResult& r) { IllegalParameter(r, "--folder="); }},
    {"FolderWordRunOn",
     {"--folders", "x"},
     1,
     [](CommandLineResult& r) { IllegalParameter(r, "--folders"); }},
    {"DesktopTakesNoValue",
     {"--desktop=yes"},
     1,
     [](CommandLineResult& r) { IllegalParameter(r, "--desktop=yes"); }},

    // The printer device's path.
    {"PrinterDeviceAsNextParameter",
     {"--printer-device", "/dev/usb/lp0"},
     1,
     [](CommandLineResult& r) { r.printerDevice = "/dev/usb/lp0"; }},
    {"PrinterDeviceAfterEquals",
     {"--Printer-Device=/tmp/My Printer.fifo"},
     2,
     [](CommandLineResult& r) { r.printerDevice = "/tmp/My Printer.fifo"; }},
    {"PrinterDeviceMissingAtTheEnd",
     {"--printer-device"},
     1,
     [](CommandLineResult& r) { IllegalParameter(r, "--printer-device"); }},
    {"PrinterDeviceEmptyAfterEquals",
     {"--printer-device="},
     1,
     [](CommandLineResult& r) { IllegalParameter(r, "--printer-device="); }},
    {"PrinterDeviceWordRunOn",
     {"--printer-devices", "/dev/x"},
     1,
     [](CommandLineResult& r) { IllegalParameter(r, "--printer-devices"); }},

    // The run's time limit: a word with its seconds, or the long option; a limit that is no
    // limit (missing, not a number, zero, too long) is refused rather than ignored.
    {"TimeLimitWord", {"HEADLESS", "TIMEOUT", "90"}, 1,
     [](CommandLineResult& r) { r.timeLimitSeconds = 90; }},
    {"TimeLimitAbbreviation", {"to", "5", "C2"}, 2,
     [](CommandLineResult& r) {
       r.timeLimitSeconds = 5;
       r.currentPort = 2;
     }},
    {"TimeLimitLongOption", {"--timeout", "7"}, 1,
     [](CommandLineResult& r) { r.timeLimitSeconds = 7; }},
    {"TimeLimitLongOptionWithEquals", {"--TIMEOUT=999999999"}, 1,
     [](CommandLineResult& r) { r.timeLimitSeconds = 999999999; }},
    {"TimeLimitMissing", {"TIMEOUT"}, 1,
     [](CommandLineResult& r) { IllegalParameter(r, "TIMEOUT "); }},
    {"TimeLimitNotANumber", {"Timeout", "ten"}, 1,
     [](CommandLineResult& r) { IllegalParameter(r, "Timeout ten"); }},
    {"TimeLimitZero", {"TO", "0"}, 1, [](CommandLineResult& r) { IllegalParameter(r, "TO 0"); }},
    {"TimeLimitNegative", {"--timeout=-5"}, 1,
     [](CommandLineResult& r) { IllegalParameter(r, "--timeout -5"); }},
    {"TimeLimitTooLong", {"--timeout", "1000000000"}, 1,
     [](CommandLineResult& r) { IllegalParameter(r, "--timeout 1000000000"); }},
    {"TimeLimitWordRunOn", {"--timeouts=5"}, 1,
     [](CommandLineResult& r) { IllegalParameter(r, "--timeouts=5"); }},

    // Help, version and illegal parameters end the program.
    {"HelpOption", {"COM2", "--help", "bogus"}, 1, EndsWithFullHelp},
    {"ShortHelpOption", {"-h"}, 2, EndsWithFullHelp},
    {"VersionOption",
     {"--version"},
     1,
     [](CommandLineResult& r) {
       r.endProgram = true;
       r.printToStdout = true;
       // Compared literally, so this line has to change together with the program's version text.
       r.outputLines = {"Zel 2.0b-linux"};
     }},
    {"QuestionMarkFirst", {"?", "COM2", "--version"}, 1, EndsWithHelp},
    {"QuestionMarkLater", {"COM2", "?"}, 1, [](CommandLineResult& r) { IllegalParameter(r, "?"); }},
    {"IllegalParameterDropsEarlierEffects",
     {"COM2", "DUMP", "bogus", "COM3"},
     1,
     [](CommandLineResult& r) { IllegalParameter(r, "bogus"); }},
    {"ShortUnknownWord", {"abc"}, 1, [](CommandLineResult& r) { IllegalParameter(r, "abc"); }},
    {"EmptyParameter", {""}, 1, [](CommandLineResult& r) { IllegalParameter(r, ""); }},
    {"UnknownExtension",
     {"notes.txt"},
     2,
     [](CommandLineResult& r) { IllegalParameter(r, "notes.txt"); }},
};

// Holds no state; it only ties the rows to the test below.
class CommandLineCases : public testing::TestWithParam<Case> {};

TEST_P(CommandLineCases, GivesTheExpectedEffects) {
  const Case& c = GetParam();
  CommandLineResult expected;
  c.expect(expected);
  // Compares the complete results, so an effect the row did not expect fails it as well.
  EXPECT_EQ(ParseCommandLine(c.parameters, c.pass), expected);
}

// The generator names each test after its row, which lets a single row be picked with a test
// filter.
INSTANTIATE_TEST_SUITE_P(Table, CommandLineCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) {
                           return param.param.name;
                         });

// The table builds its expected lines from CommandLineHelpLines() itself and would not notice a
// changed text. The literal lines here do.
TEST(CommandLineHelp, ErrorLineThenHelpText) {
  const CommandLineResult result = ParseCommandLine({"xyz"}, 1);
  ASSERT_GE(result.outputLines.size(), 3u);
  EXPECT_EQ(result.outputLines[0], "Error, illegal parameter : xyz");
  EXPECT_EQ(result.outputLines[1], "Legal param :  ?, Noinit/Ni, Dku7003/7003, 7200/72, Vt52/52,");
  EXPECT_EQ(result.outputLines[2], "Com1..Com4/C1..C4, Mono/Mo, Help/Hp");
  EXPECT_EQ(result.outputLines.back(), "name of phonebook file");
  EXPECT_NE(result.exitStatus, 0);
}

// A target that has a value is copied even when that value is empty or zero; a target without one
// leaves the old content in place. Old values are planted beside the given ones to show both.
TEST(CommandLineApply, CopiesOnlyTheGivenTargets) {
  CommandLineResult result;
  result.settingsFileName = "";
  result.startScript = "go.scr";
  result.telephoneNumber = "123";
  result.currentPort = 3;
  // Zero counts as given, because the optional holds a value.
  result.hostPort = 0;
  result.comDevices[1] = "/dev/ttyUSB1";

  SessionState session;
  // The result names neither a buttons file nor a screen table, so both planted values must
  // survive.
  session.requests.buttonsFile = "keep.but";
  session.requests.screenTableNumber = 4;
  ApplyToSession(result, session);
  EXPECT_EQ(session.settingsFileName, "");
  EXPECT_EQ(session.requests.startScript, "go.scr");
  EXPECT_EQ(session.requests.telephoneNumber, "123");
  EXPECT_EQ(session.requests.buttonsFile, "keep.but");
  EXPECT_EQ(session.requests.screenTableNumber, 4);

  LineSettings line;
  // No host or speed was given, so the name and 11 must remain while port and host port change.
  line.hostName = "keep";
  line.lineSpeed = 11;
  ApplyToLineSettings(result, line);
  EXPECT_EQ(line.currentPort, 3);
  EXPECT_EQ(line.hostPort, 0);
  EXPECT_EQ(line.hostName, "keep");
  EXPECT_EQ(line.lineSpeed, 11u);

  SerialDevicePaths paths;
  // Only index 1, the device of COM2, is in the result; the path of COM1 must stay.
  paths.commandLine[0] = "/dev/keep";
  ApplyToSerialDevicePaths(result, paths);
  EXPECT_EQ(paths.commandLine[0], "/dev/keep");
  EXPECT_EQ(paths.commandLine[1], "/dev/ttyUSB1");
}

}  // namespace
}  // namespace zel
