#include "settings/settings_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <system_error>
#include <utility>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/windows1252.h"
#include "terminal/text_helpers.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// Numbers are read from at most this many characters, as the number helper reads them.
constexpr std::size_t kNumberWidth = 80;

// --- reading

// The lines of a settings text, split at LF, CR LF or a lone CR. Past the end every line is
// empty, which is how missing value lines read.
class SettingsLines {
 public:
  explicit SettingsLines(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }

  std::string_view Next() {
    if (AtEnd()) return {};
    const std::size_t end = std::min(text_.find_first_of("\r\n", pos_), text_.size());
    const std::string_view line = text_.substr(pos_, end - pos_);
    pos_ = end;
    if (pos_ < text_.size()) {
      const bool carriageReturn = text_[pos_] == '\r';
      ++pos_;
      if (carriageReturn && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    }
    return line;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// What a keyword's reader works with: the value lines after it and the record.
struct ReadContext {
  SettingsLines& lines;
  SettingsRecord& record;
  const SettingsReadOptions& options;

  int Number() { return TextToNumber(std::string(lines.Next().substr(0, kNumberWidth))); }
  std::string Text(std::size_t width) { return std::string(lines.Next().substr(0, width)); }
  void Skip() { lines.Next(); }
};

void ReadColourPair(ReadContext& c, SettingsColourPair& pair) {
  pair.text = c.Number();
  pair.back = c.Number();
}

// 0 keeps the current value.
void ReadUnlessZero(ReadContext& c, int& value) {
  if (const int n = c.Number(); n != 0) value = n;
}

void ReadFontChoice(ReadContext& c) {
  const int n = c.Number();
  if (n == 0) return;
  c.record.fontChoice = n >= 1 && n <= kSettingsMaxFontChoice ? n : kSettingsFallbackFontChoice;
}

// A key number and its text; the text of a number out of range is dropped.
template <std::size_t N>
void ReadKeyDefinition(ReadContext& c, std::array<std::string, N>& keys) {
  const int number = c.Number();
  std::string text = c.Text(kSettingsKeyTextWidth);
  if (number >= 1 && static_cast<std::size_t>(number) <= N) {
    keys[static_cast<std::size_t>(number - 1)] = std::move(text);
  }
}

// TERM: the type's number, or "xterm" for the xterm type (written as its number).
void ReadTerminalType(ReadContext& c) {
  const std::string text(c.lines.Next().substr(0, kNumberWidth));
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch; });
  c.record.terminalType = lower == kSettingsXtermName ? kSettingsXtermType : TextToNumber(text);
}

void ReadButtonsRect(ReadContext& c) {
  c.record.saveButtons = c.lines.Next() == "TRUE";
  if (c.options.buttonsFileOnCommandLine) {
    c.Skip();
  } else {
    c.record.buttonsFile = c.Text(kSettingsButtonsFileWidth);
  }
}

void ReadScrollBackPosition(ReadContext& c) {
  SettingsScrollBack& s = c.record.scrollBack;
  s.left = c.Number();
  s.top = c.Number();
  s.width = c.Number();
  s.height = c.Number();
}

struct KeywordReader {
  std::string_view keyword;
  void (*read)(ReadContext&);
};

// Every keyword the reader knows, in the order they are written.
constexpr KeywordReader kKeywordReaders[] = {
    {"BTYPE", [](ReadContext& c) { c.record.buttonType = c.Number(); }},
    {"BUTTONFRAME", [](ReadContext& c) { c.record.buttonFrame = true; }},
    {"DIRECTION", [](ReadContext& c) { c.record.statusDirection = c.Number(); }},
    {"SCRSIZE",
     [](ReadContext& c) {
       // A size of no lines or columns would make a one-cell screen: the size in force stays.
       const int lines = c.Number();
       const int columns = c.Number();
       if (lines >= 1 && columns >= 1) {
         c.record.terminalLines = lines;
         c.record.terminalColumns = columns;
       }
     }},
    {"LINE",
     [](ReadContext& c) {
       c.record.lineStopBits = c.Number();
       c.record.lineDataBits = c.Number();
       c.record.lineParity = c.Number();
     }},
    {"LINESPEED", [](ReadContext& c) { c.record.lineSpeed = c.Number(); }},
    {"C", [](ReadContext& c) { ReadColourPair(c, c.record.textColours); }},
    {"COLHIGH", [](ReadContext& c) { ReadColourPair(c, c.record.highColours); }},
    {"COLFRAME", [](ReadContext& c) { ReadColourPair(c, c.record.frameColours); }},
    {"COLOR", [](ReadContext& c) { c.record.colours.push_back(c.Number()); }},
    {"F", [](ReadContext& c) { c.record.fontPoints = c.Number(); }},
    {"FONTSIZE", [](ReadContext& c) { c.record.fontSize = c.Number(); }},
    {"T", ReadFontChoice},
    {"Y", [](ReadContext& c) { c.Skip(); }},
    {"R",
     [](ReadContext& c) {
       c.record.windowOrigin.x = c.Number();
       c.record.windowOrigin.y = c.Number();
     }},
    {"TERMMARG",
     [](ReadContext& c) {
       SettingsMargins& m = c.record.margins;
       m.top = c.Number();
       m.left = c.Number();
       m.right = c.Number();
       m.bottom = c.Number();
     }},
    {"RECLF", [](ReadContext& c) { c.record.newLineMode = true; }},
    {"SENDLF", [](ReadContext& c) { c.record.returnSendsCrLf = true; }},
    {"PORT1", [](ReadContext& c) { c.record.currentPort = 1; }},
    {"PORT2", [](ReadContext& c) { c.record.currentPort = 2; }},
    {"PORT3", [](ReadContext& c) { c.record.currentPort = 3; }},
    {"PORT4", [](ReadContext& c) { c.record.currentPort = 4; }},
    {"PORTNET", [](ReadContext& c) { c.record.currentPort = 0; }},
    {"PORTA", [](ReadContext& c) { c.record.currentPort = 1; }},
    {"PORTB", [](ReadContext& c) { c.record.currentPort = 2; }},
    {"NETHOST", [](ReadContext& c) { c.record.hostName = c.Text(kSettingsHostNameWidth); }},
    {"NETPORT", [](ReadContext& c) { c.record.hostPort = c.Number(); }},
    {"TELNETREFUSE", [](ReadContext& c) { c.record.telnetRefuseAll = true; }},
    {"WINSOCK", [](ReadContext& c) { c.record.winsockPath = c.Text(kSettingsWinsockWidth); }},
    {"M1", [](ReadContext& c) { c.record.m1 = true; }},
    {"M0", [](ReadContext& c) { c.record.m1 = false; }},
    {"MAXSAVESCR", [](ReadContext& c) { c.record.maxSaveScreens = c.Number(); }},
    {"MAXDISKSCR", [](ReadContext& c) { c.record.maxDiskScreens = c.Number(); }},
    {"MEMLOW", [](ReadContext& c) { c.record.memLow = true; }},
    {"NOMEMLOW", [](ReadContext& c) { c.record.memLow = false; }},
    {"USEXON", [](ReadContext& c) { c.record.lineXon = 1; }},
    {"DISPSCREENCOPY", [](ReadContext& c) { c.record.dispScreenCopy = true; }},
    {"AUTOSCREENCOPY", [](ReadContext& c) { c.record.autoScreenCopy = true; }},
    {"SAVESCREENCOPY", [](ReadContext& c) { c.record.saveScreenCopy = true; }},
    {"INTELLIGENTCOPY", [](ReadContext& c) { c.record.intelligentCopy = true; }},
    {"SINGLECLICK", [](ReadContext& c) { c.record.singleClick = true; }},
    {"TWOCOL", [](ReadContext& c) { c.record.twoColour = true; }},
    {"BUTTTWOCOL", [](ReadContext& c) { c.record.buttonTwoColour = true; }},
    {"SOFTSCROLL", [](ReadContext& c) { c.record.softScroll = true; }},
    {"CURSORBLOCK", [](ReadContext& c) { c.record.cursorBlock = true; }},
    {"CURSORUNDER", [](ReadContext& c) { c.record.cursorBlock = false; }},
    {"CURSORWAIT", [](ReadContext& c) { c.record.cursorWait = c.Number(); }},
    {"MD", [](ReadContext& c) { c.record.md = c.Number(); }},
    {"TERM", ReadTerminalType},
    {"TERMSUBTYPE", [](ReadContext& c) { c.record.terminalSubtype = c.Number(); }},
    {"RECT", ReadButtonsRect},
    {"ARGSFILE",
     [](ReadContext& c) { c.record.argumentsFile = c.Text(kSettingsFileNameWidth); }},
    {"PHONEFILE",
     [](ReadContext& c) { c.record.phonebookFile = c.Text(kSettingsFileNameWidth); }},
    {"PICFILE", [](ReadContext& c) { c.record.pictureFile = c.Text(kSettingsPictureFileWidth); }},
    {"LANGUAGEID", [](ReadContext& c) { c.record.screenTableNumber = c.Number(); }},
    {"LANGUAGE",
     [](ReadContext& c) { c.record.screenTableName = c.Text(kSettingsTableNameWidth); }},
    {"PTRLANGUAGEID", [](ReadContext& c) { c.record.printerTableNumber = c.Number(); }},
    {"PTRLANGUAGE",
     [](ReadContext& c) { c.record.printerTableName = c.Text(kSettingsTableNameWidth); }},
    {"PTRTOFILE", [](ReadContext& c) { c.record.printToFile = true; }},
    {"PTRTOLST", [](ReadContext& c) { c.record.printToLst = true; }},
    {"PTRALWAYSON", [](ReadContext& c) { c.record.printerAlwaysOn = true; }},
    {"PTRFONT", [](ReadContext& c) { ReadUnlessZero(c, c.record.printerFont); }},
    {"PTRORIENT", [](ReadContext& c) { ReadUnlessZero(c, c.record.printerOrientation); }},
    {"BUTTFONT", [](ReadContext& c) { ReadUnlessZero(c, c.record.buttonFont); }},
    {"SCROLLBARS", [](ReadContext& c) { c.record.scrollBars = true; }},
    {"NOSCROLLBARS", [](ReadContext& c) { c.record.scrollBars = false; }},
    {"SCROLLBACK",
     [](ReadContext& c) {
       c.record.scrollBack.enabled = true;
       c.record.scrollBack.lines = c.Number();
     }},
    {"SCROLLBACKPOS", ReadScrollBackPosition},
    {"SCROLLBACKSHOW", [](ReadContext& c) { c.record.scrollBack.shownAtStart = true; }},
    {"MAXIMIZED", [](ReadContext& c) { c.record.maximised = true; }},
    {"MINIMIZED", [](ReadContext& c) { c.record.minimised = true; }},
    {"KEYCLICK", [](ReadContext& c) { c.record.keyClick = true; }},
    {"BUTTONCLICK", [](ReadContext& c) { c.record.buttonClick = true; }},
    {"AUTOTAB", [](ReadContext& c) { c.record.autoTab = true; }},
    {"NOAUTOTAB", [](ReadContext& c) { c.record.autoTab = false; }},
    {"SINGLE", [](ReadContext& c) { c.record.singleInstance = true; }},
    {"MULTI", [](ReadContext& c) { c.record.singleInstance = false; }},
    {"USECOLORATTRIB", [](ReadContext& c) { c.record.useColourAttributes = true; }},
    {"NOUSECOLORATTRIB", [](ReadContext& c) { c.record.useColourAttributes = false; }},
    {"USEALTMENU", [](ReadContext& c) { c.record.menuStyle = kMenuStyleAlt; }},
    {"USENOALTMENU", [](ReadContext& c) { c.record.menuStyle = kMenuStyleNoAlt; }},
    {"USESHORTMENU", [](ReadContext& c) { c.record.menuStyle = kMenuStyleShort; }},
    {"SENDALTSEQ", [](ReadContext& c) { c.record.sendAltSequences = true; }},
    {"BACKSPACEDEL", [](ReadContext& c) { c.record.backspace = kBackspaceDel; }},
    {"BACKSPACEBS", [](ReadContext& c) { c.record.backspace = kBackspaceBs; }},
    {"EXITONCLOSE", [](ReadContext& c) { c.record.exitWhenPortClosed = true; }},
    {"HOSTMAXFILES", [](ReadContext& c) { c.record.hostMaxFiles = c.Number(); }},
    {"HOSTMAXMB", [](ReadContext& c) { c.record.hostMaxMegabytes = c.Number(); }},
    {"HOSTCLIPBOARD", [](ReadContext& c) { c.record.hostClipboard = true; }},
    {"3DEFFECT", [](ReadContext& c) { c.record.frameStyle = c.Number(); }},
    {"INQTHRESH", [](ReadContext& c) { c.record.inqThreshold = c.Number(); }},
    {"LFTHRESH", [](ReadContext& c) { c.record.lfThreshold = c.Number(); }},
    {"SCREENSIZE",
     [](ReadContext& c) {
       c.record.windowSize.width = c.Number();
       c.record.windowSize.height = c.Number();
     }},
    {"PF", [](ReadContext& c) { ReadKeyDefinition(c, c.record.pfKeys); }},
    {"SF", [](ReadContext& c) { ReadKeyDefinition(c, c.record.sfKeys); }},
    {"SPECKEY", [](ReadContext& c) { ReadKeyDefinition(c, c.record.specialKeys); }},
    {"ALTKEY", [](ReadContext& c) { ReadKeyDefinition(c, c.record.altKeys); }},
    {"XPOS", [](ReadContext& c) { c.record.cursorColumn = c.Number(); }},
    {"YPOS", [](ReadContext& c) { c.record.cursorLine = c.Number(); }},
};

std::string_view FirstLine(std::string_view text) {
  return text.substr(0, std::min(text.find_first_of("\r\n"), text.size()));
}

// A number line as the reader takes it: optional leading blanks and sign, then digits only.
bool IsSettingsNumber(std::string_view line) {
  std::size_t i = line.find_first_not_of(' ');
  if (i == std::string_view::npos) return false;
  if (line[i] == '-' || line[i] == '+') ++i;
  if (i >= line.size()) return false;
  return std::all_of(line.begin() + static_cast<std::ptrdiff_t>(i), line.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

const KeywordReader* FindKeywordReader(std::string_view line) {
  for (const KeywordReader& reader : kKeywordReaders) {
    if (reader.keyword == line) return &reader;
  }
  return nullptr;
}

// --- writing

// A text value as written: up to its first line end, cut to its width.
std::string_view WrittenText(std::string_view text, std::size_t width) {
  return text.substr(0, text.find_first_of("\r\n")).substr(0, width);
}

class SettingsWriter {
 public:
  // One line; a text ends before any line end it holds.
  void Line(std::string_view text) {
    text_.append(WrittenText(text, text.size()));
    text_.append("\r\n");
  }
  void Number(int n) { Line(std::to_string(n)); }
  void Numbers(std::string_view keyword, std::initializer_list<int> values) {
    Line(keyword);
    for (const int n : values) Number(n);
  }
  void Flag(std::string_view keyword, bool on) {
    if (on) Line(keyword);
  }
  void Choice(bool first, std::string_view firstKeyword, std::string_view secondKeyword) {
    Line(first ? firstKeyword : secondKeyword);
  }
  void Text(std::string_view keyword, std::string_view text, std::size_t width) {
    Line(keyword);
    Line(WrittenText(text, width));
  }
  void TextUnlessEmpty(std::string_view keyword, std::string_view text, std::size_t width) {
    if (!WrittenText(text, width).empty()) Text(keyword, text, width);
  }
  void KeyDefinition(std::string_view keyword, std::size_t index, std::string_view text) {
    if (WrittenText(text, kSettingsKeyTextWidth).empty()) return;
    Numbers(keyword, {static_cast<int>(index + 1)});
    Line(WrittenText(text, kSettingsKeyTextWidth));
  }

  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

void WriteLineAndScreen(SettingsWriter& w, const SettingsRecord& r) {
  w.Number(r.lineSpeed);
  w.Numbers("BTYPE", {r.buttonType});
  w.Flag("BUTTONFRAME", r.buttonFrame);
  w.Numbers("DIRECTION", {r.statusDirection});
  w.Numbers("SCRSIZE", {r.terminalLines, r.terminalColumns});
  w.Numbers("LINE", {r.lineStopBits, r.lineDataBits, r.lineParity});
  w.Numbers("LINESPEED", {r.lineSpeed});
}

void WriteColoursAndFont(SettingsWriter& w, const SettingsRecord& r) {
  w.Numbers("C", {r.textColours.text, r.textColours.back});
  w.Numbers("COLHIGH", {r.highColours.text, r.highColours.back});
  w.Numbers("COLFRAME", {r.frameColours.text, r.frameColours.back});
  for (const int colour : r.colours) {
    if (colour != 0) w.Numbers("COLOR", {colour});
  }
  w.Numbers("F", {r.fontPoints});
  w.Numbers("FONTSIZE", {r.fontSize});
  w.Numbers("T", {r.fontChoice});
  w.Numbers("Y", {0});
  w.Numbers("R", {r.windowOrigin.x, r.windowOrigin.y});
  w.Numbers("TERMMARG", {r.margins.top, r.margins.left, r.margins.right, r.margins.bottom});
}

void WritePort(SettingsWriter& w, int currentPort) {
  constexpr std::array<std::string_view, 5> kPortKeywords = {"PORTNET", "PORT1", "PORT2",
                                                             "PORT3", "PORT4"};
  if (currentPort >= 0 && currentPort < static_cast<int>(kPortKeywords.size())) {
    w.Line(kPortKeywords[static_cast<std::size_t>(currentPort)]);
  }
}

void WriteConnection(SettingsWriter& w, const SettingsRecord& r) {
  w.Flag("RECLF", r.newLineMode);
  w.Flag("SENDLF", r.returnSendsCrLf);
  WritePort(w, r.currentPort);
  w.Text("NETHOST", r.hostName, kSettingsHostNameWidth);
  w.Numbers("NETPORT", {r.hostPort});
  w.Flag("TELNETREFUSE", r.telnetRefuseAll);
  w.TextUnlessEmpty("WINSOCK", r.winsockPath, kSettingsWinsockWidth);
  w.Choice(r.m1, "M1", "M0");
  w.Numbers("MAXSAVESCR", {r.maxSaveScreens});
  w.Numbers("MAXDISKSCR", {r.maxDiskScreens});
  w.Choice(r.memLow, "MEMLOW", "NOMEMLOW");
  w.Flag("USEXON", r.lineXon == 1);
}

void WriteCopyAndCursor(SettingsWriter& w, const SettingsRecord& r) {
  w.Flag("DISPSCREENCOPY", r.dispScreenCopy);
  w.Flag("AUTOSCREENCOPY", r.autoScreenCopy);
  w.Flag("SAVESCREENCOPY", r.saveScreenCopy);
  w.Flag("INTELLIGENTCOPY", r.intelligentCopy);
  w.Flag("SINGLECLICK", r.singleClick);
  w.Flag("TWOCOL", r.twoColour);
  w.Flag("BUTTTWOCOL", r.buttonTwoColour);
  w.Flag("SOFTSCROLL", r.softScroll);
  w.Choice(r.cursorBlock, "CURSORBLOCK", "CURSORUNDER");
  w.Numbers("CURSORWAIT", {r.cursorWait});
  w.Numbers("MD", {r.md});
  w.Numbers("TERM", {r.terminalType});
  w.Numbers("TERMSUBTYPE", {r.terminalSubtype});
}

// A table chosen by number is written by number, else one chosen by name by name.
void WriteTableChoice(SettingsWriter& w, std::string_view numberKeyword, int number,
                      std::string_view nameKeyword, std::string_view name) {
  if (number != 0) {
    w.Numbers(numberKeyword, {number});
  } else {
    w.TextUnlessEmpty(nameKeyword, name, kSettingsTableNameWidth);
  }
}

void WriteFilesAndPrinting(SettingsWriter& w, const SettingsRecord& r) {
  if (r.saveButtons && !WrittenText(r.buttonsFile, kSettingsButtonsFileWidth).empty()) {
    w.Line("RECT");
    w.Line("TRUE");
    w.Line(WrittenText(r.buttonsFile, kSettingsButtonsFileWidth));
  }
  w.TextUnlessEmpty("ARGSFILE", r.argumentsFile, kSettingsFileNameWidth);
  w.TextUnlessEmpty("PHONEFILE", r.phonebookFile, kSettingsFileNameWidth);
  w.TextUnlessEmpty("PICFILE", r.pictureFile, kSettingsPictureFileWidth);
  WriteTableChoice(w, "LANGUAGEID", r.screenTableNumber, "LANGUAGE", r.screenTableName);
  WriteTableChoice(w, "PTRLANGUAGEID", r.printerTableNumber, "PTRLANGUAGE",
                   r.printerTableName);
  w.Flag("PTRTOFILE", r.printToFile);
  w.Flag("PTRTOLST", r.printToLst);
  w.Flag("PTRALWAYSON", r.printerAlwaysOn);
  w.Numbers("PTRFONT", {r.printerFont});
  w.Numbers("PTRORIENT", {r.printerOrientation});
  w.Numbers("BUTTFONT", {r.buttonFont});
}

void WriteWindow(SettingsWriter& w, const SettingsRecord& r) {
  w.Choice(r.scrollBars, "SCROLLBARS", "NOSCROLLBARS");
  const SettingsScrollBack& s = r.scrollBack;
  if (s.enabled) {
    w.Numbers("SCROLLBACK", {s.lines});
    w.Numbers("SCROLLBACKPOS", {s.left, s.top, s.width, s.height});
  }
  w.Flag("SCROLLBACKSHOW", s.shownAtStart);
  w.Flag("MAXIMIZED", r.maximised);
  w.Flag("MINIMIZED", r.minimised);
  w.Flag("KEYCLICK", r.keyClick);
  w.Flag("BUTTONCLICK", r.buttonClick);
  w.Choice(r.autoTab, "AUTOTAB", "NOAUTOTAB");
  w.Choice(r.singleInstance, "SINGLE", "MULTI");
  w.Choice(r.useColourAttributes, "USECOLORATTRIB", "NOUSECOLORATTRIB");
  switch (r.menuStyle) {
    case kMenuStyleAlt: w.Line("USEALTMENU"); break;
    case kMenuStyleNoAlt: w.Line("USENOALTMENU"); break;
    case kMenuStyleShort: w.Line("USESHORTMENU"); break;
    default: break;
  }
  w.Flag("SENDALTSEQ", r.sendAltSequences);
  w.Flag("BACKSPACEDEL", r.backspace == kBackspaceDel);
  w.Flag("BACKSPACEBS", r.backspace == kBackspaceBs);
  w.Flag("EXITONCLOSE", r.exitWhenPortClosed);
  if (r.hostMaxFiles != 0) w.Numbers("HOSTMAXFILES", {r.hostMaxFiles});
  if (r.hostMaxMegabytes != 0) w.Numbers("HOSTMAXMB", {r.hostMaxMegabytes});
  w.Flag("HOSTCLIPBOARD", r.hostClipboard);
  w.Numbers("3DEFFECT", {r.frameStyle});
  w.Numbers("INQTHRESH", {r.inqThreshold});
  w.Numbers("LFTHRESH", {r.lfThreshold});
  w.Numbers("SCREENSIZE", {r.windowSize.width, r.windowSize.height});
}

void WriteKeysAndCursor(SettingsWriter& w, const SettingsRecord& r) {
  for (std::size_t i = 0; i < kSettingsPfKeys; ++i) {
    w.KeyDefinition("PF", i, r.pfKeys[i]);
    w.KeyDefinition("SF", i, r.sfKeys[i]);
  }
  for (std::size_t i = 0; i < kSettingsSpecialKeys; ++i) {
    w.KeyDefinition("SPECKEY", i, r.specialKeys[i]);
  }
  for (std::size_t i = 0; i < kSettingsAltKeys; ++i) w.KeyDefinition("ALTKEY", i, r.altKeys[i]);
  if (r.saveScreenCopy) {
    w.Numbers("XPOS", {r.cursorColumn});
    w.Numbers("YPOS", {r.cursorLine});
  }
}

// --- files

// The name whole, as the file system takes it; a name longer than any path opens nothing.
std::string CutName(const std::string& name) {
  return name.size() > SettingsFile::kMaxName ? std::string() : SystemFileName(name);
}

std::string SystemReason(int error) { return std::generic_category().message(error); }

// Why a file cannot be a settings file as it is on disk, empty when it can: only a regular
// file of reasonable size is read (a FIFO or a device could block or never end).
std::string UnusableFileReason(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error) return SystemReason(error.value());
  if (fs::is_directory(status)) return "it is a folder";
  if (!fs::is_regular_file(status)) return "it is not a regular file";
  const std::uintmax_t size = fs::file_size(path, error);
  if (error) return SystemReason(error.value());
  if (size > SettingsFile::kMaxFileBytes) return "it is larger than 16 MB";
  return {};
}

// The whole of the file, or why not.
std::string ReadWholeFile(const std::string& path, std::string& text) {
  if (std::string why = UnusableFileReason(path); !why.empty()) return why;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return SystemReason(errno);
  text.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int readError = errno;
      ::close(fd);
      return SystemReason(readError);
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    if (text.size() > SettingsFile::kMaxFileBytes) {
      ::close(fd);
      return "it is larger than 16 MB";
    }
  }
  ::close(fd);
  return {};
}

// The file a write replaces: through a symbolic link its target, so that the link stays.
fs::path ReplacedFile(const std::string& path) {
  std::error_code error;
  if (!fs::is_symlink(path, error)) return path;
  const fs::path target = fs::weakly_canonical(path, error);
  return error ? fs::path(path) : target;
}

void RemoveIfFile(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  if (fs::is_regular_file(status) || fs::is_symlink(status)) fs::remove(path, error);
}

// The old file's permissions, which the new file is made with from the start, so that a
// private settings file is never readable by others, not even for a moment.
std::optional<mode_t> OldFileMode(const fs::path& old) {
  struct stat status {};
  if (::stat(old.c_str(), &status) == 0) return status.st_mode & 07777;
  return std::nullopt;
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

// The new text in a file of its own, on the disk before it is renamed over the old one, so
// that a crash leaves either the old file or the whole new one.
bool WriteWholeFile(const fs::path& path, const std::string& text,
                    std::optional<mode_t> oldMode) {
  RemoveIfFile(path);  // a stale file or link of an earlier attempt
  // A new file gets the usual permissions of new files (the creation mask applies).
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        oldMode.value_or(0666));
  if (fd < 0) return false;
  // The creation mask cut the mode asked for; the old file's own permissions are kept whole.
  if (oldMode) ::fchmod(fd, *oldMode);
  const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
  return ::close(fd) == 0 && written;
}

bool RenameOver(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::rename(from, to, error);
  if (error) return false;
  // The rename itself reaches the disk with the folder.
  const fs::path folder = to.has_parent_path() ? to.parent_path() : fs::path(".");
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  return true;
}

}  // namespace

void ParseSettingsText(std::string_view text, SettingsRecord& record,
                       const SettingsReadOptions& options) {
  record.maximised = false;
  record.minimised = false;
  record.scrollBars = false;
  record.backspace = kBackspaceByTerminalType;
  // What a host may do is each file's own: a file that does not name it has the defaults.
  record.hostMaxFiles = 0;
  record.hostMaxMegabytes = 0;
  record.hostClipboard = false;
  SettingsLines lines(text);
  if (lines.AtEnd()) return;
  ReadContext context{lines, record, options};
  // A file that lost its first line starts with a keyword: that keyword is read as such, and
  // the line speed stays as it was (the writer puts the proper first line back).
  if (!FindKeywordReader(FirstLine(text))) record.lineSpeed = context.Number();
  while (!lines.AtEnd()) {
    if (const KeywordReader* reader = FindKeywordReader(lines.Next())) reader->read(context);
  }
}

bool LooksLikeSettingsText(std::string_view text) {
  if (text.empty()) return true;  // an empty file is filled at the end of the session
  const std::string_view first = FirstLine(text);
  return FindKeywordReader(first) != nullptr || IsSettingsNumber(first);
}

std::string FormatSettingsText(const SettingsRecord& record) {
  SettingsWriter writer;
  WriteLineAndScreen(writer, record);
  WriteColoursAndFont(writer, record);
  WriteConnection(writer, record);
  WriteCopyAndCursor(writer, record);
  WriteFilesAndPrinting(writer, record);
  WriteWindow(writer, record);
  WriteKeysAndCursor(writer, record);
  return writer.Take();
}

bool SettingsFile::Read(const std::string& name, SettingsRecord& record,
                        const SettingsReadOptions& options, std::string* problem) {
  const std::string path = CutName(name);
  const auto fail = [&](std::string why) {
    Release();
    if (problem != nullptr) *problem = std::move(why);
    return false;
  };
  Release();
  // Looked at before it is opened: opening a FIFO or a device could do anything.
  if (std::string why = UnusableFileReason(path); !why.empty()) return fail(std::move(why));
  if (!TakeLock(path)) return fail(kLockedReason);
  std::string text;
  if (std::string why = ReadWholeFile(path, text); !why.empty()) return fail(std::move(why));
  if (!LooksLikeSettingsText(text)) return fail(kNotSettingsReason);
  ParseSettingsText(text, record, options);
  return true;
}

bool SettingsFile::Write(const std::string& name, const SettingsRecord& record) {
  const std::string path = CutName(name);
  if (InUse(path)) return false;
  const fs::path target = ReplacedFile(path);
  fs::path fresh = target;
  fresh += std::string(kNewFileSuffix);
  if (!WriteWholeFile(fresh, FormatSettingsText(record), OldFileMode(target))) {
    RemoveIfFile(fresh);
    return false;
  }
  // The lock guards the old file only; after the rename it is taken on the new one.
  const bool relock = Locked();
  const std::string previousLock = lockedPath_;
  Release();
  if (!RenameOver(fresh, target)) {
    RemoveIfFile(fresh);
    if (relock) TakeLock(previousLock);
    return false;
  }
  if (relock) TakeLock(path);
  return true;
}

bool SettingsFile::InUse(const std::string& name) const {
  const std::string path = CutName(name);
  return !HoldsLockOn(path) && files_.InUse(path);
}

void SettingsFile::Release() {
  if (lock_ >= 0) files_.CloseLocked(lock_);
  lock_ = -1;
  lockedPath_.clear();
}

bool SettingsFile::TakeLock(const std::string& path) {
  Release();
  lock_ = files_.OpenLocked(path, nullptr);
  lockedPath_ = lock_ >= 0 ? files_.FullPath(path) : std::string();
  return lock_ >= 0;
}

bool SettingsFile::HoldsLockOn(const std::string& path) const {
  return Locked() && files_.FullPath(path) == lockedPath_;
}

}  // namespace zel
