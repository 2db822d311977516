#pragma once

#include <string>
#include <string_view>

namespace zel::gcoshost {

constexpr int kColumns = 80;
constexpr int kLines = 24;

// The text with every control byte (below 0x20, and DEL) made a "?": what the terminal sent
// is shown again on its screen, and must not act there as a control.
std::string Displayable(std::string_view text);

// An input field of a VIP7800 form: where it stands and the ESC s letters it gets (U makes
// it unprotected; D underline, H invisible, J dim: a dim field is sent right-aligned).
struct FieldSpec {
  std::string_view name;
  int column = 1;
  int line = 1;
  int length = 1;
  std::string_view letters = "UD";
};

// Builds what the host sends to a VIP7800. Text never reaches the last column, so that the
// terminal's automatic wrap never moves the cursor.
class VipScreen {
 public:
  VipScreen& Raw(std::string_view bytes);
  VipScreen& Clear();                      // ESC `: clear, home, attributes 0
  VipScreen& FormState();                  // ESC [ h
  VipScreen& CharState();                  // ESC k
  VipScreen& LockKeyboard();               // ESC [ X
  VipScreen& UnlockKeyboard();             // ESC [ W
  VipScreen& MoveTo(int column, int line); // ESC f, column + 31, line + 31
  // Text is always Displayable.
  VipScreen& Text(int column, int line, std::string_view text);
  // Line-graphics letters (A..K) between ESC F and ESC G.
  VipScreen& Graphics(int column, int line, std::string_view letters);
  // A box of line graphics with its corners at (left, top) and (right, bottom).
  VipScreen& Box(int left, int top, int right, int bottom);
  // Gives length cells from (column, line) the ESC s letters. ESC s changes the run of cells
  // that have the cursor cell's attribute, up to the end of the line: the cell after the
  // range is first given another attribute (ESC s L) that ends the run there, and reset
  // (ESC s P) afterwards. The range and the cell after it must have one attribute before.
  VipScreen& Attributes(int column, int line, int length, std::string_view letters);
  VipScreen& Field(const FieldSpec& field) {
    return Attributes(field.column, field.line, field.length, field.letters);
  }
  // Writes a value into a field (the field's own attribute is kept).
  VipScreen& FieldText(const FieldSpec& field, std::string_view text);
  // ESC K on the field's first cell: in FORM state it clears that field.
  VipScreen& ClearField(const FieldSpec& field);
  // The form's message line (the last line), padded so that an older message is covered.
  VipScreen& Message(std::string_view text);
  VipScreen& Bell();
  VipScreen& RequestTransmit();            // ESC i
  std::string Take();

 private:
  std::string bytes_;
};

// Builds what the host sends to a DKU7102 (ANSI-style sequences; no field attributes).
class DkuScreen {
 public:
  DkuScreen& Raw(std::string_view bytes);
  DkuScreen& Clear();                              // ESC `
  DkuScreen& MoveTo(int column, int line);         // CSI line ; column f
  DkuScreen& MoveToShort(int column, int line);    // ESC f, column + 31, line + 31
  DkuScreen& Text(std::string_view text);  // Displayable, at the cursor
  DkuScreen& Text(int column, int line, std::string_view text);
  // Line-graphics bytes (& , # ) * % . + ' - of the DKU set) between SO and SI.
  DkuScreen& Graphics(std::string_view glyphs);
  DkuScreen& Box(int left, int top, int right, int bottom);
  DkuScreen& EraseLine();                          // CSI K
  DkuScreen& InsertLines(int n);                   // CSI n L
  DkuScreen& DeleteCharacters(int n);              // CSI n P
  DkuScreen& ClearTabStops();                      // CSI 2 g
  DkuScreen& SetTabStop(int column, int line);     // cursor there, CSI 18 h
  DkuScreen& NewLine();                            // CR LF
  DkuScreen& Bell();
  std::string Take();

 private:
  std::string bytes_;
};

}  // namespace zel::gcoshost
