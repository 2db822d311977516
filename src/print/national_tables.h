#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "print/translation_tables.h"
#include "terminal/string_resources.h"

namespace zel {

class DialogRunner;
class WindowSystem;

// One token of a national table line: the external byte (as on the line or as the printer
// expects it), the separator ('/' both ways, '<' receive only, '>' send only) and the
// internal byte (as shown and typed).
struct TableToken {
  std::uint8_t external = 0;
  char separator = '/';
  std::uint8_t internal = 0;
  friend bool operator==(const TableToken&, const TableToken&) = default;
};

// The tokens of one line of national table text, in order. An empty line and a line that
// starts with "*" hold none; the first token that is not one (its separator not the second or
// third character, or nothing after the separator) ends the line.
std::vector<TableToken> ParseTableLine(std::string_view line);

// One entry of the built-in table lists: its name and the number of its first line.
struct TableListEntry {
  std::string name;  // trailing blanks removed
  int number = 0;    // 0 when the entry names no number
};

// The screen tables (list strings 101..150) or the printer tables (151..199).
std::vector<TableListEntry> TableList(const StringResources& strings, bool screen);
// The number of the listed table of that name (in any case, trailing blanks ignored); 0 when
// none is listed.
int FindTableNumber(const StringResources& strings, std::string_view name, bool screen);

// The three national translation tables, where each came from, and the ways to fill them: from
// a built-in table (a run of string resources) or a table file, by number, name or file name,
// and from the language dialogs.
class NationalTables {
 public:
  static constexpr std::size_t kMaxName = 80;
  static constexpr std::size_t kMaxFileName = 40;
  static constexpr std::size_t kMaxLineLength = 255;
  // A table file is plain text; a larger file or one that is no regular file is refused.
  static constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

  NationalTables(const StringResources& strings, WindowSystem& windows, DialogRunner& dialogs);
  NationalTables(const NationalTables&) = delete;
  NationalTables& operator=(const NationalTables&) = delete;

  ReceiveTable receiveTable;
  SendTable sendTable;
  PrinterTable printerTable;

  // The first string of the built-in table in force, 0 when none (it came from a file).
  int ScreenTableNumber() const { return screenNumber_; }
  int PrinterTableNumber() const { return printerNumber_; }
  // The file the table in force came from (40 characters), empty otherwise.
  const std::string& ScreenTableFile() const { return screenFile_; }
  const std::string& PrinterTableFile() const { return printerFile_; }

  // No translation: blank screen tables, the printer table its own bytes, no source.
  void Initialise();
  // The sources the settings name, kept as the tables' own until the start of the session
  // loads them (a session that ends before writes them back as they were).
  void KeepSources(int screenNumber, const std::string& screenFile, int printerNumber,
                   const std::string& printerFile);

  // Loads a table: name is a resource number, a listed name or a file name. Without merge the
  // table starts empty; with merge the tokens go on top of what is there. A file that cannot
  // be read beeps and leaves the tables as they were (false).
  bool LoadNationalTable(std::string_view name, bool screen, bool merge);

  // The tables a session starts with: the screen table by number, then a screen table file or
  // name on top of it, then the printer table by file or name, else by number.
  void LoadStartTables(int screenNumber, const std::string& screenFile,
                       const std::string& printerFile, int printerNumber);

  // The dialogs EXTERNALCH and PTREXTERNALCH: the listed tables, the one in force selected; a
  // different choice is loaded in place of the table in force.
  void ChooseScreenLanguage();
  void ChoosePrinterLanguage();

  // The translations the rest of the program applies.
  std::uint8_t TranslateReceived(std::uint8_t byte) const { return receiveTable.Translate(byte); }
  // A typed byte, a transmitted field's byte or a sent file's byte, to the host.
  std::uint8_t TranslateSent(std::uint8_t byte) const { return sendTable.Translate(byte); }
  std::uint8_t TranslatePrinted(std::uint8_t byte) const { return printerTable.Translate(byte); }

 private:
  void ApplyLine(std::string_view line, bool screen);
  void ChooseLanguage(bool screen);

  StringResources strings_;
  WindowSystem& windows_;
  DialogRunner& dialogs_;
  int screenNumber_ = 0;
  int printerNumber_ = 0;
  std::string screenFile_;
  std::string printerFile_;
};

}  // namespace zel
