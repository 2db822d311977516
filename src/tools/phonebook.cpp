#include "tools/phonebook.h"

#include "platform/dialogs.h"
#include "terminal/dialog_runner.h"
#include "terminal/file_names.h"
#include "terminal/string_resources.h"
#include "terminal/text_helpers.h"
#include "terminal/text_source.h"

namespace zel {
namespace {

constexpr char kTab = '\t';
constexpr int kDialPrefixText = 502;
constexpr const char* kFallbackDialPrefix = "sendcr atdt";
constexpr const char* kSaveFirstFallback = "Save current file first ?";
constexpr const char* kChooseTitle = "Get phonebook file";
constexpr const char* kPattern = "*.PHN";
constexpr const char* kExtension = ".PHN";

PhonebookRow SplitAtTab(const std::string& line) {
  const std::size_t tab = line.find(kTab);
  if (tab == std::string::npos) return {Clipped(line, kPhonebookFieldLength), {}};
  return {Clipped(line.substr(0, tab), kPhonebookFieldLength), line.substr(tab + 1)};
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

PhonebookRows ReadPhonebookRows(TextSource& source) {
  PhonebookRows rows;
  std::size_t row = 0;
  while (row < rows.size() && !source.AtEnd()) {
    // ReadLine passes over empty lines and the blanks and tabs a line begins with.
    const std::string line = Clipped(ReadLine(source), kPhonebookLineLength);
    if (line.empty()) continue;
    rows[row++] = SplitAtTab(line);
  }
  return rows;
}

std::string PhonebookLine(const PhonebookRow& row) {
  return Clipped(Clipped(row.id, kPhonebookLineLength) + kTab +
                     Clipped(row.data, kPhonebookFieldLength),
                 kPhonebookLineLength);
}

bool IsCommandEntry(std::string& text) {
  if (text.empty()) return true;
  const char first = text.front();
  if (first == '-') {
    text.erase(0, 1);
    return false;
  }
  if (first == '\'' || first == '"') {
    if (text.size() > 1 && text.back() == first) text.pop_back();
    text.erase(0, 1);
    return true;
  }
  int digits = 0;
  int letters = 0;  // every character from "A" up, letters of either case and above 127
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (IsDigit(u)) ++digits;
    if (u >= 'A') ++letters;
  }
  return digits <= letters;
}

std::string DialPrefix(const StringResources& strings) {
  const std::string prefix = strings.Text(kDialPrefixText);
  return prefix.empty() ? kFallbackDialPrefix : prefix + " ";
}

std::string CallLine(const PhonebookRow& row, const StringResources& strings) {
  std::string text = Clipped(row.data.empty() ? row.id : row.data, kPhonebookLineLength);
  if (text.empty()) return {};
  if (!IsCommandEntry(text)) text = Clipped(DialPrefix(strings) + text, kPhonebookLineLength);
  return text;
}

std::string PhonebookFileName(const std::string& name) {
  const std::string upper = UpperCase(name);
  const std::size_t folder = name.find_last_of("/\\");
  const std::size_t dot = name.rfind('.');
  const bool hasOurs = dot != std::string::npos && (folder == std::string::npos || dot > folder) &&
                       upper.substr(dot) == kExtension;
  return hasOurs ? name : ChangeExtension(name, kExtension);
}

void Phonebook::OpenChosen() {
  if (ChooseFile(fileName)) RunDialog(fileName);
}

void Phonebook::OpenNamed(const std::string& file) {
  if (!file.empty()) fileName = Clipped(file, kPhonebookFieldLength);
  RunDialog(fileName);
}

bool Phonebook::ChooseFile(std::string& name) {
  const FileChoice choice = AskInputFile(p_.dialogs, p_.files, kChooseTitle, name, {kPattern});
  if (!choice.chosen) return false;
  name = PhonebookFileName(choice.name);
  return true;
}

bool Phonebook::AskSaveFirst() {
  const std::string text = p_.strings.Text(kSaveFirstText);
  MessageBoxRequest request;
  request.caption = "?";
  request.text = text.empty() ? kSaveFirstFallback : text;
  request.buttons = MessageButtons::YesNo;
  request.unattendedAnswer = MessageAnswer::Yes;
  return p_.messages.ShowMessageBox(request) != MessageAnswer::No;
}

void Phonebook::LoadRows(const std::string& name) {
  DialogRunner& dialogs = p_.dialogs;
  dialogs.ClearDialogState();
  PhonebookRows rows;
  TextSource source;
  if (OpenTextSource(name, source) == 0) rows = ReadPhonebookRows(source);
  CloseTextSource(source);
  for (int i = 0; i < kPhonebookRows; ++i) {
    dialogs.PresetItemText(kFirstIdEdit + i, rows[static_cast<std::size_t>(i)].id);
    dialogs.PresetItemText(kFirstDataEdit + i, rows[static_cast<std::size_t>(i)].data);
  }
}

PhonebookRow Phonebook::RowAsLeft(int row) const {
  return {p_.dialogs.GetItemText(kFirstIdEdit + row), p_.dialogs.GetItemText(kFirstDataEdit + row)};
}

void Phonebook::SaveRows(const std::string& name) {
  TextSource file;
  if (CreateTextFile(name, file) != 0) return;
  for (int i = 0; i < kPhonebookRows; ++i) {
    // After a failed write the rest is not tried.
    if (WriteLine(file, PhonebookLine(RowAsLeft(i))) != 0) break;
  }
  CloseTextSource(file);
  fileName = PhonebookFileName(name);
}

bool Phonebook::RunDialog(const std::string& name) {
  DialogRunner& dialogs = p_.dialogs;
  std::string working = PhonebookFileName(Clipped(name, kPhonebookFieldLength));
  LoadRows(working);
  for (;;) {
    const int result = dialogs.RunDialog("PHONEBOOK", kDone, kDone);
    p_.script.SetDialogResult(result);
    // A further run shows what the user left in the rows.
    dialogs.RestorePresets();
    if (result == kDone) {
      SaveRows(working);
      dialogs.ClearDialogState();
      return true;
    }
    if (result == kOpen) {
      if (AskSaveFirst()) SaveRows(working);
      dialogs.ClearDialogState();
      if (ChooseFile(fileName)) working = fileName;
      // A choice left without a file reads the rows again from the file unchanged.
      LoadRows(working);
      continue;
    }
    if (result == kSave) {
      SaveRows(working);
      continue;
    }
    if (result >= kFirstCall && result < kFirstCall + kPhonebookRows) {
      // Every call saves the whole table first, whatever it then runs.
      SaveRows(working);
      const std::string line = CallLine(RowAsLeft(result - kFirstCall), p_.strings);
      if (line.empty()) continue;
      p_.script.QueueImmediate(line);
      dialogs.ClearDialogState();
      return true;
    }
    // Cancel, and a dialog that cannot be shown or was closed (shown again at once it would
    // hold the program).
    dialogs.ClearDialogState();
    return false;
  }
}

}  // namespace zel
