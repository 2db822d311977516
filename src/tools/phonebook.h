#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "script/script_engine.h"

namespace zel {

class DialogRunner;
class Dialogs;
class Files;
class StringResources;
class TextSource;

// One entry of the phonebook: its ID (a description, a number or a script command) and its
// Data (a number or a script command when the ID describes it).
struct PhonebookRow {
  std::string id;
  std::string data;
  friend bool operator==(const PhonebookRow&, const PhonebookRow&) = default;
};

inline constexpr int kPhonebookRows = 7;
using PhonebookRows = std::array<PhonebookRow, kPhonebookRows>;

inline constexpr std::size_t kPhonebookLineLength = 160;
inline constexpr std::size_t kPhonebookFieldLength = 80;
inline constexpr const char* kDefaultPhonebookFile = "ZelDeflt.phn";

// The rows of a phonebook file (open for reading): its non-empty lines in order, each cut to
// 160 characters and split at its first TAB (an ID of at most 80 characters before it, the
// Data after it); the first seven are the rows, further lines are not read.
PhonebookRows ReadPhonebookRows(TextSource& source);
// The file's line of a row: the ID (160), a TAB and the Data (80), cut to 160 in all.
std::string PhonebookLine(const PhonebookRow& row);

// Whether an entry is a script command (true) or a number to dial (false); may change it: a
// leading "-" is taken off and the rest dialled, whatever it holds; a text in quotes or
// apostrophes loses them and runs as a command; otherwise it is a number when it holds more
// digits than characters from "A" up. The empty text counts as a command.
bool IsCommandEntry(std::string& text);

// The script line that a number becomes: string resource 502 ("do script &calldirect  ",
// which runs the built-in dial script with the number as its argument) and a blank, or, when
// that resource is missing or empty, "sendcr atdt".
std::string DialPrefix(const StringResources& strings);
// What calling a row runs: its Data, or its ID when the Data is empty, cut to 160; a number
// behind the dial prefix. Empty when the row is empty.
std::string CallLine(const PhonebookRow& row, const StringResources& strings);

// The name of a phonebook file: its extension made ".PHN", kept as it is when it is that in
// another case (the files' own names keep their case here).
std::string PhonebookFileName(const std::string& name);

struct PhonebookParts {
  DialogRunner& dialogs;
  Dialogs& messages;  // the question before another file is opened
  const Files& files;
  const StringResources& strings;
  ScriptEngine& script;  // the line that calls an entry, and the dialog's result
};

// The phonebook: seven entries kept in a text file, edited in the resource dialog
// "PHONEBOOK". A number button saves the table and calls its entry: a number is turned into
// the dial command (a script line that runs the built-in dial script), a script command runs
// as it is, before any other queued line.
class Phonebook {
 public:
  static constexpr int kDone = 1;
  static constexpr int kCancel = 2;
  static constexpr int kOpen = 11;
  static constexpr int kSave = 12;
  static constexpr int kFirstCall = 21;
  static constexpr int kFirstIdEdit = 201;
  static constexpr int kFirstDataEdit = 221;
  static constexpr int kSaveFirstText = 501;

  explicit Phonebook(const PhonebookParts& parts) : p_(parts) {}

  // PhonebookFileName: the current phonebook file, at most 80 characters.
  std::string fileName = kDefaultPhonebookFile;

  // Menu 141: the dialog on the current file.
  void OpenCurrent() { RunDialog(fileName); }
  // Menu 142: a file chosen first.
  void OpenChosen();
  // DO PHONEBOOK [file]: a file named becomes the current one.
  void OpenNamed(const std::string& file);

  // The dialog on a file; true when it ended with "&Done" or a call, false on "&Cancel" (and
  // when it cannot be shown, or is closed with its close box).
  bool RunDialog(const std::string& name);
  // The file-open dialog for a phonebook; true with the name chosen.
  bool ChooseFile(std::string& name);

 private:
  // The dialog's rows preset from the file; empty rows when it cannot be read.
  void LoadRows(const std::string& name);
  // The dialog's rows as left written to the file; nothing (and the name kept) when it cannot
  // be created.
  void SaveRows(const std::string& name);
  PhonebookRow RowAsLeft(int row) const;
  bool AskSaveFirst();

  PhonebookParts p_;
};

}  // namespace zel
