#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "dialogue.h"

namespace zel::gcoshost {

// Builds what the host sends to a Videotex terminal: a page of 40 columns and 24 rows whose
// serial attributes (ESC and a letter) each take a cell and hold to the end of their row.
class VideotexPage {
 public:
  static constexpr int kColumns = 40;
  static constexpr int kRows = 24;

  VideotexPage& Raw(std::string_view bytes);
  VideotexPage& Clear();                // FF: the page cleared white on black, the caret home
  VideotexPage& CaretOff();             // DC4
  VideotexPage& CaretOn();              // DC1
  VideotexPage& At(int column, int row);  // US, row and column from 0x40
  VideotexPage& Attribute(char letter);   // ESC and the letter
  // Text, its control bytes made "?".
  VideotexPage& Text(std::string_view text);
  // EM, the accent (0 for none) and the letter: a national letter.
  VideotexPage& National(char accent, char letter);
  // The character, then DC2 for times - 1 more (at most 16 in all).
  VideotexPage& Repeated(char c, int times);
  std::string Take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

// Builds what the host sends to a 5250 gateway's terminal: CSI sequences for the cursor,
// erasing, the indicators, the display attributes and transparent printing.
class Ibm5250Screen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kLines = 24;

  Ibm5250Screen& Raw(std::string_view bytes);
  Ibm5250Screen& Clear();                    // CSI H, CSI J
  Ibm5250Screen& At(int column, int line);   // CSI line ; column H
  Ibm5250Screen& EraseToEnd();               // CSI J
  // CSI codes m: each byte one attribute (0 normal, 1, 2..6 the two colour rules, 7 reverse,
  // 8 invisible).
  Ibm5250Screen& Attributes(std::string_view codes);
  // CSI b Q: the keyboard-wait, insert and message indicators.
  Ibm5250Screen& Indicators(bool keyboardWait, bool insert, bool message);
  // Text, its control bytes made "?"; it never reaches the last column.
  Ibm5250Screen& Text(int column, int line, std::string_view text);
  // CSI 5 i, the text, CSI 4 i: printed, not shown.
  Ibm5250Screen& Print(std::string_view text);
  Ibm5250Screen& Bell();
  std::string Take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

// The Videotex page of mosaic art (rows 2 to 23, every colour), its title and its prompt.
std::string MosaicArtPage();
// The page of text colours, blinking, concealed text, national letters and repeats.
std::string TextColoursPage();

// A Videotex service: the mosaic art page, then the keys "1" (the art) and "2" (the text
// colours page); any other key rings the bell.
std::unique_ptr<Dialogue> MakeVideotexDialogue();
// A 5250 sign-on (any user name, the password "demo"), a main menu, a page of display
// attributes and a listing printed through transparent printing.
std::unique_ptr<Dialogue> MakeIbm5250Dialogue(int answerTimeoutMs);

}  // namespace zel::gcoshost
