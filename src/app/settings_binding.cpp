#include "app/settings_binding.h"

#include <algorithm>

#include "app/program_object.h"
#include "emulation/terminal_type.h"
#include "settings/settings_record.h"

namespace zel {
namespace {

constexpr int kRgbMask = 0xFFFFFF;
static_assert(kSettingsXtermType == terminal_types::kXterm, "TERM's name for the xterm type");

Rgb ToRgb(int windowsColour) { return static_cast<Rgb>(windowsColour & kRgbMask); }
int ToWindowsColour(Rgb rgb) { return static_cast<int>(rgb & kRgbMask); }

SettingsColourPair RolePair(const ColourSlots& colours, ColourSlots::Role text,
                            ColourSlots::Role back) {
  return {ToWindowsColour(colours.RoleColour(text)), ToWindowsColour(colours.RoleColour(back))};
}

void SetRolePair(ColourSlots& colours, const SettingsColourPair& pair, ColourSlots::Role text,
                 ColourSlots::Role back) {
  colours.SetRole(text, colours.FindOrAddColour(ToRgb(pair.text)));
  colours.SetRole(back, colours.FindOrAddColour(ToRgb(pair.back)));
}

template <std::size_t N>
void GatherKeys(const ProgrammableTexts& keys, KeyGroup group, std::array<std::string, N>& texts) {
  for (std::size_t i = 0; i < N; ++i) texts[i] = keys.Text(group, static_cast<int>(i + 1));
}

template <std::size_t N>
void ApplyKeys(ProgrammableTexts& keys, KeyGroup group, const std::array<std::string, N>& texts) {
  for (std::size_t i = 0; i < N; ++i) keys.SetText(group, static_cast<int>(i + 1), texts[i]);
}

int BackspaceSetting(BackspaceChoice choice) {
  switch (choice) {
    case BackspaceChoice::Del: return kBackspaceDel;
    case BackspaceChoice::Bs: return kBackspaceBs;
    case BackspaceChoice::ByTerminalType: break;
  }
  return kBackspaceByTerminalType;
}

BackspaceChoice BackspaceChoiceOf(int setting) {
  switch (setting) {
    case kBackspaceDel: return BackspaceChoice::Del;
    case kBackspaceBs: return BackspaceChoice::Bs;
    default: return BackspaceChoice::ByTerminalType;
  }
}

}  // namespace

void GatherSettings(const Program& p, SettingsRecord& r) {
  const LineSettings& line = p.lineSettings;
  r.lineSpeed = static_cast<int>(line.lineSpeed);
  r.lineStopBits = line.lineStopBits;
  r.lineDataBits = line.lineDataBits;
  r.lineParity = line.lineParity;
  r.currentPort = static_cast<int>(line.currentPort);
  r.hostName = line.hostName;
  r.hostPort = line.hostPort;
  r.lineXon = line.lineXon;
  r.exitWhenPortClosed = line.exitWhenPortClosed;
  r.telnetRefuseAll = line.telnetRefuseAll;

  const Emulation& em = p.receive.emulation();
  r.terminalType = em.TerminalType();
  r.terminalSubtype = em.Vt220Limited() ? 1 : 0;
  r.terminalLines = p.screen.TerminalLines();
  r.terminalColumns = p.screen.UserColumns();  // a host's 80/132 switch is not the user's
  r.newLineMode = em.state.newLineMode;
  r.returnSendsCrLf = p.receive.families().Dec().returnSendsCrLf;
  r.inqThreshold = p.receive.inqThreshold;
  r.lfThreshold = p.receive.lfThreshold;
  if (p.screen.Allocated()) {
    r.cursorColumn = p.screen.WhereX();
    r.cursorLine = p.screen.WhereY();
  }

  const TerminalWindow& window = p.window;
  r.windowOrigin = window.windowOrg;
  r.windowSize = window.windowSize;
  r.maximised = window.startMaximised;
  r.minimised = window.startMinimised;
  r.scrollBars = window.scrollBarsWanted;
  r.cursorBlock = window.blockCaret;
  r.margins = {window.margins.top, window.margins.left, window.margins.right,
               window.margins.bottom};

  const ColourSlots& colours = p.colours;
  r.textColours = RolePair(colours, ColourSlots::kText, ColourSlots::kBack);
  r.highColours = RolePair(colours, ColourSlots::kHighText, ColourSlots::kHighBack);
  r.frameColours = RolePair(colours, ColourSlots::kBorderText, ColourSlots::kBorderBack);
  r.colours.clear();
  for (int slot = 1; slot <= ColourSlots::kSlots; ++slot) {
    if (colours.InUse(slot) && colours.ColourOf(slot) != 0) {
      r.colours.push_back(ToWindowsColour(colours.ColourOf(slot)));
    }
  }
  r.fontChoice = p.painter.ScreenFont();
  if (p.painter.customFontSize != 0) r.fontSize = p.painter.customFontSize;
  r.frameStyle = static_cast<int>(p.painter.frameStyle());
  r.buttonFont = p.painter.ButtonFont();

  r.autoTab = p.keys.autoTab;
  r.sendAltSequences = p.keys.sendAltSequences;
  r.backspace = BackspaceSetting(p.keys.backspace);
  r.intelligentCopy = p.selection.smartCopy;
  r.keyClick = p.keyboard.keyClick;
  r.buttonClick = p.selection.buttonClick;
  GatherKeys(p.keys.texts, KeyGroup::Pf, r.pfKeys);
  GatherKeys(p.keys.texts, KeyGroup::Sf, r.sfKeys);
  GatherKeys(p.keys.texts, KeyGroup::Special, r.specialKeys);
  GatherKeys(p.keys.texts, KeyGroup::Alt, r.altKeys);

  r.menuStyle = p.menus.MenuStyle();
  r.hostMaxFiles = p.hostWrites.maxFiles;
  r.hostMaxMegabytes = p.hostWrites.maxMegabytes;
  r.hostClipboard = p.keeper.hostClipboard;
  const SessionState& session = p.session;
  r.singleInstance = session.singleInstance;
  r.md = session.mdValue;
  const StartupRequests& requests = session.requests;
  r.saveButtons = requests.saveButtonsAtEnd;
  // The file the user last read or wrote the buttons in, else the one the session started with.
  const std::string& buttonsFile = p.buttons.ButtonsFileName();
  r.buttonsFile = buttonsFile.empty() ? requests.buttonsFile : buttonsFile;
  r.argumentsFile = p.scriptArguments.ArgsFileName();
  r.pictureFile = requests.backgroundPicture;
  r.screenTableNumber = p.tables.ScreenTableNumber();
  r.screenTableName = p.tables.ScreenTableFile();
  r.printerTableNumber = p.tables.PrinterTableNumber();
  r.printerTableName = p.tables.PrinterTableFile();
  r.printToFile = p.printing.printToFile;
  r.printToLst = p.printing.printToLst;
  r.printerAlwaysOn = p.printing.printerAlwaysOn;
  r.printerFont = p.printing.PrinterFont();
  r.printerOrientation = p.printing.PrinterOrientation();
  r.scrollBack.enabled = requests.scrollBackActive;
  r.scrollBack.shownAtStart = requests.scrollBackShownAtStart;
}

void ApplySettings(Program& p, const SettingsRecord& r) {
  LineSettings& line = p.lineSettings;
  line.lineSpeed = static_cast<std::uint32_t>(std::max(r.lineSpeed, 0));
  line.lineStopBits = r.lineStopBits;
  line.lineDataBits = r.lineDataBits;
  line.lineParity = r.lineParity;
  if (r.currentPort >= 0 && r.currentPort <= kPortCom4) line.currentPort = static_cast<PortKind>(r.currentPort);
  line.hostName = r.hostName;
  line.hostPort = r.hostPort;
  if (r.lineXon == 1) line.lineXon = 1;  // absent leaves it as it is
  line.exitWhenPortClosed = r.exitWhenPortClosed;
  line.telnetRefuseAll = r.telnetRefuseAll;

  Emulation& em = p.receive.emulation();
  em.SetTerminalType(r.terminalType, r.terminalSubtype == 1);
  p.screen.SetTerminalSize(r.terminalColumns, r.terminalLines);
  em.state.newLineMode = r.newLineMode;
  p.receive.families().Dec().returnSendsCrLf = r.returnSendsCrLf;
  p.receive.inqThreshold = r.inqThreshold;
  p.receive.lfThreshold = r.lfThreshold;

  TerminalWindow& window = p.window;
  window.windowOrg = r.windowOrigin;
  window.windowSize = r.windowSize;
  window.startMaximised = r.maximised;
  window.startMinimised = r.minimised;
  window.scrollBarsWanted = r.scrollBars;
  window.blockCaret = r.cursorBlock;
  window.margins = {r.margins.left, r.margins.top, r.margins.right, r.margins.bottom};

  // The listed colours first, in slot order, so that slot numbers stay as they were.
  ColourSlots& colours = p.colours;
  for (const int colour : r.colours) colours.FindOrAddColour(ToRgb(colour));
  SetRolePair(colours, r.textColours, ColourSlots::kText, ColourSlots::kBack);
  SetRolePair(colours, r.highColours, ColourSlots::kHighText, ColourSlots::kHighBack);
  SetRolePair(colours, r.frameColours, ColourSlots::kBorderText, ColourSlots::kBorderBack);
  colours.SetRole(ColourSlots::kDefaultText, colours.RoleSlot(ColourSlots::kText));
  colours.SetRole(ColourSlots::kDefaultBack, colours.RoleSlot(ColourSlots::kBack));

  constexpr int kSmallestFont = 8;
  constexpr int kLargestFont = 72;
  if (r.fontSize >= kSmallestFont && r.fontSize <= kLargestFont) p.painter.customFontSize = r.fontSize;
  p.painter.SelectScreenFont(r.fontChoice);
  p.painter.SetFrameStyle(static_cast<FrameStyle>(std::clamp(r.frameStyle, 0, 4)));
  p.painter.SelectButtonFont(r.buttonFont);

  p.keys.autoTab = r.autoTab;
  p.keys.sendAltSequences = r.sendAltSequences;
  p.keys.backspace = BackspaceChoiceOf(r.backspace);
  p.selection.smartCopy = r.intelligentCopy;
  p.keyboard.keyClick = r.keyClick;
  p.selection.buttonClick = r.buttonClick;
  ApplyKeys(p.keys.texts, KeyGroup::Pf, r.pfKeys);
  ApplyKeys(p.keys.texts, KeyGroup::Sf, r.sfKeys);
  ApplyKeys(p.keys.texts, KeyGroup::Special, r.specialKeys);
  ApplyKeys(p.keys.texts, KeyGroup::Alt, r.altKeys);

  p.menus.StoreMenuStyle(r.menuStyle);
  p.hostWrites.maxFiles = r.hostMaxFiles;
  p.hostWrites.maxMegabytes = r.hostMaxMegabytes;
  p.keeper.hostClipboard = r.hostClipboard;
  SessionState& session = p.session;
  session.singleInstance = r.singleInstance;
  session.mdValue = r.md;
  StartupRequests& requests = session.requests;
  requests.saveButtonsAtEnd = r.saveButtons;
  requests.buttonsFile = r.buttonsFile;
  requests.argumentsFile = r.argumentsFile;
  requests.backgroundPicture = r.pictureFile;
  requests.screenTableNumber = r.screenTableNumber;
  requests.screenTableFile = r.screenTableName;
  requests.printerTableNumber = r.printerTableNumber;
  requests.printerTableFile = r.printerTableName;
  p.tables.KeepSources(r.screenTableNumber, r.screenTableName, r.printerTableNumber,
                       r.printerTableName);
  p.printing.printToFile = r.printToFile;
  p.printing.printToLst = r.printToLst;
  p.printing.printerAlwaysOn = r.printerAlwaysOn;
  p.printing.SetPrinterFont(r.printerFont);
  p.printing.SetPrinterOrientation(r.printerOrientation);
  requests.scrollBackActive = r.scrollBack.enabled;
  requests.scrollBackShownAtStart = r.scrollBack.shownAtStart;
}

}  // namespace zel
