/*
 * Builds the byte strings that draw and control the screens of two terminal types. The methods
 * append to one buffer and return the builder, so calls chain and the bytes go out in call order;
 * Take hands the result over. Positioned text passes through Clip and Displayable, while Raw and
 * the graphics glyphs skip the control-byte filter. Columns and lines count from 1.
 */
#include "screens.h"

#include <algorithm>

namespace zel::gcoshost {
namespace {

constexpr char kEsc = 0x1B;

// Position 1 becomes 32, a blank, and column 80 becomes 111, so addresses on the screen never
// contain a control byte.
char AddressByte(int value) { return static_cast<char>(value + 31); }

// Text that ends before the last column.
std::string_view Clip(int column, std::string_view text) {
  // At column 75 there is room for 5 characters, which fill 75 to 79; from column 80 on nothing is
  // left.
  const int room = std::max(0, kColumns - column);
  return text.substr(0, std::min<std::size_t>(text.size(), static_cast<std::size_t>(room)));
}

}  // namespace

std::string Displayable(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return out;
}

namespace {

}  // namespace

VipScreen& VipScreen::Raw(std::string_view bytes) {
  bytes_.append(bytes);
  return *this;
}

VipScreen& VipScreen::Clear() { return Raw("\x1b`"); }
VipScreen& VipScreen::FormState() { return Raw("\x1b[h"); }
VipScreen& VipScreen::CharState() { return Raw("\x1bk"); }
VipScreen& VipScreen::LockKeyboard() { return Raw("\x1b[X"); }
VipScreen& VipScreen::UnlockKeyboard() { return Raw("\x1b[W"); }
VipScreen& VipScreen::Bell() { return Raw("\x07"); }
VipScreen& VipScreen::RequestTransmit() { return Raw("\x1bi"); }

VipScreen& VipScreen::MoveTo(int column, int line) {
  bytes_ += kEsc;
  bytes_ += 'f';
  bytes_ += AddressByte(column);
  bytes_ += AddressByte(line);
  return *this;
}

VipScreen& VipScreen::Text(int column, int line, std::string_view text) {
  return MoveTo(column, line).Raw(Displayable(Clip(column, text)));
}

VipScreen& VipScreen::Graphics(int column, int line, std::string_view letters) {
  // The first literal is split because F is a hex digit and would be read as part of the \x1b
  // escape; G is not one and can follow directly.
  return MoveTo(column, line).Raw("\x1b" "F").Raw(Clip(column, letters)).Raw("\x1bG");
}

// right must be greater than left, since the difference less one becomes a string length: left 2
// and right 6 give three horizontals. Keep right at 79 or less, because Graphics clips at the last
// column and would drop the right edge.
VipScreen& VipScreen::Box(int left, int top, int right, int bottom) {
  // A = top left, B = top right, C = bottom left, D = bottom right, I = horizontal,
  // J = vertical.
  const std::string horizontal(static_cast<std::size_t>(right - left - 1), 'I');
  Graphics(left, top, "A" + horizontal + "B");
  for (int line = top + 1; line < bottom; ++line) {
    Graphics(left, line, "J");
    Graphics(right, line, "J");
  }
  return Graphics(left, bottom, "C" + horizontal + "D");
}

VipScreen& VipScreen::Attributes(int column, int line, int length, std::string_view letters) {
  const int after = column + length;
  const bool stopper = after <= kColumns;
  // For column 10 and length 5 the stopper is cell 15. It must be set before the letters, or they
  // could run on past cell 14. A range that reaches column 80 needs none, as the line's end stops
  // the run.
  if (stopper) MoveTo(after, line).Raw("\x1bsL");
  for (const char letter : letters) {
    MoveTo(column, line);
    bytes_ += kEsc;
    bytes_ += 's';
    bytes_ += letter;
  }
  if (stopper) MoveTo(after, line).Raw("\x1bsP");
  return *this;
}

VipScreen& VipScreen::FieldText(const FieldSpec& field, std::string_view text) {
  // The field's length is the limit here, not Clip, so a field may fill column 80. A shorter value
  // is not padded: what stood after it stays.
  return MoveTo(field.column, field.line)
      .Raw(Displayable(text.substr(0, static_cast<std::size_t>(field.length))));
}

VipScreen& VipScreen::ClearField(const FieldSpec& field) {
  return MoveTo(field.column, field.line).Raw("\x1bK");
}

VipScreen& VipScreen::Message(std::string_view text) {
  std::string line(Clip(1, text));
  line.resize(kColumns - 1, ' ');
  return Text(1, kLines, line);
}

std::string VipScreen::Take() { return std::move(bytes_); }

DkuScreen& DkuScreen::Raw(std::string_view bytes) {
  bytes_.append(bytes);
  return *this;
}

DkuScreen& DkuScreen::Clear() { return Raw("\x1b`"); }
DkuScreen& DkuScreen::EraseLine() { return Raw("\x1b[K"); }
DkuScreen& DkuScreen::ClearTabStops() { return Raw("\x1b[2g"); }
DkuScreen& DkuScreen::NewLine() { return Raw("\r\n"); }
DkuScreen& DkuScreen::Bell() { return Raw("\x07"); }

DkuScreen& DkuScreen::MoveTo(int column, int line) {
  return Raw("\x1b[" + std::to_string(line) + ";" + std::to_string(column) + "f");
}

DkuScreen& DkuScreen::MoveToShort(int column, int line) {
  bytes_ += kEsc;
  bytes_ += 'f';
  bytes_ += AddressByte(column);
  bytes_ += AddressByte(line);
  return *this;
}

DkuScreen& DkuScreen::Text(std::string_view text) { return Raw(Displayable(text)); }

DkuScreen& DkuScreen::Text(int column, int line, std::string_view text) {
  return MoveTo(column, line).Raw(Displayable(Clip(column, text)));
}

DkuScreen& DkuScreen::Graphics(std::string_view glyphs) {
  return Raw("\x0e").Raw(glyphs).Raw("\x0f");
}

// As in the VIP box, right must exceed left, but Graphics does not clip here, so the caller must
// keep the corners on the screen.
DkuScreen& DkuScreen::Box(int left, int top, int right, int bottom) {
  // & top left, , top right, # bottom left, ) bottom right, * horizontal, % vertical.
  const std::string horizontal(static_cast<std::size_t>(right - left - 1), '*');
  MoveTo(left, top).Graphics("&" + horizontal + ",");
  for (int line = top + 1; line < bottom; ++line) {
    MoveTo(left, line).Graphics("%");
    MoveTo(right, line).Graphics("%");
  }
  return MoveTo(left, bottom).Graphics("#" + horizontal + ")");
}

DkuScreen& DkuScreen::InsertLines(int n) { return Raw("\x1b[" + std::to_string(n) + "L"); }

DkuScreen& DkuScreen::DeleteCharacters(int n) {
  return Raw("\x1b[" + std::to_string(n) + "P");
}

DkuScreen& DkuScreen::SetTabStop(int column, int line) {
  return MoveTo(column, line).Raw("\x1b[18h");
}

std::string DkuScreen::Take() { return std::move(bytes_); }

}  // namespace zel::gcoshost
