#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "buttons/button_designer.h"
#include "buttons/buttons.h"
#include <sys/stat.h>

#include "script/host_files.h"
#include "terminal/host_writes.h"
#include "support/fake_platform.h"
#include "terminal/dialog_runner.h"

namespace zel::test {

// A terminal window of fixed cells: 8 by 16 pixels, cell (1, 1) at (20, 10); 24 lines of 80
// columns in a buffer of 31 rows and 80 columns.
class FixedButtonWindow final : public ButtonWindow {
 public:
  CellGrid Grid() const override { return grid; }
  ButtonsFileGeometry FileGeometry() const override { return geometry; }
  ButtonLook Look(Rgb colour) override {
    ButtonLook look;
    look.font.face = "Arial";
    look.font.height = 12;
    look.face = colour;
    return look;
  }
  void Beep() override { ++beeps; }
  void PumpWait(int milliseconds) override {
    waits.push_back(milliseconds);
    if (duringWait) duringWait();
  }
  void ShowArrangeCursor(bool arranging) override { cross = arranging; }

  CellGrid grid{Point{20, 10}, Size{8, 16}};
  ButtonsFileGeometry geometry{24, 80, 31, 2, 0, 1, 0};
  int beeps = 0;
  bool cross = false;
  std::vector<int> waits;
  std::function<void()> duringWait;
};

// The session around the buttons, recording what they ask of it.
class RecordingButtonSession final : public ButtonSession {
 public:
  struct Queued {
    std::string line;
    bool fromHost = false;
    friend bool operator==(const Queued&, const Queued&) = default;
  };

  void QueueScriptLine(const std::string& line, bool fromHost) override {
    queued.push_back(Queued{line, fromHost});
  }
  std::optional<CellRect> Selection() const override { return selection; }
  void CancelSelection() override {
    selection.reset();
    ++selectionsCancelled;
  }
  void ButtonsChangedShown() override { ++shown; }
  std::optional<std::vector<std::string>> EditScript(
      const std::vector<std::string>& lines) override {
    scriptsEdited.push_back(lines);
    if (scriptAnswers.empty()) return std::nullopt;
    std::optional<std::vector<std::string>> answer = scriptAnswers.front();
    scriptAnswers.pop_front();
    return answer;
  }
  std::optional<Rgb> ChooseColour(Rgb current) override {
    coloursOffered.push_back(current);
    return colourAnswer;
  }

  std::vector<Queued> queued;
  std::optional<CellRect> selection;
  int selectionsCancelled = 0;
  int shown = 0;
  std::vector<std::vector<std::string>> scriptsEdited;
  std::deque<std::optional<std::vector<std::string>>> scriptAnswers;
  std::vector<Rgb> coloursOffered;
  std::optional<Rgb> colourAnswer;
};

// The buttons and their design form over the fake platform, the window made.
struct ButtonRig {
  ButtonRig() {
    int error = 0;
    fake.windows.Create(WindowCreateParams{}, &error);
    buttons.SetEditor(&designer);
    hostFiles.SetHostWrites(&hostWrites);
  }

  // The file is recorded as one the host wrote, as the host's writers record what they open.
  void HostWrote(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) hostWrites.Opened(info.st_dev, info.st_ino, true);
  }

  FakeChildControls& Controls() { return fake.windows.controls; }
  const FakeChildControls::Control& Control(int id) { return *Controls().Find(id); }
  // A button of these cells and text; its number.
  int Add(const CellRect& rect, const std::string& text, std::uint16_t flags = 0x21) {
    ButtonDef button;
    button.rect = rect;
    button.text = text;
    button.flags = flags;
    return buttons.List().CreateButton(button);
  }

  FakePlatform fake;
  FixedButtonWindow window;
  RecordingButtonSession session;
  DialogRunner runner{fake.dialogs, fake.windows};
  HostWrites hostWrites;
  HostFileRule hostFiles;
  Buttons buttons{ButtonsParts{fake.windows.controls, window, session, runner, fake.files,
                               hostFiles}};
  ButtonDesigner designer{buttons, session, runner};
};

}  // namespace zel::test
