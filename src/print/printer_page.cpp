/*
 * Lays text out on a print canvas as a grid of character cells. Begin measures the font and
 * derives margins, columns and lines from it, so it has to run before text can appear. PrintText
 * then splits its input at the layout bytes and draws the runs between them at the current column
 * and line. Without a canvas the position still moves on, but nothing is drawn.
 */
#include "print/printer_page.h"

#include <algorithm>
#include <array>

#include "platform/printer.h"

namespace zel {
namespace {

constexpr std::array<PrinterFontFace, kLastPrinterFont + 1> kPrinterFonts = {{
    {"FixedSys", 9},
    {"FixedSys", 12},
    {"FixedSys", 9},
    {"Courier New", 8},
    {"Courier New", 10},
    {"Courier New", 12},
    {"Courier New", 15},
    {"Courier New", 18},
    {"Courier New", 20},
    {"Terminal", 12},
    {"Terminal", 20},
}};

// The page in tenths of an inch: 7.80 x 11.00 inches upright.
constexpr int kPageWidthTenths = 78;
constexpr int kPageHeightTenths = 110;
constexpr int kScreenDotsPerInch = 96;
constexpr int kTabWidth = 8;

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kFf = '\f';
constexpr char kTab = '\t';

bool IsLayoutByte(char c) { return c == kCr || c == kLf || c == kFf || c == kTab; }

}  // namespace

PrinterFontFace PrinterFontOf(int index) {
  if (index < 0 || index > kLastPrinterFont) index = 1;
  return kPrinterFonts[static_cast<std::size_t>(index)];
}

void PrinterPage::Begin(PrintCanvas& canvas, int fontIndex) {
  canvas_ = &canvas;
  const PrinterFontFace font = PrinterFontOf(fontIndex);
  face_ = font.face;
  // The font's height follows the printer's resolution as the screen's 96 dots per inch
  // would scale it, a little larger.
  fontHeight_ = std::max(1, font.points * (canvas.DotsPerInchY() / kScreenDotsPerInch) * 12 / 10);
  // The whole-number scale at 600 dots per inch is 600 / 96 = 6, so a 12 point font asks for 12 *
  // 6 * 12 / 10 = 86 dots.
  const PrintFontMetrics metrics = canvas.SelectFont(face_, fontHeight_);
  // At least 1, since the widths and heights are divisors below.
  charWidth_ = std::max(1, metrics.averageCharWidth);
  lineHeight_ = std::max(1, metrics.height) + 2;
  leftMargin_ = kLeftMarginChars * charWidth_;
  topMargin_ = kTopMarginLines * lineHeight_;
  const bool landscape = canvas.Orientation() == kLandscape;
  const int widthTenths = landscape ? kPageHeightTenths : kPageWidthTenths;
  const int heightTenths = landscape ? kPageWidthTenths : kPageHeightTenths;
  // At 600 dots per inch upright with cells 50 dots wide: 600 * 78 / 10 = 4680, less the margin of
  // 300 is 4380, which holds 87 cells; one is kept free, leaving 86.
  columns_ = (canvas.DotsPerInchX() * widthTenths / 10 - leftMargin_) / charWidth_ - 1;
  lines_ = (canvas.DotsPerInchY() * heightTenths / 10 - topMargin_) / lineHeight_ - 2;
  column_ = 0;
  line_ = 0;
  page_ = 1;
  pageFailures_ = 0;
}

void PrinterPage::PrintText(std::string_view text) {
  std::size_t runStart = 0;
  // Runs one step past the last byte, so that the text after the last layout byte is printed too.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !IsLayoutByte(text[i])) continue;
    PrintRun(text.substr(runStart, i - runStart));
    runStart = i + 1;
    if (i == text.size()) break;
    switch (text[i]) {
      case kCr: EndLine(); break;
      case kFf: NewPage(); break;
      // Always moves on: column 3 goes to 8, and column 8 to 16.
      case kTab: column_ = (column_ / kTabWidth + 1) * kTabWidth; break;
      default: break;  // LF: the line ends with CR
    }
  }
}

void PrinterPage::PrintRun(std::string_view run) {
  if (run.empty()) return;
  // With 82 columns and column 80 there is room for 82 - 80 - 1 = 1 character; past the edge the
  // room is 0.
  const int room = std::max(0, columns_ - column_ - 1);
  const std::string_view shown = run.substr(0, static_cast<std::size_t>(room));
  if (!shown.empty() && canvas_ != nullptr) {
    canvas_->DrawText(leftMargin_ + column_ * charWidth_, topMargin_ + line_ * lineHeight_, shown);
  }
  // Counts the cut characters too, so whatever follows on the line stays beyond the edge instead
  // of printing over it.
  column_ += static_cast<int>(run.size());
}

void PrinterPage::EndLine() {
  ++line_;
  column_ = 0;
  // Lines count from 0 and line_ may equal lines_, so the page turns only after that line has
  // ended.
  if (line_ > lines_) NewPage();
}

bool PrinterPage::NewPage() {
  line_ = 0;
  column_ = 0;
  // Counts a refused page too; pageFailures_ tells the refusals apart.
  ++page_;
  if (canvas_ == nullptr) return false;
  const bool started = canvas_->NewPage();
  if (!started) ++pageFailures_;
  canvas_->SelectFont(face_, fontHeight_);
  return started;
}

}  // namespace zel
