#include "emulation/ibm5250_parser.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "emulation/control_bytes.h"
#include "terminal/colour_slots.h"
#include "terminal/screen_buffer.h"

namespace zel {
namespace {

using namespace control_bytes;
using C = ColourSlots;

constexpr std::string_view kFinalBytes = "HJQTim";
constexpr int kMaxValue = 16383;

// Whether a slot is one of the base colours named.
bool On(const ColourSlots& colours, int slot, std::initializer_list<C::Base> bases) {
  return std::any_of(bases.begin(), bases.end(),
                     [&](C::Base base) { return colours.BaseSlot(base) == slot; });
}

}  // namespace

// (Cyan is the light blue slot; the window colour is the desktop's window background.)
int Ibm5250Parser::NormalTextColour(const ColourSlots& colours, int background) {
  if (On(colours, background, {C::kBlack, C::kDarkRed})) return colours.BaseSlot(C::kGreen);
  if (On(colours, background,
         {C::kWhite, C::kYellow, C::kLightBlue, C::kMagenta, C::kRed, C::kGreen})) {
    return colours.BaseSlot(C::kDarkGreen);
  }
  if (On(colours, background, {C::kDarkBlue})) return colours.BaseSlot(C::kYellow);
  if (On(colours, background, {C::kDarkYellow})) return colours.BaseSlot(C::kDarkBlue);
  if (On(colours, background, {C::kGrey})) return colours.BaseSlot(C::kGreen);
  return colours.BaseSlot(C::kBlack);
}

int Ibm5250Parser::FirstRuleColour(const ColourSlots& colours, int background) {
  if (On(colours, background, {C::kWhite, C::kYellow, C::kLightBlue, C::kMagenta})) {
    return colours.BaseSlot(C::kBlack);
  }
  if (On(colours, background, {C::kLightGrey})) return colours.BaseSlot(C::kDarkRed);
  if (On(colours, background, {C::kWindowBackground})) return colours.BaseSlot(C::kBlack);
  return colours.BaseSlot(C::kWhite);
}

int Ibm5250Parser::SecondRuleColour(const ColourSlots& colours, int background) {
  if (On(colours, background, {C::kWhite, C::kLightBlue, C::kLightGrey})) {
    return colours.BaseSlot(C::kDarkBlue);
  }
  if (On(colours, background, {C::kWindowBackground, C::kDarkYellow})) {
    return colours.BaseSlot(C::kBlack);
  }
  return colours.BaseSlot(C::kLightBlue);
}

void Ibm5250Parser::Reset() {
  keyboardWait_ = false;
  message_ = false;
}

// ---------------------------------------------------------------- bytes

void Ibm5250Parser::ParseByte(std::uint8_t raw, std::uint8_t shown) {
  const EmulationState& st = em_.state;
  if (print_.Active()) {
    print_.Take(raw, em_.Print());
  } else if (st.sequenceActive) {
    SequenceByte(raw);
  } else if (st.escapeSeen) {
    EscapeByte(raw);
  } else if (shown < 0x20 || raw == kDel) {
    ControlByte(raw, shown);
  } else {
    em_.TakePrintable(shown, Emulation::Margin::PastLastColumn);
  }
}

std::size_t Ibm5250Parser::ParseMany(const std::uint8_t* raw, const std::uint8_t* shown,
                                     std::size_t count) {
  const EmulationState& st = em_.state;
  if (print_.Active() || st.sequenceActive || st.escapeSeen) return 0;
  return em_.TakePrintableRun(raw, shown, count, Emulation::Margin::PastLastColumn, true);
}

void Ibm5250Parser::ControlByte(std::uint8_t raw, std::uint8_t shown) {
  EmulationState& st = em_.state;
  const CellPosition before = em_.BeginControl();
  switch (raw) {
    case kNul: break;
    case kBel: em_.Beep(); break;
    case kAck:
    case kBs: em_.CursorLeft(); break;
    case kFf: em_.CursorRight(); break;
    case kHt: em_.Tab(); break;
    case kCr: em_.CarriageReturn(); break;
    case kLf:
      if (!st.newLineMode) em_.LineFeed();
      break;
    case kEsc: st.escapeSeen = true; break;
    default:
      // DEL, US and the bytes the receive table made control bytes are shown.
      if (raw >= kUs) em_.WriteWithRendition(std::string(1, static_cast<char>(shown)));
      break;
  }
  em_.EndControl(before);
}

void Ibm5250Parser::EscapeByte(std::uint8_t raw) {
  EmulationState& st = em_.state;
  st.escapeSeen = false;
  if (raw == '%') {
    em_.MarkAction();
  } else if (raw == '[') {
    st.StartCollecting('[', 1);
  }
}

void Ibm5250Parser::SequenceByte(std::uint8_t raw) {
  EmulationState& st = em_.state;
  if (raw == kCan || raw == kSub) {
    st.AbandonSequence();
    return;
  }
  if (raw == kEsc) {
    st.AbandonSequence();
    st.escapeSeen = true;
    return;
  }
  if (kFinalBytes.find(static_cast<char>(raw)) != std::string_view::npos) {
    st.sequenceActive = false;
    const CellPosition before = em_.Cursor();
    Dispatch(raw);
    em_.EndControl(before);
    return;
  }
  st.sequenceParams[static_cast<std::size_t>(st.sequenceLength++)] = raw;
  // A sequence that does not end within its room is dropped.
  if (st.sequenceLength >= kMaxSequence) st.sequenceActive = false;
}

void Ibm5250Parser::Dispatch(std::uint8_t final) {
  switch (final) {
    case 'H': CursorPosition(); break;
    case 'J': em_.EraseToEndOfScreen(); break;
    case 'Q': Indicators(); break;
    case 'i': {
      const int how = std::max(Param(0), 1);
      if (how == 5) {
        print_.Start(em_.Print());
      } else if (how == 4) {
        print_.End(em_.Print());
      }
      break;
    }
    case 'm': DisplayAttributes(); break;
    default: break;  // T: nothing
  }
}

int Ibm5250Parser::Param(int index) const {
  const EmulationState& st = em_.state;
  int current = 0;
  int value = 0;
  for (int i = 0; i < st.sequenceLength; ++i) {
    const std::uint8_t byte = st.sequenceParams[static_cast<std::size_t>(i)];
    if (byte == ';') {
      if (current == index) return value;
      ++current;
      value = 0;
    } else if (byte >= '0' && byte <= '9') {
      value = std::min(value * 10 + (byte - '0'), kMaxValue);
    }
  }
  return current == index ? value : 0;
}

void Ibm5250Parser::CursorPosition() {
  const ScreenBuffer& screen = em_.Screen();
  auto place = [](int value, int limit) { return value < 1 || value > limit ? 1 : value; };
  em_.CursorAddress(place(Param(1), screen.TerminalColumns()),
                    place(Param(0), screen.TerminalLines()));
}

void Ibm5250Parser::Indicators() {
  EmulationState& st = em_.state;
  const std::uint8_t b = st.sequenceLength > 0 ? st.sequenceParams[0] : '0';
  const bool wait = (b & 0x01) != 0;
  const bool insert = (b & 0x02) != 0;
  const bool message = (b & 0x04) != 0;
  if (wait == keyboardWait_ && insert == st.insertMode && message == message_) return;
  keyboardWait_ = wait;
  st.insertMode = insert;
  message_ = message;
  em_.Session().MarkStatusLine();
}

int Ibm5250Parser::BackgroundSlot() const {
  const int back = em_.Screen().CurrentColour() & 0x7F;
  return back != 0 ? back : em_.Colours().RoleSlot(ColourSlots::kDefaultBack);
}

void Ibm5250Parser::DisplayAttributes() {
  EmulationState& st = em_.state;
  ScreenBuffer& screen = em_.Screen();
  const ColourSlots& colours = em_.Colours();
  Rendition& r = st.rendition;
  const int back = BackgroundSlot();
  int fore = (screen.CurrentColour() >> 8) & 0x7F;
  const int count = std::max(st.sequenceLength, 1);
  for (int i = 0; i < count; ++i) {
    const std::uint8_t byte = st.sequenceLength > 0 ? st.sequenceParams[static_cast<std::size_t>(i)]
                                                    : '0';
    switch (byte) {
      case ';':
        if (i != 0) break;
        [[fallthrough]];
      case '0':
        r.DisplayOff();
        fore = NormalTextColour(colours, back);
        break;
      case '1':
        r.Set(Rendition::kUnderline, false);
        fore = FirstRuleColour(colours, back);
        break;
      case '2':
      case '3':
        r.Set(Rendition::kUnderline, false);
        fore = SecondRuleColour(colours, back);
        break;
      case '4':
      case '6':
        r.Set(Rendition::kUnderline);
        fore = SecondRuleColour(colours, back);
        break;
      case '5': fore = SecondRuleColour(colours, back); break;
      case '7':
        r.Set(Rendition::kUnderline, false);
        r.Set(Rendition::kReverse);
        break;
      case '8':
        r.Set(Rendition::kUnderline, false);
        fore = back;  // the text is invisible
        break;
      default: break;  // 9, : and the rest
    }
  }
  screen.SetCurrentColour(
      static_cast<std::uint16_t>((screen.CurrentColour() & 0x00FF) | ((fore & 0x7F) << 8)));
}

void Ibm5250Parser::DefaultColours() {
  ScreenBuffer& screen = em_.Screen();
  const int fore = NormalTextColour(em_.Colours(), BackgroundSlot());
  screen.SetCurrentColour(
      static_cast<std::uint16_t>((screen.CurrentColour() & 0x00FF) | ((fore & 0x7F) << 8)));
}

}  // namespace zel
