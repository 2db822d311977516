#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace zel {

// Widths of the text values a settings file carries; longer text is cut on reading and
// writing.
constexpr std::size_t kSettingsHostNameWidth = 40;
constexpr std::size_t kSettingsWinsockWidth = 160;
constexpr std::size_t kSettingsButtonsFileWidth = 40;
constexpr std::size_t kSettingsFileNameWidth = 80;  // arguments and phonebook files
constexpr std::size_t kSettingsPictureFileWidth = 40;
constexpr std::size_t kSettingsTableNameWidth = 40;
constexpr std::size_t kSettingsKeyTextWidth = 80;
// The local line's command and the SSH line's destination are never cut (cut short they
// would name another command or host): a longer value is not taken.
constexpr std::size_t kSettingsLocalCommandWidth = 1024;
constexpr std::size_t kSettingsSshHostWidth = 255;

// Lines the terminal window keeps for scrolling back ("HISTORYLINES"), by default.
constexpr int kSettingsDefaultHistoryLines = 10000;

constexpr std::size_t kSettingsPfKeys = 12;
constexpr std::size_t kSettingsSpecialKeys = 9;
constexpr std::size_t kSettingsAltKeys = 26;

// Font choices a settings file may select; others read as kSettingsFallbackFontChoice.
constexpr int kSettingsMaxFontChoice = 12;
constexpr int kSettingsFallbackFontChoice = 2;

// Menu styles as the settings file names them.
constexpr int kMenuStyleNoAlt = 1;  // "USENOALTMENU"
constexpr int kMenuStyleAlt = 2;    // "USEALTMENU"
constexpr int kMenuStyleShort = 3;  // "USESHORTMENU"

// What the Backspace key sends, as the settings file names it; a file that names neither
// leaves it to the terminal type.
constexpr int kBackspaceByTerminalType = 0;
constexpr int kBackspaceDel = 1;  // "BACKSPACEDEL"
constexpr int kBackspaceBs = 2;   // "BACKSPACEBS"

// How a network connection talks: "NETTELNET", "NETRAW", or by its port (Telnet on 23).
constexpr int kNetByPort = 0;
constexpr int kNetTelnet = 1;
constexpr int kNetRaw = 2;

// Colours in the settings file's RGB numbers (red + 256 * green + 65536 * blue). Kept as
// plain numbers, so that whatever a file holds is written back unchanged.
struct SettingsColourPair {
  int text = 0;
  int back = 0;
  friend bool operator==(const SettingsColourPair&, const SettingsColourPair&) = default;
};

struct SettingsMargins {
  int top = 10;
  int left = 20;
  int right = 10;
  int bottom = 0;
  friend bool operator==(const SettingsMargins&, const SettingsMargins&) = default;
};

struct SettingsScrollBack {
  bool enabled = false;  // "SCROLLBACK" is written only when enabled
  int lines = 0;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool shownAtStart = false;
  friend bool operator==(const SettingsScrollBack&, const SettingsScrollBack&) = default;
};

// Everything a settings file carries, as plain values. The modules that own the settings
// copy their values in before writing and take them out after reading; values nothing uses
// are kept here only so that they are written back as they were read.
//
// Numbers hold what the file says, unchecked, except where noted.
struct SettingsRecord {
  // --- line (first line and "LINESPEED", "LINE", the port keywords, the network)
  int lineSpeed = 7;  // index into the speed list, or a rate when 15 or more
  int lineStopBits = 0;
  int lineDataBits = 3;
  int lineParity = 0;
  int currentPort = 1;  // 0 network, 1..4 COM1..COM4, 5 "PORTLOCAL", 6 "PORTSSH"
  std::string hostName;
  int hostPort = 23;
  int lineXon = 0;  // "USEXON" sets 1; written only when 1
  bool exitWhenPortClosed = false;
  bool telnetRefuseAll = false;  // "TELNETREFUSE"
  int netProtocol = kNetByPort;   // "NETTELNET", "NETRAW": written only when chosen
  // "COM1DEVICE".."COM4DEVICE": the device behind each COM port, written when named.
  std::array<std::string, 4> serialDevices;
  std::string localCommand;      // "LOCALCOMMAND": empty, the login shell
  std::string sshDestination;    // "SSHHOST": [user@]host[:port]

  // --- terminal and screen
  int terminalType = 6;  // TERM: a number, or "xterm" for the xterm type
  int terminalSubtype = 0;  // 1: the VT100 emulation runs as the limited VT220
  int terminalLines = 24;
  int terminalColumns = 80;
  bool newLineMode = false;      // "RECLF"
  bool returnSendsCrLf = false;  // "SENDLF"
  bool localEcho = false;        // not in the file: the settings window's "local echo"
  int inqThreshold = 400;
  int lfThreshold = 10;
  int statusDirection = 0;  // 0, or -1: status text placed from the right
  int cursorColumn = 1;     // "XPOS", written when saveScreenCopy
  int cursorLine = 1;       // "YPOS", likewise

  // --- window
  Point windowOrigin;  // "R"
  Size windowSize;     // "SCREENSIZE"
  bool maximised = true;
  bool minimised = false;
  bool scrollBars = false;
  bool cursorBlock = false;  // "CURSORBLOCK", else "CURSORUNDER"
  int cursorWait = 200;      // milliseconds

  // --- painting
  SettingsColourPair textColours{0x000000, 0xFFFF00};   // "C"
  SettingsColourPair highColours{0xFFFFFF, 0x000000};   // "COLHIGH"
  SettingsColourPair frameColours{0x808080, 0xC0C0C0};  // "COLFRAME"
  std::vector<int> colours;  // "COLOR": slots 1.. in use that are not black, in slot order
  int fontPoints = 10;       // "F"
  int fontSize = 10;         // "FONTSIZE"
  int fontChoice = 1;        // "T", 1..12
  SettingsMargins margins;   // "TERMMARG"
  int frameStyle = 0;        // "3DEFFECT"
  bool useColourAttributes = true;  // "USECOLORATTRIB", else "NOUSECOLORATTRIB"

  // --- keyboard and input
  bool autoTab = true;  // "AUTOTAB", else "NOAUTOTAB"
  bool sendAltSequences = false;
  int backspace = kBackspaceByTerminalType;
  bool intelligentCopy = false;
  bool keyClick = false;
  bool buttonClick = false;
  // Key definitions; index 0 is key 1, an empty text is a key not defined.
  std::array<std::string, kSettingsPfKeys> pfKeys;
  std::array<std::string, kSettingsPfKeys> sfKeys;
  std::array<std::string, kSettingsSpecialKeys> specialKeys;
  std::array<std::string, kSettingsAltKeys> altKeys;

  // --- program
  int menuStyle = kMenuStyleNoAlt;
  bool singleInstance = false;  // "SINGLE", else "MULTI"

  // --- what a host may do ("HOSTMAXFILES", "HOSTMAXMB": written when not 0, 0 the default)
  int hostMaxFiles = 0;     // files a host makes in a session
  int hostMaxMegabytes = 0;  // megabytes a host writes in a session
  bool hostClipboard = false;  // "HOSTCLIPBOARD": a host may write and paste the clipboard

  // --- buttons
  bool saveButtons = false;  // "RECT", written with the file name when both are set
  std::string buttonsFile;
  int buttonFont = 1;  // "BUTTFONT"

  // --- files and tables
  std::string argumentsFile;  // "ARGSFILE", written when not empty
  std::string phonebookFile;  // "PHONEFILE"
  std::string pictureFile;    // "PICFILE"
  // A national table is chosen by number (not 0) or else by name (not empty).
  int screenTableNumber = 0;     // "LANGUAGEID"
  std::string screenTableName;   // "LANGUAGE"
  int printerTableNumber = 0;    // "PTRLANGUAGEID"
  std::string printerTableName;  // "PTRLANGUAGE"

  // --- printing
  bool printToFile = false;      // "PTRTOFILE"
  bool printToLst = false;       // "PTRTOLST"
  bool printerAlwaysOn = false;  // "PTRALWAYSON"
  int printerFont = 1;
  int printerOrientation = 1;
  int printerCopies = 1;  // not in the file: the settings window's "number of print copies"

  // --- scroll-back window, and the lines the terminal window keeps ("HISTORYLINES", written
  // when not the default)
  SettingsScrollBack scrollBack;
  int historyLines = kSettingsDefaultHistoryLines;

  // --- stored and written back only
  int buttonType = 0;            // "BTYPE"
  bool buttonFrame = false;      // "BUTTONFRAME"
  std::string winsockPath;       // "WINSOCK", written when not empty
  bool m1 = false;               // "M1", else "M0"
  int maxSaveScreens = 0;        // "MAXSAVESCR"
  int maxDiskScreens = 0;        // "MAXDISKSCR"
  bool memLow = false;           // "MEMLOW", else "NOMEMLOW"
  bool dispScreenCopy = false;   // "DISPSCREENCOPY"
  bool autoScreenCopy = false;   // "AUTOSCREENCOPY"
  bool saveScreenCopy = false;   // "SAVESCREENCOPY"; also decides "XPOS"/"YPOS"
  bool singleClick = false;      // "SINGLECLICK"
  bool twoColour = false;        // "TWOCOL"
  bool buttonTwoColour = false;  // "BUTTTWOCOL"
  bool softScroll = false;       // "SOFTSCROLL"
  int md = 0;                    // "MD"
  // "Y" carries no value: 0 is written and the reader skips it.

  friend bool operator==(const SettingsRecord&, const SettingsRecord&) = default;
};

}  // namespace zel
