#include "app/command_dispatch.h"

#include "app/menus.h"
#include "app/program_object.h"
#include "terminal/file_names.h"
#include "terminal/text_helpers.h"
#include "terminal/text_source.h"

namespace zel {
namespace {

constexpr const char* kKeepFileName = "keep.fil";
constexpr const char* kSaveKeptLinesTitle = "Save the kept lines";
constexpr const char* kKeptLinesFile = "history.txt";
constexpr std::uint8_t kDel = 0x7F;

// Both ends belong to the range.
bool In(int id, int first, int last) { return id >= first && id <= last; }

}  // namespace

const std::set<int>& CommandDispatcher::NotBuilt() {
  // Each waits for the part that builds its feature; docs/ARCHITECTURE.md lists them.
  static const std::set<int> kNotBuilt = {};
  return kNotBuilt;
}

bool CommandDispatcher::Handles(int id) {
  static const std::set<int> kButtons = {131, 132, 310, 311, 312, 314};
  static const std::set<int> kHandled = {103, 104, 991, 902, 105, 109, 114, 115, 133, 134, 313, 121, 122, 123, 124, 101, 151, 152, 153, 158, 159, 901, 110, 106, 107, 108, 201, 202, 203, 102, 998, 301, 302, 303, 304, 305, 306,
                                         838, 839, 840, 876, 877, 878, 879, 880, 881, 882, 883,
                                         884, 885, 861, 862, 863, 864, 871, 872, 873, 874, 875,
                                         204, 126, 127, 161, 944, 120, 125, 111, 112, 113,
                                         141, 142, 154, 155, 156, 157, 856, 857, 858, 911,
                                         912};
  return kHandled.count(id) != 0 || kButtons.count(id) != 0 || In(id, 821, 832) ||
         In(id, 961, 966) || In(id, 891, 895) || In(id, 701, 711) || In(id, 921, 930);
}

// The menu states are refreshed even when the command was passed over; only 0 leaves them alone.
void CommandDispatcher::DispatchCommand(int id) {
  if (id == 0) return;
  if (NotBuilt().count(id) == 0) Run(id);
  UpdateMenuStates();
}

void CommandDispatcher::Run(int id) {
  Program& p = program_;
  // The items of the settings table's switches.
  if (p.settingsChanges.MenuCommand(id)) return;
  if (In(id, 821, 832)) return p.appearance.ScreenFontCommand(id);
  if (In(id, 961, 966)) {
    p.appearance.ButtonFontCommand(id);
    p.buttons.List().RedrawAll();  // in the new font
    return;
  }
  if (In(id, 891, 895)) return p.appearance.FrameStyleCommand(id);
  if (In(id, 701, 711)) {
    p.receive.emulation().SelectTerminalType(id - 700);
    return;
  }
  if (In(id, 921, 930)) return p.printing.SetPrinterFont(id - 920);
  switch (id) {
    case 103: p.transfer.SendFileToHost(); break;
    case 104: p.transfer.ReceiveFileFromHost(); break;
    case 110:
      p.script.StopScript();
      p.script.ClearWaits();
      break;
    case 106:
      p.script.StopScript();
      p.script.ClearWaits();
      p.script.RunScriptFileDialog("");
      break;
    case 121:
    case 122: KeepLinesToClipboard(id == 121); break;
    case 123:
    case 124: KeepLinesToFile(id == 124); break;
    case 105:
      p.script.StopScript();
      p.script.ClearWaits();
      p.scriptEditor.DoScriptCommands(
          [&p](const std::string& line) { p.parts.QueueScriptCommand(line); });
      break;
    case 131: p.buttons.SaveCommand(); break;
    case 132: p.buttons.LoadCommand(); break;
    case 310: p.buttonDesigner.DefineButton(); break;
    case 311: p.buttons.SelectButtonsCommand(); break;
    case 312: p.buttons.RemoveAllCommand(); break;
    case 314: p.buttons.RearrangeCommand(); break;
    case 109: p.scriptEditor.EditScriptFile(true); break;
    case 114: p.scriptEditor.EditScriptFile(false); break;
    case 115: p.scriptArguments.ToggleSaveAtEnd(); break;
    case 133: p.scriptArguments.SaveCommand(); break;
    case 134: p.scriptArguments.LoadCommand(); break;
    case 313: EditArguments(p.dialogRunner, p.scriptArguments); break;
    case 107: p.script.SetDebugMode(true); break;
    case 108: p.script.SetDebugMode(false); break;
    case 151: p.programs.StartCalculator(); break;
    case 152: p.programs.AskAndRunCommands(); break;
    case 153: p.programs.ShowTime(); break;
    case 158: p.programs.StartTextEditor(); break;
    case 159: p.programs.StartWordProcessor(); break;
    case 901: p.programs.ShowHelp(); break;
    case 101: p.programs.ShowAbout(); break;
    case 991: p.settingsWindow.Show(); break;
    case 902: p.settingsWindow.ShowSetupInfo(); break;
    case 201: p.parts.OpenSettingsCommand(); break;
    case 202: p.parts.SaveSettingsCommand(); break;
    case 203: p.parts.SaveSettingsAsCommand(); break;
    case 102:
      if (!p.port.Hangup()) p.session.endSession = true;
      break;
    case 998:
      p.port.ToggleDump();
      p.statusLine.MarkStatusLine();
      break;
    case 302: p.selection.CopySelection(false, p.selection.smartCopy); break;
    case 305: p.selection.CopySelection(true, p.selection.smartCopy); break;
    case 303: p.selection.PasteClipboard(false); break;
    case 304: p.selection.PasteClipboard(true); break;
    case 838:
    case 839:
    case 840:
      p.appearance.ColourDialog(id);
      p.buttons.List().RedrawAll();  // texts above and below faces take the border colours
      break;
    case 876: p.keys.EditProgrammableKeys(p.dialogRunner, KeyboardMapping::KeysDialog::PfKeys); break;
    case 877:
      p.keys.EditProgrammableKeys(p.dialogRunner, KeyboardMapping::KeysDialog::SpecialKeys);
      break;
    case 878: p.keys.EditProgrammableKeys(p.dialogRunner, KeyboardMapping::KeysDialog::AltKeys); break;
    case 879: p.appearance.LineColumnDialog(); break;
    case 880: ThresholdDialog(); break;
    case 885: p.appearance.MarginsDialog(); break;
    case 881: p.menus.SetMenuStyle(Menus::kLongStyleAlt); break;
    case 882: p.menus.SetMenuStyle(Menus::kLongStyleNoAlt); break;
    case 883: p.menus.SetMenuStyle(Menus::kShortStyle); break;
    case 872: {
      bool& echo = p.receive.emulation().state.localEcho;
      echo = !echo;
      p.statusLine.MarkStatusLine();
      break;
    }
    case 884: p.keys.SwitchBackspace(); break;
    case 204: p.printing.ChoosePrinter(); break;
    case 126: p.printing.SwitchPrintToFile(); break;
    case 127: p.printing.SwitchPrintToLst(); break;
    case 944: p.printing.SwitchPrinterAlwaysOn(); break;
    case 161: p.printing.PrintScreenWithPreview(); break;
    case 120: p.tables.ChooseScreenLanguage(); break;
    case 125: p.tables.ChoosePrinterLanguage(); break;
    case 111: p.recording.StartRecording(); break;
    case 112: p.recording.StartPlayBack(); break;
    case 113: p.recording.Stop(); break;
    case 141: p.phonebook.OpenCurrent(); break;
    case 142: p.phonebook.OpenChosen(); break;
    case 154: p.macros.RecordOn(); break;
    case 155: p.macros.RecordOff(); break;
    case 156: p.macros.SaveMacro(); break;
    case 157: p.macros.ExecuteMacro(); break;
    case 856: p.scrollBack.Show(); break;
    case 857: p.scrollBack.Hide(); break;
    case 858: SaveKeptLines(); break;
    case 911: p.picture.Pick(); break;
    case 912: p.picture.Remove(); break;
    default: {
      // A user-menu item: its action line goes to the script engine's queue, as a host line
      // when the host added the item.
      if (const Menus::UserItem* item = p.menus.UserItemOf(id)) {
        p.parts.QueueScriptCommand(item->actionLine,
                                   item->fromHost ? LineOrigin::Host : LineOrigin::User);
      }
      break;
    }
  }
}

// Each menu item stops its kind of keeping when it is on, the line being collected finished
// first; otherwise it starts keeping through the action command of the same meaning.
void CommandDispatcher::KeepLinesToClipboard(bool emptyFirst) {
  Program& p = program_;
  if (p.keeper.KeepingToClipboard()) {
    // The order matters: once the keeper has stopped, the line finished here would no longer reach
    // the clipboard. KeepLinesToFile keeps the same order before closing its file.
    p.receive.emulation().EndLogLine();
    p.keeper.StopClipboard();
    return;
  }
  // The doubled letter is the form that adds to what is there: emptyFirst gives "%A", otherwise
  // "%AA".
  p.actions.RunActionCommand(emptyFirst ? "%A" : "%AA", LineOrigin::User);
}

void CommandDispatcher::KeepLinesToFile(bool append) {
  Program& p = program_;
  if (p.keeper.KeepingToFile()) {
    p.receive.emulation().EndLogLine();
    p.keeper.CloseFile();
    return;
  }
  // The blank inside the command text parts it from the file name, so appending gives "%AA
  // keep.fil".
  p.actions.RunActionCommand(std::string(append ? "%AA " : "%A ") + kKeepFileName,
                             LineOrigin::User);
}

// The lines the terminal window keeps, oldest first, then the screen, as text.
void CommandDispatcher::SaveKeptLines() {
  Program& p = program_;
  const FileChoice choice = AskOutputFile(p.dialogRunner, p.platform.files, kSaveKeptLinesTitle,
                                          kKeptLinesFile, {"*.TXT"});
  if (!choice.chosen || choice.name.empty()) return;
  TextSource file;
  bool written = CreateTextFile(choice.name, file) == 0;
  for (const std::string& line : KeptLinesAndScreen(p.history, p.screen)) {
    if (written) written = WriteLine(file, line) == 0;
  }
  CloseTextSource(file);
  if (!written) p.statusLine.ErrorBox("Could not write " + choice.name);
}

// Shows both thresholds as text and reads them back after OK. The numbers 201 and 202 are items of
// this dialog and have nothing to do with the menu commands of the same numbers. The texts must be
// preset before RunDialog, since it shows them. Any other way out returns before the first
// assignment, so the two values change together or not at all.
void CommandDispatcher::ThresholdDialog() {
  Program& p = program_;
  p.dialogRunner.PresetItemText(201, NumberToShortText(p.receive.inqThreshold));
  p.dialogRunner.PresetItemText(202, NumberToShortText(p.receive.lfThreshold));
  constexpr int kOk = 1;
  if (p.dialogRunner.RunDialog("GETTHRESH", kOk, kOk) != kOk) return;
  // Not a number: 0 (never hold).
  p.receive.inqThreshold = TextToNumber(p.dialogRunner.GetItemText(201));
  p.receive.lfThreshold = TextToNumber(p.dialogRunner.GetItemText(202));
}

void CommandDispatcher::UpdateMenuStates() {
  Program& p = program_;
  MenuSwitches s;
  s.selectButtonsMode = p.buttons.SelectButtonsMode();
  s.scriptRunning = p.script.ScriptRunning();
  s.debugMode = p.script.DebugMode();
  s.selectionExists = p.selection.SelectionExists();
  s.terminalType = p.receive.emulation().TerminalType();
  s.localEcho = p.receive.emulation().state.localEcho;
  s.backspaceSendsDel = p.keys.BackspaceByte() == kDel;
  s.linesToClipboard = p.keeper.KeepingToClipboard();
  s.linesToFile = p.keeper.KeepingToFile();
  s.saveArgumentsAtEnd = p.scriptArguments.SaveAtEndChecked();
  s.screenFont = p.painter.ScreenFont();
  s.buttonFont = p.painter.ButtonFont();
  s.frameStyle = static_cast<int>(p.painter.frameStyle());
  s.printLinesToFile = p.printing.printToFile;
  s.printLinesToLpt = p.printing.printToLst;
  s.printerFont = p.printing.PrinterFont();
  s.printerMode = p.printing.PrinterOrientation();
  s.rowChecks = p.settingsChanges.MenuChecks();
  p.menus.UpdateMenuStates(s);
}

}  // namespace zel
