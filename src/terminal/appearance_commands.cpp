#include "terminal/appearance_commands.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/dialogs.h"
#include "terminal/colour_slots.h"
#include "terminal/dialog_runner.h"
#include "terminal/painter.h"
#include "terminal/screen_buffer.h"
#include "terminal/string_resources.h"
#include "terminal/terminal_window.h"
#include "terminal/text_helpers.h"

namespace zel {
namespace {

constexpr int kOk = 1;
constexpr int kForegroundFromPalette = 21;
constexpr int kBackgroundFromPalette = 22;
constexpr int kFirstColourName = 3000;
constexpr int kFirstCustomSlot = 15;

// The base colour each colour name (3000 + index) belongs to; magenta and purple have none.
constexpr std::array<ColourSlots::Base, 15> kNamedBases = {
    ColourSlots::kWhite,     ColourSlots::kBlack,      ColourSlots::kLightGrey,
    ColourSlots::kGrey,      ColourSlots::kRed,        ColourSlots::kDarkRed,
    ColourSlots::kLightBlue, ColourSlots::kBlue,       ColourSlots::kDarkBlue,
    ColourSlots::kGreen,     ColourSlots::kDarkGreen,  ColourSlots::kLightYellow,
    ColourSlots::kYellow,    ColourSlots::kDarkYellow, ColourSlots::kWindowBackground};

// A number typed into a dialog field; nullopt when it is not one.
std::optional<int> FieldNumber(const std::string& text) {
  std::string digits = text;
  // For a field of blanks both searches find nothing: the first erase then empties the text and
  // the second starts at npos + 1, which is 0, so the result is nullopt. " -5 " gives -5.
  digits.erase(0, digits.find_first_not_of(' '));
  digits.erase(digits.find_last_not_of(' ') + 1);
  const bool negative = !digits.empty() && digits[0] == '-';
  if (negative) digits.erase(0, 1);
  // Nine digits at most keep std::stoi from throwing, since 999999999 still fits a 32-bit int;
  // "1234567890" counts as no number.
  if (digits.empty() || !AllDigits(digits) || digits.size() > 9) return std::nullopt;
  const int value = std::stoi(digits);
  return negative ? -value : value;
}

}  // namespace

AppearanceCommands::AppearanceCommands(ScreenBuffer& screen, TerminalWindow& window,
                                       Painter& painter, ColourSlots& colours,
                                       DialogRunner& runner, Dialogs& dialogs,
                                       const StringResources& strings)
    : screen_(screen),
      window_(window),
      painter_(painter),
      colours_(colours),
      runner_(runner),
      dialogs_(dialogs),
      strings_(strings) {}

std::string AppearanceCommands::ColourName(int slot) const {
  for (std::size_t i = 0; i < kNamedBases.size(); ++i) {
    // Slot numbers are compared, not RGB values, so the window background in slot 17 gets its own
    // name (3014) even when it is as white as slot 1.
    if (colours_.BaseSlot(kNamedBases[i]) == slot) {
      return strings_.Text(kFirstColourName + static_cast<int>(i));
    }
  }
  return "--No name--";
}

int AppearanceCommands::PickSlot(int slot) {
  std::array<Rgb, 16> custom{};
  // The 16 custom colours are slots 15 to 30. A free slot shows as 0, black.
  for (int i = 0; i < 16; ++i) custom[static_cast<std::size_t>(i)] = colours_.ColourOf(kFirstCustomSlot + i);
  const std::optional<Rgb> chosen = dialogs_.PickColour(colours_.ColourOf(slot), custom);
  if (!chosen) return 0;
  // With every slot taken, slot 30 makes room for the new colour.
  if (colours_.ColourCount() >= ColourSlots::kSlots && colours_.FindOrAddColour(*chosen) == 0) {
    // FreeColour leaves slot 30 alone while it is the text or background slot; the search below
    // then returns 0 and the callers keep the slot they had.
    colours_.FreeColour(ColourSlots::kSlots);
  }
  const int picked = colours_.FindOrAddColour(*chosen);
  // The chosen colour is stored before the custom ones, so that they cannot take the last free
  // slot from it. Custom colours already in the table are found again and use no new slot.
  for (Rgb rgb : custom) colours_.FindOrAddColour(rgb);
  return picked;
}

void AppearanceCommands::ApplyWindowColours(int text, int back) {
  colours_.SetRole(ColourSlots::kBack, back);
  colours_.SetRole(ColourSlots::kText, text);
  colours_.SetRole(ColourSlots::kDefaultText, text);
  colours_.SetRole(ColourSlots::kDefaultBack, back);
  const int column = screen_.WhereX();
  const int line = screen_.WhereY();
  // The fill value holds the text slot in the high byte and the background slot in the low one:
  // text 2 on background 1 is 0x0201.
  screen_.FillColourPlane(static_cast<std::uint16_t>(text << 8 | back), true);
  screen_.GotoXY(column, line);
}

void AppearanceCommands::ColourDialog(int command) {
  ColourSlots::Role foregroundRole = ColourSlots::kText;
  ColourSlots::Role backgroundRole = ColourSlots::kBack;
  if (command == 839) {
    foregroundRole = ColourSlots::kHighText;
    backgroundRole = ColourSlots::kHighBack;
  } else if (command == 840) {
    foregroundRole = ColourSlots::kBorderText;
    backgroundRole = ColourSlots::kBorderBack;
  }
  int foreground = colours_.RoleSlot(foregroundRole);
  int background = colours_.RoleSlot(backgroundRole);
  const bool windowColours = command == 838;

  if (const TextColourFor textFor = painter_.Rules().textForBackground; windowColours && textFor) {
    // The type gives text its own colour on each background (the 5250): only the background
    // is chosen.
    const int picked = PickSlot(background);
    if (picked != 0) ApplyWindowColours(textFor(colours_, picked), picked);
    return;
  }
  for (;;) {
    runner_.PresetItemText(301, ColourName(foreground));
    runner_.PresetItemText(302, ColourName(background));
    const int result = runner_.RunDialog("GETCOLORS2", kOk, kOk);
    if (result == kForegroundFromPalette || result == kBackgroundFromPalette) {
      int& slot = result == kForegroundFromPalette ? foreground : background;
      if (const int picked = PickSlot(slot); picked != 0) slot = picked;
      continue;
    }
    if (result != kOk) return;
    break;
  }
  if (windowColours) {
    ApplyWindowColours(foreground, background);
    return;
  }
  colours_.SetRole(foregroundRole, foreground);
  colours_.SetRole(backgroundRole, background);
  screen_.RepaintWindow();
}

bool AppearanceCommands::FontSizeDialog() {
  // The field is preset even when there is no size to show, because the runner reports back texts
  // of preset controls and no others.
  if (painter_.customFontSize > 0) runner_.PresetItemText(201, NumberToShortText(painter_.customFontSize));
  else runner_.PresetItemText(201, "");
  if (runner_.RunDialog("GETFONTSIZE", kOk, kOk) != kOk) return false;
  const std::optional<int> size = FieldNumber(runner_.GetItemText(201));
  // No number or a negative one gives 8, and anything above 72 gives 72. A typed 0 is kept and
  // shows as an empty field next time.
  painter_.customFontSize = !size || *size < 0 ? 8 : std::min(*size, 72);
  return true;
}

void AppearanceCommands::MarginsDialog() {
  Margins& m = window_.margins;
  runner_.PresetItemText(201, NumberToShortText(m.left));
  runner_.PresetItemText(202, NumberToShortText(m.top));
  runner_.PresetItemText(203, NumberToShortText(m.right));
  runner_.PresetItemText(204, NumberToShortText(m.bottom));
  if (runner_.RunDialog("GETMARGINS", kOk, kOk) != kOk) return;
  auto read = [this](int control) {
    // Empty, unreadable and negative entries all become a margin of 0, not the previous value.
    return std::max(FieldNumber(runner_.GetItemText(control)).value_or(0), 0);
  };
  m = Margins{read(201), read(202), read(203), read(204)};
  const int column = screen_.WhereX();
  const int line = screen_.WhereY();
  window_.FitWindowToBuffer();
  screen_.GotoXY(column, line);
}

void AppearanceCommands::LineColumnDialog() {
  runner_.PresetItemText(201, NumberToShortText(screen_.TerminalColumns()));
  runner_.PresetItemText(202, NumberToShortText(screen_.TerminalLines()));
  if (runner_.RunDialog("GETLINECOL", kOk, kOk) != kOk) return;
  // An unreadable field counts as 1 rather than as the present size; 300 columns become 255.
  const int columns = std::clamp(FieldNumber(runner_.GetItemText(201)).value_or(1), 1, 255);
  const int lines = std::clamp(FieldNumber(runner_.GetItemText(202)).value_or(1), 1, 80);
  // The buffer is resized only when a number differs, but the cursor goes to the top left after OK
  // in either case.
  if (columns != screen_.TerminalColumns() || lines != screen_.TerminalLines()) {
    screen_.SetBufferSize(lines, columns);
  }
  screen_.GotoXY(1, 1);
}

void AppearanceCommands::ScreenFontCommand(int command) {
  // 821 is slot 1 and 832 is slot 12.
  const int slot = command - 820;
  if (slot < 1 || slot > Painter::kScreenFontSlots) return;
  // Slot 12 has a size of the user's choosing, so its dialog opens even when the slot is already
  // selected. For the other slots selecting the present font again does nothing.
  if (slot == 12) {
    if (!FontSizeDialog()) return;
  } else if (slot == painter_.ScreenFont()) {
    return;
  }
  const int column = screen_.WhereX();
  const int line = screen_.WhereY();
  painter_.SelectScreenFont(slot);
  window_.FitWindowToBuffer();
  screen_.GotoXY(column, line);
}

void AppearanceCommands::ButtonFontCommand(int command) {
  const int slot = command - 960;
  if (slot < 1 || slot > Painter::kButtonFontSlots) return;
  painter_.SelectButtonFont(slot);
  screen_.RepaintWindow();
}

void AppearanceCommands::FrameStyleCommand(int command) {
  static constexpr FrameStyle kStyles[] = {FrameStyle::None, FrameStyle::Dip, FrameStyle::Bump,
                                           FrameStyle::Raised, FrameStyle::Recessive};
  // The check keeps the index inside kStyles: 893 gives index 2, Bump.
  if (command < 891 || command > 895) return;
  painter_.SetFrameStyle(kStyles[command - 891]);
  screen_.RepaintWindow();
}

}  // namespace zel
