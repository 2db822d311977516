#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "buttons/button_def.h"

namespace zel {

// The buttons file (.BUT): a first line beginning with "TP-BUTTONSFILE", then for each button
// a group of lines, each a two-character code and its value:
//
//   01 text (starts a group)   02 group name   03 left   04 right   05 top   06 bottom
//   07 flags   08 colour (the RGB value as a decimal number)   09 Alt letter (when it has
//   one)   10 picture (the icon or .BMP file of icon and bitmap faces)
//   90 (the button is made of the fields read)   91 a script line (each, in order)   99
//
// Rows under the terminal lines are written relative to them (row - lines + 1000), so that
// buttons in the spare rows stay under the terminal area when its number of lines changes.
// Codes the reader does not know are skipped.
namespace buttons_file {
inline constexpr const char* kHeader = "TP-BUTTONSFILE";
inline constexpr const char* kDefaultName = "ZelDeflt.but";
inline constexpr const char* kPattern = "*.BUT";
inline constexpr const char* kExtension = ".BUT";
inline constexpr int kRelativeBase = 1000;
// Script lines kept per button, and buttons kept per file (as many as can live at once); a
// file with more gives the first ones.
inline constexpr std::size_t kMaxScriptLines = 500;
inline constexpr std::size_t kMaxButtons = 255;
}  // namespace buttons_file

// The window a file's rectangles are checked against: the buffer's rows and columns, the
// terminal lines the relative rows count from, and the margins around the terminal area in
// whole cells (a button may stand in them).
struct ButtonsFileGeometry {
  int terminalLines = 24;
  int bufferColumns = 80;
  int bufferRows = 31;
  int leftMargin = 0;
  int topMargin = 0;
  int rightMargin = 0;
  int bottomMargin = 0;
};

// True when the line is a buttons file's first line (its first 14 characters are checked).
bool IsButtonsFileHeader(const std::string& line);

// A row as the file stores it, and back. A top row under the terminal lines makes both rows
// of the rectangle relative.
CellRect StoredRows(const CellRect& rect, int terminalLines);

// The reader's rule for a rectangle read from a file: accepted when it lies within the reach
// of the window (relative rows turned back first), else the next automatic place. The
// automatic places run from column 4 in steps of three columns, two lines high, a row pair
// lower when the next would pass the buffer's right edge.
class ButtonPlacer {
 public:
  explicit ButtonPlacer(const ButtonsFileGeometry& geometry) : geometry_(geometry) {}
  CellRect Place(const CellRect& asRead);

 private:
  std::optional<CellRect> Accepted(const CellRect& asRead) const;
  CellRect NextAutomatic();

  ButtonsFileGeometry geometry_;
  CellRect automatic_{1, 1, 3, 2};
};

// Reads the lines after the first, one at a time: the buttons, placed by the rule above, each
// with its script lines. Values are cut to their lengths; numbers that are none read as 0.
class ButtonsFileReader {
 public:
  explicit ButtonsFileReader(const ButtonsFileGeometry& geometry) : placer_(geometry) {}
  void Read(const std::string& line);
  std::vector<ButtonDef> TakeButtons() { return std::move(buttons_); }

 private:
  ButtonPlacer placer_;
  std::vector<ButtonDef> buttons_;
  ButtonDef fields_;
  bool current_ = false;  // the last button made takes the script lines
};

// The buttons of a file's lines, the first line included; nullopt when that is not the
// header.
std::optional<std::vector<ButtonDef>> ParseButtonsFile(const std::vector<std::string>& lines,
                                                       const ButtonsFileGeometry& geometry);

// The buttons of the file: nullopt when it cannot be opened (also a folder, a pipe or a
// device, which could hold the program) or its first line is not the header.
std::optional<std::vector<ButtonDef>> ReadButtonsFromFile(const std::string& name,
                                                          const ButtonsFileGeometry& geometry);

// The lines of a buttons file for these buttons, in list order, the header first.
std::vector<std::string> FormatButtonsFile(const std::vector<ButtonDef>& buttons,
                                           int terminalLines);

}  // namespace zel
