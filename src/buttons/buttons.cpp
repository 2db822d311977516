#include "buttons/buttons.h"

#include <algorithm>

#include "script/host_files.h"
#include "terminal/dialog_runner.h"
#include "terminal/file_names.h"
#include "terminal/terminal_window.h"
#include "terminal/text_helpers.h"

namespace zel {
namespace {

constexpr const char* kConfirmDialog = "AREYOUSURE";
constexpr int kYes = 1;
constexpr int kCancel = 2;
// The click kinds in the top bits of a button-queue entry; Shift held adds its own bit.
constexpr std::uint32_t kKindBits = 0xC0000000u;

bool SameName(const std::string& a, const std::string& b) {
  return UpperCase(TextWithoutMnemonic(a)) == UpperCase(TextWithoutMnemonic(b));
}

// A chosen name with the extension ".BUT"; one that has it already, in any case, is kept, so
// that "ZelDeflt.but" stays the file the next start reads.
std::string WithButtonsExtension(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  const std::size_t dot = name.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  if (hasExtension && UpperCase(name.substr(dot)) == buttons_file::kExtension) return name;
  return (hasExtension ? name.substr(0, dot) : name) + buttons_file::kExtension;
}

bool InsideBuffer(const CellRect& rect, const ButtonsFileGeometry& g) {
  return rect.left >= 1 && rect.top >= 1 && rect.right <= g.bufferColumns &&
         rect.bottom <= g.bufferRows;
}

}  // namespace

std::string TextWithoutMnemonic(const std::string& text) {
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size() && text[i + 1] != '&') continue;
    if (text[i] == '&' && i + 1 < text.size()) ++i;  // "&&" is one "&"
    plain.push_back(text[i]);
  }
  return plain;
}

Buttons::Buttons(const ButtonsParts& parts)
    : window_(parts.window),
      session_(parts.session),
      dialogs_(parts.dialogs),
      files_(parts.files),
      hostFiles_(parts.hostFiles),
      list_(parts.controls, parts.window,
            [this](const ButtonDef& button) { return PictureReadable(button); }) {}

bool Buttons::PictureReadable(const ButtonDef& button) const {
  if ((button.flags & button_flags::kBitmapFace) == 0 || !button.fromHost) return true;
  return hostFiles_.Check(button.pictureName, HostFileUse::Read) == HostFileVerdict::Allowed;
}

// ---------------------------------------------------------------- the buttons file

bool Buttons::ReadButtonsFile(const std::string& name, bool add, bool runAtLoad) {
  if (name.empty()) {
    list_.RemoveAllButtons();
    Shown();
    return true;
  }
  std::optional<std::vector<ButtonDef>> read = ReadButtonsFromFile(name, window_.FileGeometry());
  if (!read) {
    window_.Beep();
    return false;
  }
  // What the host wrote does no more than the host could, whoever loads it.
  const bool host = hostFiles_.WrittenByHost(name);
  if (!add) list_.RemoveAllButtons();
  for (ButtonDef& button : *read) {
    button.fromHost = host;
    if (list_.CreateButton(button) <= 0) continue;
    if (!runAtLoad || (button.flags & button_flags::kRunAtLoad) == 0) continue;
    for (const std::string& line : button.script) session_.QueueScriptLine(line, button.fromHost);
  }
  // The file the session saves to and the next start reads is never one the host wrote.
  if (!host) fileName_ = name;
  Shown();
  return true;
}

bool Buttons::WriteButtonsFile(const std::string& name, WriteRule rule) {
  if (name.empty()) return false;
  list_.TakeArrangedCells();
  std::vector<ButtonDef> buttons = list_.All();
  // A host's buttons are the host's: they go into no file of the user's.
  std::erase_if(buttons, [](const ButtonDef& b) { return b.fromHost; });
  if (buttons.empty()) return false;
  const std::vector<std::string> lines =
      FormatButtonsFile(buttons, window_.FileGeometry().terminalLines);
  TextSource file;
  if (CreateTextFile(name, file, rule) != 0) {
    window_.Beep();
    return false;
  }
  for (const std::string& line : lines) {
    if (WriteLine(file, line) != 0) {
      CloseTextSource(file);
      window_.Beep();
      return false;
    }
  }
  if (CloseTextSource(file) != 0) {
    window_.Beep();
    return false;
  }
  fileName_ = name;
  changed_ = false;
  return true;
}

// ---------------------------------------------------------------- the session

void Buttons::LoadAtStart(const std::string& name) {
  if (!name.empty()) ReadButtonsFile(name, false, true);
}

void Buttons::SaveAtEndOfSession(bool saveSwitch) {
  if (!saveSwitch || !changed_ || list_.Empty()) return;
  const std::string name = fileName_.empty() ? buttons_file::kDefaultName : fileName_;
  WriteButtonsFile(name, WriteRule::AsNamed);
}

void Buttons::RemoveAllAtEnd() {
  if (list_.ArrangeMode()) {
    list_.LeaveArrangeMode();
    window_.ShowArrangeCursor(false);
  }
  list_.RemoveAllButtons();
  fileName_.clear();
  changed_ = false;
}

// ---------------------------------------------------------------- clicks

void Buttons::ClickButton(int id, std::uint32_t kind) {
  if (list_.Find(id) == nullptr) return;
  if ((kind & kClickShift) != 0) {
    if (const std::optional<CellRect> selection = session_.Selection()) {
      session_.CancelSelection();
      list_.MoveTo(id, *selection);
      changed_ = true;
      return;
    }
  }
  if ((kind & kKindBits) == kClickLeft && !SelectButtonsMode()) {
    if (list_.Find(id)->enabled) {
      RunButton(id, false);
    } else {
      window_.Beep();
    }
    return;
  }
  editor_->EditButton(id);
}

void Buttons::RunButton(int id, bool fromHost) {
  const ButtonDef* button = list_.Find(id);
  if (button == nullptr) return;
  const std::vector<std::string> lines = button->script;
  const bool hostLines = fromHost || button->fromHost;
  list_.Blink(id);
  for (const std::string& line : lines) session_.QueueScriptLine(line, hostLines);
}

// ---------------------------------------------------------------- menu commands

void Buttons::SaveCommand() {
  const std::string initial = fileName_.empty() ? buttons_file::kDefaultName : fileName_;
  const FileChoice choice =
      AskOutputFile(dialogs_, files_, kSaveTitle, initial, {buttons_file::kPattern});
  if (!choice.chosen || choice.name.empty()) return;
  WriteButtonsFile(WithButtonsExtension(choice.name), WriteRule::AsNamed);
}

void Buttons::LoadCommand() {
  const FileChoice choice =
      AskInputFile(dialogs_, files_, kLoadTitle, std::string(), {buttons_file::kPattern});
  if (!choice.chosen || choice.name.empty()) return;
  ReadButtonsFile(choice.name, false, true);
}

void Buttons::SetSelectButtonsMode(bool on) {
  if (on == SelectButtonsMode()) return;
  if (on) {
    list_.EnterArrangeMode();
  } else if (list_.LeaveArrangeMode() > 0) {
    changed_ = true;
  }
  window_.ShowArrangeCursor(on);
  Shown();
}

void Buttons::SelectButtonsCommand() { SetSelectButtonsMode(!SelectButtonsMode()); }

void Buttons::RemoveAllCommand() {
  if (list_.Empty() || dialogs_.RunDialog(kConfirmDialog, kYes, kCancel) != kYes) return;
  list_.RemoveAllButtons();
  fileName_.clear();
  Shown();
}

void Buttons::RearrangeCommand() {
  const ButtonsFileGeometry geometry = window_.FileGeometry();
  // Invisible buttons over the terminal's text keep their places.
  list_.Rearrange(geometry.terminalLines + 3, geometry.bufferColumns,
                  [&geometry](const ButtonDef& button) {
                    const bool invisible = (button.flags & button_flags::kInvisible) != 0;
                    return !invisible || !InsideBuffer(button.rect, geometry);
                  });
  changed_ = true;
}

// ---------------------------------------------------------------- action commands

std::optional<ButtonScript> Buttons::ButtonNamed(const std::string& text) {
  for (const ButtonDef& button : list_.All()) {
    if (SameName(button.text, text)) return ButtonScript{button.script, button.fromHost};
  }
  return std::nullopt;
}

void Buttons::LoadButtonsFile(const std::string& name, bool add) {
  ReadButtonsFile(name, add, true);
}

void Buttons::SaveButtonsFile(const std::string& name, WriteRule rule) {
  WriteButtonsFile(name, rule);
}

void Buttons::EnableButtons(const std::string& name, bool group, bool enable,
                            LineOrigin origin) {
  for (const ButtonDef& button : list_.All()) {
    if (origin == LineOrigin::Host && !button.fromHost) continue;
    const bool chosen = group ? name.empty() || UpperCase(button.group) == UpperCase(name)
                              : SameName(button.text, name);
    if (chosen) list_.SetEnabled(button.id, enable);
  }
}

bool Buttons::RunAltButton(std::uint8_t letter, bool fromHost) {
  const int id = list_.FindByAltKey(static_cast<char>(letter));
  // A disabled button leaves its letter to the Alt key's other uses.
  if (id == 0 || !list_.Find(id)->enabled) return false;
  RunButton(id, fromHost);
  return true;
}

// ---------------------------------------------------------------- screen size

bool Buttons::BeforeResize() {
  if (list_.Empty()) return false;
  list_.TakeArrangedCells();
  linesBeforeResize_ = window_.FileGeometry().terminalLines;
  return true;
}

void Buttons::AfterResize(bool buttonsKept) {
  if (!buttonsKept) return;
  list_.FollowGrid();
  // The rule of the buttons file, kept in memory: rows under the terminal lines stay under
  // them, and what no longer fits gets the automatic place.
  ButtonPlacer placer(window_.FileGeometry());
  for (const ButtonDef& button : list_.All()) {
    const CellRect placed = placer.Place(StoredRows(button.rect, linesBeforeResize_));
    if (placed != button.rect) list_.MoveTo(button.id, placed);
  }
  Shown();
}

}  // namespace zel
