#include "terminal/dialog_runner.h"

#include <algorithm>

#include "platform/dialogs.h"
#include "platform/window_system.h"

namespace zel {
namespace {

// The pointer goes into the vector and is good only until an entry is added.
template <typename Value>
Value* Find(std::vector<std::pair<int, Value>>& pairs, int control) {
  for (auto& [id, value] : pairs) {
    if (id == control) return &value;
  }
  return nullptr;
}

template <typename Value>
const Value* Find(const std::vector<std::pair<int, Value>>& pairs, int control) {
  for (const auto& [id, value] : pairs) {
    if (id == control) return &value;
  }
  return nullptr;
}

// Each preset control takes the value the dialog reported for it, or keeps its preset.
template <typename Value>
void TakeReported(std::vector<std::pair<int, Value>>& presets,
                  const std::vector<std::pair<int, Value>>& reported) {
  for (auto& [id, value] : presets) {
    if (const Value* left = Find(reported, id)) value = *left;
  }
}

}  // namespace

const DialogControl* DialogTemplate::Control(int id) const {
  for (const DialogControl& control : controls) {
    if (control.id == id) return &control;
  }
  return nullptr;
}

DialogResponse UnattendedResponse(const DialogRequest& request) {
  DialogResponse response;
  const DialogControl* cancel = request.dialog != nullptr ? request.dialog->Control(2) : nullptr;
  const bool isButton = cancel != nullptr && (cancel->kind == ControlKind::Button ||
                                              cancel->kind == ControlKind::DefaultButton);
  // Control 2 answers as if pressed when it is a button. Otherwise, or without a template, the
  // result is -1, at which RunDialog beeps.
  response.result = isButton ? 2 : -1;
  return response;
}

bool EndsDialog(int id, const std::vector<int>& endControls) {
  // Ids 1 to 49 end a dialog without being listed: 21 does, while 201 has to be among endControls.
  return id == 1 || id == 2 || (id > 0 && id < 50) ||
         std::find(endControls.begin(), endControls.end(), id) != endControls.end();
}

namespace {

// One coordinate of a window centred over the terminal window, kept on the desktop. (Not 20
// pixels in from the terminal window's corner: a maximised terminal window would put every
// dialog in the corner of the screen, far from where the user looks.)
int CentredOver(int terminalStart, int terminalLength, int length, int desktopStart, int free) {
  const int start = terminalStart + (terminalLength - length) / 2;
  return std::clamp(start, desktopStart, desktopStart + free);
}

}  // namespace

Rect PlaceRect(int placement, const Rect& window, const Rect& terminal, const Rect& desktop) {
  const int freeWidth = desktop.Width() - window.Width();
  const int freeHeight = desktop.Height() - window.Height();
  if (freeWidth <= 0 || freeHeight <= 0) return window;

  int top = desktop.top + freeHeight / 6;
  if (placement & kPlaceDesktopTop) {
    top = desktop.top;
  } else if (placement & kPlaceDesktopBottom) {
    top = desktop.top + freeHeight;
  } else if (placement & kPlaceCentred) {
    top = desktop.top + freeHeight / 2;
  } else if (placement & kPlaceOnTerminal) {
    top = terminal.top;
  } else if (placement & kPlaceOverTerminal) {
    top = CentredOver(terminal.top, terminal.Height(), window.Height(), desktop.top, freeHeight);
  }

  int left = desktop.left + freeWidth / 2;
  if (placement & kPlaceDesktopLeft) {
    left = desktop.left;
  } else if (placement & kPlaceDesktopRight) {
    left = desktop.left + freeWidth;
  } else if (placement & kPlaceOnTerminal) {
    left = terminal.left;
  } else if (placement & kPlaceOverTerminal) {
    left = CentredOver(terminal.left, terminal.Width(), window.Width(), desktop.left, freeWidth);
  }
  return Rect{left, top, left + window.Width(), top + window.Height()};
}

DialogRunner::DialogRunner(Dialogs& dialogs, WindowSystem& windows)
    : dialogs_(dialogs), windows_(windows) {}

void DialogRunner::PresetItemText(int control, const std::string& text) {
  const std::string clipped = text.substr(0, kTextLength);
  // A control preset twice keeps its place and takes the later text; the limit stops new controls
  // only, which are dropped silently.
  if (std::string* existing = Find(presets_.texts, control)) {
    *existing = clipped;
  } else if (presets_.texts.size() < kMaxTexts) {
    presets_.texts.emplace_back(control, clipped);
  }
}

void DialogRunner::PresetCheck(int control, bool checked) {
  if (bool* existing = Find(presets_.checks, control)) {
    *existing = checked;
  } else if (presets_.checks.size() < kMaxChecks) {
    presets_.checks.emplace_back(control, checked);
  }
}

void DialogRunner::PresetDirList(int listControl, int pathControl, int editControl,
                                 const std::string& pattern) {
  if (presets_.directoryLists.size() >= kMaxDirectoryLists) return;
  presets_.directoryLists.push_back(
      DirectoryListPreset{listControl, pathControl, editControl, pattern.substr(0, kPatternLength)});
}

void DialogRunner::PresetComboString(int control, const std::string& text) {
  // Entries are appended without a search, so several strings for one control are kept in call
  // order.
  presets_.comboStrings.emplace_back(control, text);
}

void DialogRunner::PresetListSelection(int control, const std::string& text) {
  presets_.listSelections.emplace_back(control, text);
}

void DialogRunner::AddEndControl(int control) {
  std::vector<int>& ends = presets_.endControls;
  if (ends.size() >= kMaxEndControls) return;
  if (std::find(ends.begin(), ends.end(), control) == ends.end()) ends.push_back(control);
}

int DialogRunner::RunDialog(const std::string& name, int endControl, int defaultResult) {
  // The end control joins the presets of this run, so RestorePresets brings it back too.
  AddEndControl(endControl);

  DialogResponse response;
  if (const DialogTemplate* dialog = FindDialogTemplate(name)) {
    DialogRequest request;
    request.dialog = dialog;
    request.texts = presets_.texts;
    request.checks = presets_.checks;
    request.directoryLists = presets_.directoryLists;
    request.comboStrings = presets_.comboStrings;
    request.listSelections = presets_.listSelections;
    request.endControls = presets_.endControls;
    request.defaultResult = defaultResult;
    request.placement = dialogPlacement;
    response = dialogs_.RunDialog(request);
    // The placement is used up only when the template was found; an unknown name leaves it for the
    // next dialog.
    dialogPlacement = kDefaultPlacement;
  }
  if (response.result == -1) windows_.Beep();

  lastRun_ = std::move(presets_);
  // A moved-from object has no dependable content, so a fresh one makes sure the next dialog
  // starts without presets.
  presets_ = Presets{};
  // Only controls that were preset can take a reported value. A caller that wants to read a field
  // must preset it, if only with an empty text.
  TakeReported(lastRun_.texts, response.texts);
  for (auto& [id, text] : lastRun_.texts) text.resize(std::min(text.size(), kTextLength));
  TakeReported(lastRun_.checks, response.checks);
  lastName_ = name.substr(0, kNameLength);
  return response.result;
}

std::string DialogRunner::GetItemText(int control) const {
  const std::string* text = Find(lastRun_.texts, control);
  return text != nullptr ? *text : std::string();
}

std::string DialogRunner::GetItemTextAt(int index) const {
  // The index counts from 1 in the order the controls were first preset; outside that range the
  // text is empty.
  if (index < 1 || index > static_cast<int>(lastRun_.texts.size())) return {};
  return lastRun_.texts[static_cast<std::size_t>(index - 1)].second;
}

bool DialogRunner::GetCheck(int control) const {
  const bool* checked = Find(lastRun_.checks, control);
  return checked != nullptr && *checked;
}

// The restored texts and checks are those the last dialog ended with, and they replace presets
// made since.
void DialogRunner::RestorePresets() { presets_ = lastRun_; }

void DialogRunner::ClearDialogState() {
  presets_ = Presets{};
  lastRun_ = Presets{};
  lastName_.clear();
}

Rect DialogRunner::Desktop() const {
  const Size screen = windows_.Metrics().screen;
  return Rect{0, 0, screen.width, screen.height};
}

Rect DialogRunner::TerminalFrame() const {
  if (!windows_.Exists()) return Desktop();
  const FrameMetrics frame = windows_.Metrics();
  const Point client = windows_.ClientOrigin();
  const Size size = windows_.ClientSize();
  // The outer frame is worked out from the client area: with the client at (100, 100), frame edges
  // of 4, and caption and menu of 20 each, left is 96 and top is 56.
  return Rect{client.x - frame.frameWidth,
              client.y - frame.frameHeight - frame.captionHeight - frame.menuHeight,
              client.x + size.width + frame.frameWidth, client.y + size.height + frame.frameHeight};
}

Rect DialogRunner::PlaceWindow(const Rect& window) {
  const Rect placed = PlaceRect(dialogPlacement, window, TerminalFrame(), Desktop());
  dialogPlacement = kDefaultPlacement;
  return placed;
}

}  // namespace zel
