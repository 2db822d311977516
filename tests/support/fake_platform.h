#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/child_controls.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/drawing_surface.h"
#include "platform/files.h"
#include "platform/help.h"
#include "platform/modeless_forms.h"
#include "platform/platform.h"
#include "platform/processes.h"
#include "platform/sound.h"
#include "platform/window_system.h"
#include "support/fake_ipc.h"
#include "support/fake_lines.h"
#include "support/fake_printer.h"
#include "terminal/dialog_runner.h"

namespace zel::test {

class FakeClock final : public Clock {
 public:
  std::int64_t NowMs() const override { return now; }
  std::int64_t now = 1000;
};

// Records what is drawn: every text run and the operations in order.
class FakeSurface final : public DrawingSurface {
 public:
  struct TextRun {
    int x, y;
    std::string text;
    Rgb foreground, background;
    int cellWidth = 0;
    TextScale scale = TextScale::Normal;
    bool over = false;  // drawn over what the cells showed (DrawTextOver)
  };
  struct PictureOp {
    std::uint64_t serial;
    Rect destination, clip;
  };

  void SelectFont(const FontRequest& font) override;
  FontMetrics Metrics() const override { return metrics; }
  void FillRect(const Rect& rect, Rgb colour) override;
  void DrawTextRun(int x, int y, int cellWidth, const std::uint8_t* bytes, int count,
                   Rgb foreground, Rgb background) override;
  void DrawScaledTextRun(int x, int y, int cellWidth, const std::uint8_t* bytes, int count,
                         Rgb foreground, Rgb background, TextScale scale) override;
  void DrawTextOver(int x, int y, int cellWidth, const std::uint8_t* bytes, int count,
                    Rgb foreground, Rgb background) override;
  void DrawPicture(const PictureImage& picture, const Rect& destination, const Rect& clip) override {
    pictures.push_back(PictureOp{picture.serial, destination, clip});
  }
  // Recorded as a text run of the UTF-8 over the character's cells.
  void DrawCharacter(int x, int y, int cellWidth, int cells, std::string_view utf8,
                     Rgb foreground, Rgb background) override {
    runs.push_back(TextRun{x, y, std::string(utf8), foreground, background, cellWidth * cells,
                           TextScale::Normal});
  }
  void DrawLine(Point from, Point to, Rgb colour, int) override {
    lines.push_back(LineOp{from, to, colour});
  }
  void InvertRect(const Rect&) override { ++inversions; }
  void ScrollArea(const Rect& area, int dx, int dy) override;
  void SetCaret(const Rect& rect) override { caret = rect; }

  void Reset() {
    runs.clear();
    fills.clear();
    fillColours.clear();
    lines.clear();
    scrolls.clear();
    pictures.clear();
  }

  FontMetrics metrics{8, 16, 12, 4};
  // When set, a selected font's metrics follow its request: the cell is the height asked
  // for and half of it wide (or the width asked for), as a font that scales would.
  bool metricsFollowFont = false;
  FontRequest selected;
  std::vector<TextRun> runs;
  std::vector<PictureOp> pictures;
  std::vector<Rect> fills;
  std::vector<Rgb> fillColours;
  struct LineOp { Point from, to; Rgb colour; };
  std::vector<LineOp> lines;
  struct Scroll { Rect area; int dx, dy; };
  std::vector<Scroll> scrolls;
  int inversions = 0;
  Rect caret;
};

// Records what a child control's picture is drawn with. A text is as wide as its characters
// ("&" marks aside) at half the font's height each, and as high as the font.
class FakeCanvas final : public ControlCanvas {
 public:
  enum class OpKind { Fill, Line, Text, Picture };
  struct Op {
    OpKind kind;
    Rect rect;  // Fill, Text, Picture
    Point from, to;  // Line
    Rgb colour = 0;
    std::string text;  // Text; the file of a Picture
    int flags = 0;
  };

  void SelectFont(const FontRequest& font) override { selected = font; }
  Size TextExtent(const std::string& text, int flags) override;
  void FillRect(const Rect& rect, Rgb colour) override {
    ops.push_back(Op{OpKind::Fill, rect, {}, {}, colour, {}, 0});
  }
  void DrawLine(Point from, Point to, Rgb colour) override {
    ops.push_back(Op{OpKind::Line, {}, from, to, colour, {}, 0});
  }
  void DrawText(const Rect& box, const std::string& text, Rgb colour, int flags) override {
    ops.push_back(Op{OpKind::Text, box, {}, {}, colour, text, flags});
  }
  bool DrawPictureFile(const Rect& box, const std::string& fileName) override;

  // The texts drawn, in order.
  std::vector<std::string> Texts() const;
  // The colours the rectangles were filled with, in order.
  std::vector<Rgb> Fills() const;
  const Op* FindText(const std::string& text) const;

  FontRequest selected;
  std::vector<Op> ops;
  std::set<std::string>* readablePictures = nullptr;  // the picture files that can be read
  std::vector<std::string> picturesAsked;
};

// Child controls kept as records: their places, shown states, arrange frames and the two
// pictures last drawn. Made only while the window exists.
class FakeChildControls final : public ChildControls {
 public:
  struct Control {
    Rect rect;
    bool shown = true;
    bool arranging = false;
    FakeCanvas normal;
    FakeCanvas pressed;
    int drawings = 0;  // BeginDraw calls on the normal picture
  };

  explicit FakeChildControls(const bool& windowExists) : windowExists_(windowExists) {}

  bool CreateControl(int id, const Rect& rect) override;
  void DestroyControl(int id) override { controls.erase(id); }
  void MoveControl(int id, const Rect& rect) override;
  void ShowControl(int id, bool shown) override;
  Rect ControlRect(int id) const override;
  void SetArrangeMode(int id, bool on) override;
  void SetArrangeGrid(Point cellOrigin, Size cell) override {
    gridOrigin = cellOrigin;
    gridCell = cell;
  }
  ControlCanvas* BeginDraw(int id, ControlFace face) override;
  void EndDraw(int) override {}

  // The user drags a control in the arrange mode so that its top-left corner lands on this
  // pixel and its size is this: snapped to the arrange grid as the real controls snap.
  void Drag(int id, Point topLeft, Size size);
  // A click message as the control posts it.
  static Message Click(int id, int button = 0, KeyModifiers modifiers = {});
  static Message DoubleClick(int id);
  const Control* Find(int id) const;

  std::map<int, Control> controls;
  Point gridOrigin;
  Size gridCell{8, 16};
  std::set<std::string> readablePictures;
  int destroyed = 0;

 private:
  const bool& windowExists_;
};

// A scripted window system on a fake clock. Messages posted by the core come first; scripted
// messages arrive when the clock reaches their time; waiting advances the clock.
class FakeWindowSystem final : public WindowSystem {
 public:
  explicit FakeWindowSystem(FakeClock& clock) : clock_(clock) {}

  // Queues a message that arrives at the given time on the fake clock.
  void ScriptAt(std::int64_t atMs, const Message& message);
  // A message that arrives now.
  void Send(const Message& message) { ScriptAt(clock_.now, message); }
  void SendKeyChar(std::uint8_t ch);
  void SendClose() { Message m; m.kind = MessageKind::Close; Send(m); }

  bool Create(const WindowCreateParams& params, int* error) override;
  void Destroy() override {
    exists_ = false;
    controls.controls.clear();
    ++destroyed;
  }
  bool Exists() const override { return exists_; }
  void Show(ShowState state) override { shown.push_back(state); }
  void SetTitle(const std::string& text) override { title = text; }
  void MoveClient(int x, int y) override { origin = Point{x, y}; }
  void ResizeClient(int width, int height) override;
  Point ClientOrigin() const override { return origin; }
  Size ClientSize() const override { return client; }
  FrameMetrics Metrics() const override { return frame; }
  void SetClientSizeLimits(Size smallest, Size largest) override;
  void SetScrollBars(bool, int, int, int, int) override {}
  void SetMouseCursor(MouseCursor shape) override { cursor = shape; }
  void SetMenuBar(const MenuBar& bar) override {
    menuBar = bar;
    ++menuBarsSet;
  }
  void Beep() override { ++beeps; }
  DrawingSurface& Surface() override { return surface; }
  ChildControls& Controls() override { return controls; }
  bool PeekMessage(Message* out) override;
  bool WaitMessage(Message* out, int timeoutMs) override;
  void PostMessage(const Message& message) override { posted_.push_back(message); }
  void PostFromAnyThread(const Message& message) override { posted_.push_back(message); }

  FakeSurface surface;
  FakeChildControls controls{exists_};
  FrameMetrics frame;
  Size client{800, 600};
  Point origin;
  Size smallest, largest{32000, 32000};
  std::vector<WindowCreateParams> created;
  std::vector<ShowState> shown;
  std::string title;
  MouseCursor cursor = MouseCursor::Arrow;
  bool failCreate = false;
  int destroyed = 0;
  int resizes = 0;  // ResizeClient calls
  int beeps = 0;
  int peeks = 0;
  MenuBar menuBar;
  int menuBarsSet = 0;
  // Called with the time of each wait that finds no message due.
  std::function<void(int timeoutMs)> onWait;
  // A run that waits past this fake time gets a Close, so that no test can hang.
  std::int64_t closeAfterMs = 3'600'000;

 private:
  bool TakeDue(Message* out);
  // The client size within the limits.
  void ClampClient(int width, int height);

  FakeClock& clock_;
  bool exists_ = false;
  std::deque<Message> posted_;
  std::multimap<std::int64_t, Message> scripted_;
  bool closeSent_ = false;
};

// Message boxes give their unattended answer. Dialogs and file dialogs take the scripted
// answers in order; without one a dialog ends as unattended and a file dialog is cancelled.
// The settings chooser plays its answers the same way (none left: Cancel); an answer Browsed
// without a name clicks "Select another settings file...": a name from it ends the run as
// Browsed with that name, no name keeps the window for the next answer.
class FakeDialogs final : public Dialogs {
 public:
  MessageAnswer ShowMessageBox(const MessageBoxRequest& request) override {
    shown.push_back(request);
    return request.unattendedAnswer;
  }
  DialogResponse RunDialog(const DialogRequest& request) override;
  FileDialogAnswer AskFile(const FileDialogRequest& request) override;
  std::optional<Rgb> PickColour(Rgb initial, std::array<Rgb, 16>& customColours) override {
    pickerInitial.push_back(initial);
    pickerCustom = customColours;
    if (pickerAnswers.empty()) return std::nullopt;
    const std::optional<Rgb> answer = pickerAnswers.front();
    pickerAnswers.pop_front();
    if (answer && editedCustom) customColours = *editedCustom;
    return answer;
  }

  void ShowNotice(const std::string& caption, const std::string& text) override {
    notices.push_back({caption, text});
    noticeShown = true;
  }
  void HideNotice() override { noticeShown = false; }

  SettingsChooserAnswer RunSettingsChooser(const SettingsChooserRequest& request) override {
    choosersRun.push_back(request);
    while (!chooserAnswers.empty()) {
      SettingsChooserAnswer answer = chooserAnswers.front();
      chooserAnswers.pop_front();
      if (answer.choice != SettingsChoice::Browsed || !answer.name.empty()) return answer;
      if (!request.browse) continue;
      if (std::optional<std::string> name = request.browse()) {
        return SettingsChooserAnswer{SettingsChoice::Browsed, *name};
      }
    }
    return SettingsChooserAnswer{};
  }

  // The arguments editor answers in order; none left: closed untouched (the entries as
  // shown, nothing modified).
  ArgumentsEditorAnswer RunArgumentsEditor(const ArgumentsEditorRequest& request) override {
    argumentsEditorsRun.push_back(request);
    if (argumentsEditorAnswers.empty()) return ArgumentsEditorAnswer{request.entries, false};
    ArgumentsEditorAnswer answer = argumentsEditorAnswers.front();
    argumentsEditorAnswers.pop_front();
    return answer;
  }

  // One run of the script command form: "&Arguments..." clicked that many times, then the
  // answer.
  struct ScriptFormPlay {
    int argumentsClicks = 0;
    ScriptFormAnswer answer;
  };
  // The script command form plays its answers in order; none left: Cancel.
  ScriptFormAnswer RunScriptForm(const ScriptFormRequest& request) override {
    scriptFormsRun.push_back(request);
    if (scriptFormAnswers.empty()) return ScriptFormAnswer{};
    ScriptFormPlay play = scriptFormAnswers.front();
    scriptFormAnswers.pop_front();
    for (int i = 0; i < play.argumentsClicks && request.editArguments; ++i) {
      request.editArguments();
    }
    return play.answer;
  }

  // The settings window: each answer is made from the request (the controls as shown, then
  // changed); none left: Cancel.
  using SettingsWindowPlay = std::function<SettingsWindowAnswer(const SettingsWindowRequest&)>;
  SettingsWindowAnswer RunSettingsWindow(const SettingsWindowRequest& request) override {
    settingsWindowsRun.push_back(request);
    if (settingsWindowAnswers.empty()) return SettingsWindowAnswer{};
    SettingsWindowPlay play = std::move(settingsWindowAnswers.front());
    settingsWindowAnswers.pop_front();
    return play(request);
  }

  // One press of the button design form: which button, with the fields as then typed
  // (none given: as they stood).
  struct ButtonFormStep {
    enum class Press { Ok, Cancel, Colour, Script, Move, Copy, Erase } press = Press::Ok;
    std::optional<ButtonFormFields> fields;
  };
  struct ButtonFormRun {
    ButtonFormRequest request;
    std::vector<bool> answers;  // what each handler pressed answered
    bool closedByHandler = false;
  };
  // The button design form plays its presses in order, one list per run, until a handler
  // closes it; none left: Cancel.
  void RunButtonForm(const ButtonFormRequest& request) override;

  struct Notice {
    std::string caption;
    std::string text;
  };
  std::vector<Notice> notices;
  bool noticeShown = false;
  std::vector<Rgb> pickerInitial;
  std::array<Rgb, 16> pickerCustom{};
  std::deque<std::optional<Rgb>> pickerAnswers;
  std::optional<std::array<Rgb, 16>> editedCustom;
  std::vector<MessageBoxRequest> shown;
  std::vector<DialogRequest> dialogsRun;
  std::deque<DialogResponse> dialogAnswers;
  std::vector<FileDialogRequest> fileDialogs;
  std::deque<FileDialogAnswer> fileAnswers;
  std::vector<SettingsChooserRequest> choosersRun;
  std::deque<SettingsChooserAnswer> chooserAnswers;
  std::vector<ArgumentsEditorRequest> argumentsEditorsRun;
  std::deque<ArgumentsEditorAnswer> argumentsEditorAnswers;
  std::vector<ScriptFormRequest> scriptFormsRun;
  std::deque<ScriptFormPlay> scriptFormAnswers;
  std::vector<SettingsWindowRequest> settingsWindowsRun;
  std::deque<SettingsWindowPlay> settingsWindowAnswers;
  std::vector<ButtonFormRun> buttonFormsRun;
  std::deque<std::vector<ButtonFormStep>> buttonFormPresses;
};

class FakeClipboard final : public Clipboard {
 public:
  std::optional<std::string> ReadText() override {
    if (!available) return std::nullopt;
    return text;
  }
  bool WriteText(const std::string& t) override { if (!available) return false; text = t; return true; }
  bool Clear() override { if (!available) return false; text.clear(); return true; }
  std::optional<std::string> ReadSelectionText() override {
    if (!hasSelection) return std::nullopt;
    return selection;
  }
  bool WriteSelectionText(const std::string& t) override {
    if (!hasSelection) return false;
    selection = t;
    ++selectionWrites;
    return true;
  }
  // UTF-8 text is kept as it came, and so marked.
  std::optional<std::string> ReadUtf8Text() override {
    if (!available) return std::nullopt;
    return textIsUtf8 ? text : Windows1252ToUtf8(text);
  }
  bool WriteUtf8Text(const std::string& t) override {
    textIsUtf8 = WriteText(t);
    return textIsUtf8;
  }
  bool WriteUtf8SelectionText(const std::string& t) override { return WriteSelectionText(t); }
  bool textIsUtf8 = false;
  std::string text;
  bool available = true;
  std::string selection;      // the desktop's selection (PRIMARY)
  bool hasSelection = true;   // false: a desktop without one
  int selectionWrites = 0;
};

class FakeFiles final : public Files {
 public:
  std::string FullPath(const std::string& name) const override {
    return !name.empty() && name[0] == '/' ? name : "/work/" + name;
  }
  bool Exists(const std::string& path) const override { return existing.count(path) != 0; }
  bool InUse(const std::string& path) const override;
  // Existing files only, one lock each.
  int OpenLocked(const std::string& path, int* error) override;
  void CloseLocked(int handle) override { locks.erase(handle); }
  std::set<std::string> existing;
  std::set<std::string> inUse;      // held by another process
  std::map<int, std::string> locks;  // held here, by handle
  int nextHandle = 3;
};

// Started programs by script: a program named in `programs` (by its first argument) starts
// and ends after its number of polls with its exit code; any other fails as not found. Shell
// command lines always start and end at the first poll with 0 unless shellFails.
class FakeProcesses final : public Processes {
 public:
  struct Program {
    StartFailure failure = StartFailure::None;
    int exitCode = 0;
    int pollsToEnd = 0;  // ExitCode answers nullopt this many times first
  };

  StartResult Start(const std::vector<std::string>& arguments) override {
    starts.push_back(arguments);
    const auto known = arguments.empty() ? programs.end() : programs.find(arguments[0]);
    if (known == programs.end()) return StartResult{-1, StartFailure::NotFound, 2};
    return Launch(known->second);
  }
  StartResult StartShell(const std::string& commandLine) override {
    shellCommands.push_back(commandLine);
    if (shellFails) return StartResult{-1, StartFailure::Other, 1};
    return Launch(Program{});
  }
  std::optional<int> ExitCode(ProcessId process) override {
    ++polls;
    const auto found = running.find(process);
    if (found == running.end()) return -1;
    if (found->second.pollsToEnd > 0) {
      --found->second.pollsToEnd;
      return std::nullopt;
    }
    const int code = found->second.exitCode;
    running.erase(found);
    return code;
  }
  void Release(ProcessId process) override {
    released.push_back(process);
    running.erase(process);
  }

  std::map<std::string, Program> programs;
  bool shellFails = false;
  std::vector<std::vector<std::string>> starts;
  std::vector<std::string> shellCommands;
  std::map<ProcessId, Program> running;
  std::vector<ProcessId> released;
  int polls = 0;

 private:
  StartResult Launch(const Program& program) {
    if (program.failure != StartFailure::None) return StartResult{-1, program.failure, 13};
    running[nextId] = program;
    return StartResult{nextId++, StartFailure::None, 0};
  }
  ProcessId nextId = 100;
};

class FakeSound final : public SoundPlayer {
 public:
  void PlayFile(const std::string& name) override { played.push_back(name); }
  std::vector<std::string> played;
};

class FakeHelp final : public HelpViewer {
 public:
  bool ShowPage(const std::string& page) override {
    pages.push_back(page);
    return available;
  }
  std::vector<std::string> pages;
  bool available = true;
};

// Modeless forms kept in memory: each one opened is recorded with its texts as they change;
// a test presses its buttons or its close box. The last one opened is `forms.back()`.
class FakeModelessForms final : public ModelessForms {
 public:
  struct Form {
    std::string name;     // the template's name
    std::string caption;
    bool stayOnTop = false;
    int placement = 0;
    std::map<int, std::string> texts;
    int textChanges = 0;  // SetText calls while open
    bool open = true;
    ModelessFormEvents* events = nullptr;
    // A button of the form clicked (nothing once it is closed).
    void Press(int control) const {
      if (open) events->FormCommand(control);
    }
    void CloseBox() const {
      if (open) events->FormCloseRequested();
    }
  };

  // A list window kept in memory: its lines, where it shows from, its selection; a test
  // clicks its buttons and lines and asks its find dialog.
  struct List {
    std::string caption;
    std::vector<std::string> lines;
    bool visible = false;
    Rect place;
    int firstShown = 0;
    int selected = -1;
    bool trackEnabled = false;
    int terminalFocused = 0;  // FocusTerminal calls
    bool open = true;
    ModelessListEvents* events = nullptr;
    void Press(ListWindowButton button) const {
      if (open) events->ListButton(button);
    }
    void Click(int index) const {
      if (open) events->ListLineClicked(index);
    }
    void Find(const std::string& text, bool down) const {
      if (open) events->ListFind(text, down);
    }
    void CloseBox() const {
      if (open) events->ListCloseRequested();
    }
  };

  std::unique_ptr<ModelessForm> OpenForm(const ModelessFormRequest& request,
                                         ModelessFormEvents& events) override;
  std::unique_ptr<ModelessList> OpenList(const std::string& caption,
                                         ModelessListEvents& events) override;

  std::vector<std::shared_ptr<Form>> forms;
  std::vector<std::shared_ptr<List>> lists;
  bool available = true;  // false: no form can be shown
  // Called after every change of a text of an open form.
  std::function<void(Form&, int control)> onSetText;
};

// One deterministic platform for a test.
struct FakePlatform {
  FakeClock clock;
  FakeWindowSystem windows{clock};
  FakeDialogs dialogs;
  FakeClipboard clipboard;
  FakeFiles files;
  FakeLineDevices lines{windows};
  FakeProcesses processes;
  FakeSound sound;
  FakeHelp help;
  FakePrinter printer;
  FakeIpcChannels ipc{windows, clock.now};
  FakeModelessForms forms;
  Platform platform{clock, windows, dialogs, clipboard, files, lines, processes, sound,
                    help,  printer, &ipc,    ProgramFolders{}, nullptr, &forms};
};

Message KeyDownMessage(std::uint32_t virtualKey, KeyModifiers modifiers = {}, std::uint32_t flags = 0);
Message CharMessage(std::uint8_t ch, KeyModifiers modifiers = {});
Message UserMessage(int number, std::uint32_t wparam, std::uint32_t lparam);

}  // namespace zel::test
