#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "buttons/button_links.h"
#include "buttons/button_list.h"
#include "emulation/keyboard_mapping.h"
#include "emulation/status_line.h"
#include "script/action_links.h"
#include "terminal/mouse_selection.h"
#include "terminal/terminal_display.h"
#include "terminal/text_source.h"

namespace zel {

class ChildControls;
class DialogRunner;
class Files;
class HostFileRule;

// What the buttons are built on.
struct ButtonsParts {
  ChildControls& controls;
  ButtonWindow& window;
  ButtonSession& session;
  DialogRunner& dialogs;  // file dialogs, AREYOUSURE
  const Files& files;
  const HostFileRule& hostFiles;  // the files the host wrote, and the pictures they name
};

// The on-screen buttons of the session: the live list, the buttons file (read, with add and
// at-load scripts, and written), what a click does, the menu commands, the action commands
// and the Alt keys that reach them, and the buttons' place across a change of screen size.
//
// A host names no buttons file (the host rule refuses its %MR, %MRA and %MRS); the buttons of
// a file the host wrote are the host's, whoever loads them: their lines run as host lines,
// whoever clicks them, and they are never written to a buttons file of the user's. A host's
// ENABLE and DISABLE reach only those.
class Buttons final : public ActionButtons,
                      public AltKeyButtons,
                      public StatusButtonsView,
                      public ScreenOverlay,
                      public ButtonsUnderMouse {
 public:
  static constexpr const char* kSaveTitle = "Save buttons to file";
  static constexpr const char* kLoadTitle = "Get buttons from file";

  explicit Buttons(const ButtonsParts& parts);
  Buttons(const Buttons&) = delete;
  Buttons& operator=(const Buttons&) = delete;

  void SetEditor(ButtonEditor* editor) { editor_ = editor != nullptr ? editor : &noEditor_; }

  ButtonList& List() { return list_; }
  const ButtonList& List() const { return list_; }
  // The file last read or written for the user; empty after "Remove all buttons".
  const std::string& ButtonsFileName() const { return fileName_; }
  bool ButtonsChanged() const { return changed_; }
  void SetChanged() { changed_ = true; }
  bool SelectButtonsMode() const { return list_.ArrangeMode(); }
  void Beep() { window_.Beep(); }

  // --- the buttons file
  // An empty name removes every button. False (after a beep) when the file cannot be read or
  // is none; the buttons stay then.
  bool ReadButtonsFile(const std::string& name, bool add, bool runAtLoad);
  // The user's buttons (a host's left out); nothing happens without any (no file is made or
  // emptied) or without a name. False after a beep when the file cannot be written.
  bool WriteButtonsFile(const std::string& name, WriteRule rule);

  // --- the session
  // Start-up: the buttons file of the command line or the settings, at-load scripts run.
  void LoadAtStart(const std::string& name);
  // The end of a session: written when the switch asks for it and they changed.
  void SaveAtEndOfSession(bool saveSwitch);
  // The final clean-up: every button goes, and the arrange mode with them.
  void RemoveAllAtEnd();

  // --- clicks: an entry of the button queue (its number and kind)
  void ClickButton(int id, std::uint32_t kind);
  // A button's lines queued as a click runs them (the button blinks first).
  void RunButton(int id, bool fromHost);

  // --- menu commands
  void SaveCommand();          // 131
  void LoadCommand();          // 132
  void SelectButtonsCommand(); // 311
  void RemoveAllCommand();     // 312
  void RearrangeCommand();     // 314
  // The arrange mode switched on or off for every button (311 and the design form); false
  // leaves it, and buttons moved meanwhile mark the buttons changed.
  void SetSelectButtonsMode(bool on);

  // ActionButtons
  std::optional<ButtonScript> ButtonNamed(const std::string& text) override;
  void LoadButtonsFile(const std::string& name, bool add) override;
  void SaveButtonsFile(const std::string& name, WriteRule rule) override;
  void EnableButtons(const std::string& name, bool group, bool enable,
                     LineOrigin origin) override;
  // AltKeyButtons
  bool RunAltButton(std::uint8_t letter, bool fromHost) override;
  // StatusButtonsView
  bool ButtonsExist() const override { return !list_.Empty(); }
  // ButtonsUnderMouse: a press that falls on a button's cells without reaching its control
  // (an invisible button over the screen's text) clicks it.
  int ButtonAtCell(int column, int line) const override {
    return list_.ButtonAtCell(column, line);
  }
  // ScreenOverlay
  void WindowPainted() override { list_.FollowGrid(); }
  bool BeforeResize() override;
  void AfterResize(bool buttonsKept) override;

 private:
  bool PictureReadable(const ButtonDef& button) const;
  // The lines of a buttons file, read whole; false when it cannot be read (also a folder, a
  // pipe or a device, which could hold the program).
  static bool ReadFileLines(const std::string& name, std::vector<std::string>* lines);
  void Shown() { session_.ButtonsChangedShown(); }

  ButtonWindow& window_;
  ButtonSession& session_;
  DialogRunner& dialogs_;
  const Files& files_;
  const HostFileRule& hostFiles_;
  ButtonList list_;
  ButtonEditor noEditor_;
  ButtonEditor* editor_ = &noEditor_;
  std::string fileName_;
  bool changed_ = false;
  int linesBeforeResize_ = 0;  // the terminal lines the buttons stood by before a resize
};

// A button's text without its "&" marks, as names and widths compare it.
std::string TextWithoutMnemonic(const std::string& text);

}  // namespace zel
