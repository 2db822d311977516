/*
 * Fills the screen and printer translation tables from lines of text, which come from string
 * resources or from a file. LoadNationalTable finds the source, empties the table unless merging,
 * and hands each line to ApplyLine, which stores the tokens ParseTableLine cuts out of it. It also
 * records the number and file name of the source, which the language dialog uses to show the table
 * in force. The start of a session and the dialogs both load through this one method.
 */
#include "print/national_tables.h"

#include <filesystem>
#include <system_error>

#include "platform/window_system.h"
#include "platform/windows1252.h"
#include "terminal/dialog_runner.h"
#include "terminal/file_names.h"
#include "terminal/text_helpers.h"
#include "terminal/text_source.h"

namespace zel {
namespace {

constexpr int kFirstScreenEntry = 101;
constexpr int kLastScreenEntry = 150;
constexpr int kFirstPrinterEntry = 151;
constexpr int kLastPrinterEntry = 199;
constexpr int kLanguageCombo = 301;
constexpr int kOk = 1;

bool IsSeparator(char c) { return c == '/' || c == '<' || c == '>'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;  // anything else, lower-case letters included, counts as 0
}

// A part of one character is that character; of two, a byte in hexadecimal.
std::uint8_t PartByte(std::string_view part) {
  // The part must hold one or two characters, which ParseTableLine sees to. "4" is the character
  // 0x34, while "A4" is 10 * 16 + 4 = 164.
  if (part.size() == 1) return static_cast<std::uint8_t>(part[0]);
  return static_cast<std::uint8_t>(HexDigit(part[0]) * 16 + HexDigit(part[1]));
}

std::string TrimmedRight(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  // A text of blanks only has no last character to keep and becomes empty.
  return std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
}

// A name that is a number other than 0 names the first string of a built-in table.
int ResourceNumber(std::string_view name) {
  const std::string text(name);
  // The result 0 sends LoadNationalTable on to the listed names and then to the files.
  return AllDigits(text) ? TextToNumber(text) : 0;
}

// Only a regular file of reasonable size is read: a FIFO or a device could block or never end.
bool ReadableTableFile(std::string_view name) {
  std::error_code error;
  const std::filesystem::path path = SystemFileName(NativeFileName(std::string(name)));
  if (!std::filesystem::is_regular_file(path, error) || error) return false;
  // The size is asked only once the path is known to be a regular file; the error code form
  // reports a failure without throwing.
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return !error && size <= NationalTables::kMaxFileBytes;
}

}  // namespace

std::vector<TableToken> ParseTableLine(std::string_view line) {
  std::vector<TableToken> tokens;
  if (line.empty() || line[0] == '*') return tokens;
  std::size_t at = 0;
  // "E4/84 a>b" gives two tokens. The first has its separator at 2 and a two-character internal
  // part, so at moves on by 5; after the blank, "a>b" has its separator at 1 and the bytes 'a' and
  // 'b'.
  for (;;) {
    while (at < line.size() && line[at] == ' ') ++at;
    const std::string_view rest = line.substr(at);
    if (rest.size() < 3) break;
    std::size_t separator = 0;
    // The search starts at the second character, so a separator character can itself be the
    // external byte: "</x" maps '<' to 'x'.
    if (IsSeparator(rest[1])) {
      separator = 1;
    } else if (IsSeparator(rest[2])) {
      separator = 2;
    } else {
      break;
    }
    const std::size_t internalAt = separator + 1;
    if (internalAt >= rest.size()) break;  // nothing after the separator
    // Two characters are taken whenever the second is not a blank, so a one-character internal
    // part needs a blank or the end of the line after it.
    const std::size_t internalLength =
        internalAt + 1 < rest.size() && rest[internalAt + 1] != ' ' ? 2 : 1;
    tokens.push_back(TableToken{PartByte(rest.substr(0, separator)), rest[separator],
                                PartByte(rest.substr(internalAt, internalLength))});
    at += internalAt + internalLength;
  }
  return tokens;
}

std::vector<TableListEntry> TableList(const StringResources& strings, bool screen) {
  std::vector<TableListEntry> entries;
  const int first = screen ? kFirstScreenEntry : kFirstPrinterEntry;
  const int last = screen ? kLastScreenEntry : kLastPrinterEntry;
  for (int id = first; id <= last; ++id) {
    const std::string text = strings.Text(id);
    // Unused numbers in the range are skipped and do not end the list.
    if (text.empty()) continue;
    const std::size_t semicolon = text.find(';');
    TableListEntry entry;
    // "German  ;1200" gives the name "German" and passes "1200" on as the number. Without a
    // semicolon the whole text is the name, as substr accepts npos as a length.
    entry.name = TrimmedRight(std::string_view(text).substr(0, semicolon));
    if (semicolon != std::string::npos) entry.number = TextToNumber(text.substr(semicolon + 1));
    entries.push_back(std::move(entry));
  }
  return entries;
}

int FindTableNumber(const StringResources& strings, std::string_view name, bool screen) {
  const std::string wanted = UpperCase(TrimmedRight(name));
  for (const TableListEntry& entry : TableList(strings, screen)) {
    // The first entry of that name wins. An entry without a number gives 0, the same as a name
    // that is not listed.
    if (UpperCase(entry.name) == wanted) return entry.number;
  }
  return 0;
}

NationalTables::NationalTables(const StringResources& strings, WindowSystem& windows,
                               DialogRunner& dialogs)
    : strings_(strings), windows_(windows), dialogs_(dialogs) {}

void NationalTables::Initialise() {
  receiveTable.Clear();
  sendTable.Clear();
  printerTable.Reset();
  screenNumber_ = 0;
  printerNumber_ = 0;
  screenFile_.clear();
  printerFile_.clear();
}

void NationalTables::KeepSources(int screenNumber, const std::string& screenFile,
                                 int printerNumber, const std::string& printerFile) {
  screenNumber_ = screenNumber;
  screenFile_ = screenFile.substr(0, kMaxFileName);
  printerNumber_ = printerNumber;
  printerFile_ = printerFile.substr(0, kMaxFileName);
}

bool NationalTables::LoadNationalTable(std::string_view name, bool screen, bool merge) {
  name = name.substr(0, kMaxName);
  int number = ResourceNumber(name);
  // A number comes before a listed name and a listed name before a file, so a file called like a
  // listed table is not reached by that bare name.
  if (number == 0) number = FindTableNumber(strings_, name, screen);
  TextSource source(strings_);
  if (number == 0) {
    // The file is checked and opened before a table is cleared; this order is what leaves the
    // tables intact on failure.
    if (!ReadableTableFile(name) || OpenTextSource(std::string(name), source) != 0) {
      windows_.Beep();
      return false;
    }
  } else if (strings_.Has(number)) {
    OpenTextSource(NumberToText(number), source);
  }  // a number without a string is a table without lines

  // The two screen tables are filled from the same lines, so they are also emptied together.
  if (!merge && screen) {
    receiveTable.Clear();
    sendTable.Clear();
  } else if (!merge) {
    printerTable.Reset();
  }
  while (source.IsOpen() && !source.AtEnd()) {
    const std::string line = ReadLine(source);
    ApplyLine(std::string_view(line).substr(0, std::min(line.size(), kMaxLineLength)), screen);
  }
  CloseTextSource(source);

  // A merge keeps the record of the source underneath: a file put on top of table 1200 leaves both
  // the number 1200 and the file name, the pair LoadStartTables takes to build the same table
  // again. Without merge the other record is cleared.
  int& tableNumber = screen ? screenNumber_ : printerNumber_;
  std::string& tableFile = screen ? screenFile_ : printerFile_;
  if (number == 0) {
    tableFile = std::string(name.substr(0, kMaxFileName));
    if (!merge) tableNumber = 0;
  } else {
    tableNumber = number;
    if (!merge) tableFile.clear();
  }
  return true;
}

void NationalTables::ApplyLine(std::string_view line, bool screen) {
  for (const TableToken& token : ParseTableLine(line)) {
    if (!screen) {
      // The printer table is indexed by the internal byte, as the send table is: "E4/84" stores
      // 0xE4 at 0x84.
      printerTable.bytes[token.internal] = token.external;  // the separator is not looked at
      continue;
    }
    // Each direction has its own index: "E4/84" sets receive[0xE4] = 0x84 and send[0x84] = 0xE4. A
    // later token for the same index replaces the earlier one.
    if (token.separator != '>') receiveTable.bytes[token.external] = token.internal;
    if (token.separator != '<') sendTable.bytes[token.internal] = token.external;
  }
}

void NationalTables::LoadStartTables(int screenNumber, const std::string& screenFile,
                                     const std::string& printerFile, int printerNumber) {
  // The numbered table must come first, as it empties the tables; the file then merges on top.
  // With number 0 the file merges into what the tables already hold.
  if (screenNumber != 0) LoadNationalTable(NumberToText(screenNumber), true, false);
  if (!screenFile.empty()) LoadNationalTable(screenFile, true, true);
  // Here the file replaces the numbered table and is not laid over it, so only one of the two is
  // loaded.
  if (!printerFile.empty()) {
    LoadNationalTable(printerFile, false, false);
  } else if (printerNumber != 0) {
    LoadNationalTable(NumberToText(printerNumber), false, false);
  }
}

void NationalTables::ChooseScreenLanguage() { ChooseLanguage(true); }
void NationalTables::ChoosePrinterLanguage() { ChooseLanguage(false); }

void NationalTables::ChooseLanguage(bool screen) {
  const int inForce = screen ? screenNumber_ : printerNumber_;
  std::string shown;
  for (const TableListEntry& entry : TableList(strings_, screen)) {
    dialogs_.PresetComboString(kLanguageCombo, entry.name);
    // Stays empty when no listed number is in force, for example after a table loaded from a file
    // alone; then any choice made counts as a change.
    if (shown.empty() && inForce != 0 && entry.number == inForce) shown = entry.name;
  }
  dialogs_.PresetItemText(kLanguageCombo, shown);  // the choice is read back from it
  if (!shown.empty()) dialogs_.PresetListSelection(kLanguageCombo, shown);
  if (dialogs_.RunDialog(screen ? "EXTERNALCH" : "PTREXTERNALCH", kOk, kOk) != kOk) return;
  const std::string chosen = dialogs_.GetItemText(kLanguageCombo);
  // Confirming the entry already shown loads nothing, so a file merged on top of that table stays
  // in effect.
  if (!chosen.empty() && UpperCase(chosen) != UpperCase(shown)) {
    LoadNationalTable(chosen, screen, false);
  }
}

}  // namespace zel
