#pragma once

#include <string>
#include <string_view>

namespace zel {

class PrintCanvas;

// The printer fonts by index (0..10): face and size in points.
struct PrinterFontFace {
  const char* face;
  int points;
};
inline constexpr int kLastPrinterFont = 10;
PrinterFontFace PrinterFontOf(int index);  // an index outside 0..10 gives font 1

// The page layout of a document on the system printer: the font, margins of 6 characters
// and 2 lines, a page of 7.80 x 11.00 inches (turned in landscape), the current column and
// line, and the text printed at them.
class PrinterPage {
 public:
  static constexpr int kLeftMarginChars = 6;
  static constexpr int kTopMarginLines = 2;
  // Columns and lines per page until a printer is opened.
  static constexpr int kDefaultColumns = 82;
  static constexpr int kDefaultLines = 68;

  // Page set-up on a started document: the font (its height from the printer's resolution),
  // columns and lines per page by the document's orientation; line and column 0, page 1.
  void Begin(PrintCanvas& canvas, int fontIndex);
  void End() { canvas_ = nullptr; }

  // Collected text: CR ends the line (a new page when the lines run past the page), FF starts
  // a new page, TAB moves to the next multiple of 8, LF does nothing; other bytes are printed
  // at the current column and line, cut at the right edge of the page.
  void PrintText(std::string_view text);
  void EndLine();
  // Ends the page and starts the next; false when the printer refused.
  bool NewPage();

  bool LinesOnPage() const { return line_ > 0 || column_ > 0; }
  int ColumnsPerPage() const { return columns_; }
  int LinesPerPage() const { return lines_; }
  int Column() const { return column_; }
  int Line() const { return line_; }
  int PageNumber() const { return page_; }
  // New pages the printer refused since Begin.
  int PageFailures() const { return pageFailures_; }

 private:
  void PrintRun(std::string_view run);

  PrintCanvas* canvas_ = nullptr;
  std::string face_;
  int fontHeight_ = 0;
  int charWidth_ = 1;
  int lineHeight_ = 1;
  int leftMargin_ = 0;
  int topMargin_ = 0;
  int columns_ = kDefaultColumns;
  int lines_ = kDefaultLines;
  int column_ = 0;
  int line_ = 0;
  int page_ = 1;
  int pageFailures_ = 0;
};

}  // namespace zel
