#include "print/printing.h"

#include <algorithm>
#include <optional>

#include "platform/clock.h"
#include "platform/window_system.h"
#include "print/national_tables.h"
#include "terminal/host_writes.h"
#include "terminal/mouse_selection.h"
#include "terminal/screen_buffer.h"
#include "terminal/text_helpers.h"

namespace zel {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
// What some hosts send before every print line: a printer reset and portrait. Alone, while no
// job is open, it opens none.
constexpr std::string_view kResetSequence = "\x1b" "E" "\x1b" "&l0L";
// A printer escape sequence is kept up to this length; the rest of an overlong one is dropped.
constexpr std::size_t kMaxEscape = 255;

bool IsUpperLetter(std::uint8_t b) { return b >= 'A' && b <= 'Z'; }

std::string LossText(int lines, int screens, const std::string& reason) {
  std::string lost;
  if (lines > 0) lost = std::to_string(lines) + (lines == 1 ? " print line" : " print lines");
  if (screens > 0) {
    if (!lost.empty()) lost += " and ";
    lost += lines == 0 && screens == 1 ? std::string("The screen")
                                       : std::to_string(screens) + " screen prints";
  }
  const bool one = lines + screens == 1;
  return lost + (one ? " was" : " were") + " not printed: " + reason;
}

}  // namespace

void PrinterDevicePath::ReadEnvironment(const std::function<const char*(const char*)>& lookup) {
  const char* value = lookup("ZEL_PRINTER_DEVICE");
  environment = value != nullptr ? value : "";
}

std::string PrinterDevicePath::Path() const {
  // The command line goes before the environment, and the default serves only when both are empty.
  if (!commandLine.empty()) return commandLine;
  if (!environment.empty()) return environment;
  return kDefault;
}

Printing::Printing(const Clock& clock, WindowSystem& windows, const ScreenBuffer& screen,
                   const MouseSelection& selection, const NationalTables& tables,
                   PrinterServices& printer)
    : clock_(clock),
      windows_(windows),
      screen_(screen),
      selection_(selection),
      tables_(tables),
      printer_(printer) {}

// ---------------------------------------------------------------- settings

void Printing::SetHostWrites(HostWrites* writes) {
  hostWrites_ = writes;
  sink_.SetHostWrites(writes);
}

bool Printing::HostLimitReached() const {
  return Target() == PrintTarget::File && hostWrites_ != nullptr && hostWrites_->Stopped();
}

PrintTarget Printing::Target() const {
  // The file wins when both switches are on.
  if (printToFile) return PrintTarget::File;
  if (printToLst) return PrintTarget::Device;
  return PrintTarget::SystemPrinter;
}

void Printing::SetPrinterFont(int index) {
  // Index 0 is not accepted here and becomes font 1. An open document keeps its font, as Begin
  // reads font_ only when a document starts.
  font_ = index >= 1 && index <= kLastPrinterFont ? index : 1;
}

void Printing::SetPrinterOrientation(int orientation) {
  // The open document was laid out for the old orientation, so it ends before the new one is set.
  EndSystemPrinterJob();
  orientation_ = orientation == kLandscape ? kLandscape : kPortrait;
}

std::string Printing::PrinterName() const {
  return printerName_.empty() ? printer_.DefaultPrinter() : printerName_;
}

PrintJobSetup Printing::Setup() const {
  PrintJobSetup setup;
  // Passes the name as it is, so an empty one reaches StartJob empty; only PrinterName puts the
  // default printer's name in its place.
  setup.printer = printerName_;
  setup.orientation = orientation_;
  setup.copies = copies_ >= 2 ? copies_ : 1;
  return setup;
}

// ---------------------------------------------------------------- menu commands

void Printing::SwitchPrintToFile() {
  printToFile = !printToFile;
  failureTold_ = false;
  EndPrintJob();
  failures_ = 0;
}

void Printing::SwitchPrintToLst() {
  printToLst = !printToLst;
  failureTold_ = false;
  EndPrintJob();
  failures_ = 0;
}

void Printing::ChoosePrinter() {
  PrintJobSetup setup = Setup();
  if (!printer_.ChoosePrinter(setup)) return;
  EndSystemPrinterJob();
  printerName_ = setup.printer;
  copies_ = std::max(1, setup.copies);
  orientation_ = setup.orientation == kLandscape ? kLandscape : kPortrait;
  failures_ = 0;
  failureTold_ = false;
}

// ---------------------------------------------------------------- host print lines

void Printing::StartHostPrint() {
  hostPrintActive_ = true;
  hostDeadline_ = clock_.NowMs() + kHostPrintCloseMs;
  windows_.SetMouseCursor(MouseCursor::Wait);
}

void Printing::StopHostPrint() {
  hostPrintActive_ = false;
  windows_.SetMouseCursor(MouseCursor::Arrow);
}

void Printing::PrintRecord(std::string_view record) { PrintLine(std::string(record) + "\r\n"); }

void Printing::PrintLine(std::string_view bytes) {
  // An escape sequence cut in two here goes on in the next piece, because inEscape_ and escape_
  // are members.
  while (bytes.size() > kMaxLine) {
    PrintOneLine(bytes.substr(0, kMaxLine));
    bytes.remove_prefix(kMaxLine);
  }
  if (!bytes.empty()) PrintOneLine(bytes);
}

void Printing::PrintOneLine(std::string_view line) {
  if (!printerAlwaysOn && !jobOpen_ && line == kResetSequence) return;
  if (HostLimitReached()) {
    if (jobOpen_) DropJob();
    return;
  }
  if (!jobOpen_) {
    if (failures_ >= kFailureLimit) {
      LoseLines(1, lossReason_);
      return;
    }
    std::string error;
    if (!OpenJob(&error)) {
      if (HostLimitReached()) return;
      CountFailure(error);
      LoseLines(1, error);
      return;
    }
  }
  std::string error;
  const bool printed = jobTarget_ == PrintTarget::SystemPrinter ? PrintToPrinter(line, &error)
                                                                 : PrintToFile(line, &error);
  if (!printed) {
    DropJob();
    if (HostLimitReached()) return;
    CountFailure(error);
    LoseLines(1, error);
    return;
  }
  ++linesInJob_;
  const std::int64_t now = clock_.NowMs();
  idleDeadline_ = now + kIdleCloseMs;
  // The host's print mode keeps the job while the host keeps printing.
  if (hostPrintActive_) hostDeadline_ = std::max(hostDeadline_, now + kHostPrintCloseMs);
}

bool Printing::OpenJob(std::string* error) {
  inEscape_ = false;
  escape_.clear();
  linesInJob_ = 0;
  const PrintTarget target = Target();
  bool opened = false;
  switch (target) {
    case PrintTarget::File: opened = OpenPrintFile(error); break;
    case PrintTarget::Device: opened = sink_.OpenDevice(devicePath.Path(), error); break;
    case PrintTarget::SystemPrinter: opened = OpenSystemPrinter(error); break;
  }
  if (!opened) return false;
  jobOpen_ = true;
  jobTarget_ = target;
  PrintingWorks();
  return true;
}

bool Printing::OpenPrintFile(std::string* error) {
  const std::optional<std::string> prefix =
      hostWrites_ != nullptr ? hostWrites_->FolderPrefix() : std::string();
  if (!prefix) {
    *error = printFile + ": there is no folder for the host's files here";
    return false;
  }
  if (hostWrites_ != nullptr) hostWrites_->MakeFolder();
  return sink_.OpenFile(*prefix + printFile, error);
}

bool Printing::OpenSystemPrinter(std::string* error) {
  const PrintJobSetup setup = Setup();
  job_ = printer_.StartJob(setup, error);
  if (!job_) {
    windows_.Beep();
    return false;
  }
  jobOrientation_ = setup.orientation;
  // page_ keeps a pointer to the job, so page_.End() has to come before job_ is reset wherever a
  // job ends.
  page_.Begin(*job_, font_);
  // Begin sets the page's failure count back to 0, and this count has to follow it.
  pageFailuresBeeped_ = 0;
  return true;
}

// Escape sequences (ESC up to the first upper-case letter) reach the file or device as they
// are; every other byte goes through the printer table.
bool Printing::PrintToFile(std::string_view line, std::string* error) {
  std::string bytes;
  bytes.reserve(line.size());
  for (const char c : line) {
    const auto b = static_cast<std::uint8_t>(c);
    if (inEscape_) {
      bytes += c;
      // The closing letter still belongs to the sequence: in ESC & l 0 O the 'O' goes out
      // untranslated and the next byte is translated again.
      if (IsUpperLetter(b)) inEscape_ = false;
    } else if (b == kEsc) {
      inEscape_ = true;
      bytes += c;
    } else {
      bytes += static_cast<char>(tables_.TranslatePrinted(b));
    }
  }
  return sink_.Write(bytes, error);
}

// The system printer is given text, not escape sequences: those are collected apart and only
// the orientation escapes act.
bool Printing::PrintToPrinter(std::string_view line, std::string* error) {
  std::string collected;
  for (const char c : line) {
    const auto b = static_cast<std::uint8_t>(c);
    if (inEscape_) {
      // Only the stored text is limited; an overlong sequence still ends at its first upper-case
      // letter.
      if (escape_.size() < kMaxEscape) escape_ += c;
      if (!IsUpperLetter(b)) continue;
      inEscape_ = false;
      const std::string sequence = std::move(escape_);
      // A moved-from string has no specified content, so it is emptied before it collects again.
      escape_.clear();
      if (!ApplyPrinterEscape(sequence, error)) return false;
      continue;
    }
    if (b == kEsc) {
      // Text before the escape is printed first, because the escape may end the document that text
      // belongs to.
      page_.PrintText(collected);
      collected.clear();
      inEscape_ = true;
      escape_.clear();
      continue;
    }
    // Layout bytes such as CR and FF also pass through the table, so PrintText acts on the
    // translated byte.
    collected += static_cast<char>(tables_.TranslatePrinted(b));
  }
  page_.PrintText(collected);
  BeepOnNewPageFailures();
  return true;
}

// A changed orientation takes a document of its own: the one open ends, and the rest of the
// line goes on in a new one.
bool Printing::ApplyPrinterEscape(std::string_view sequence, std::string* error) {
  int wanted = 0;
  // The sequence arrives without its ESC. In "&l0o&l1O" the first four characters ask for portrait
  // and the next four for landscape; the last one found wins.
  for (std::size_t i = 0; i + 4 <= sequence.size();) {
    const std::string four = UpperCase(std::string(sequence.substr(i, 4)));
    if (four == "&L0O" || four == "&L1O") {
      wanted = four == "&L1O" ? kLandscape : kPortrait;
      i += 4;
    } else {
      ++i;
    }
  }
  // 0 stands for no orientation found, so neither orientation constant may be 0.
  if (wanted == 0) return true;
  // Kept even when the document need not change, so later jobs start in this orientation as well.
  orientation_ = wanted;
  if (wanted == jobOrientation_ || !job_) return true;
  // Must come before the new document starts, which sets both failure counts back to 0.
  BeepOnNewPageFailures();
  page_.End();
  std::string endError;
  const bool ended = job_->End(&endError);
  job_.reset();
  if (!ended) {
    CountFailure(endError);
    // Covers the lines printed before this one; the current line is not in linesInJob_ yet, and
    // the rest of it goes to the new document.
    LoseLines(linesInJob_, endError);
  }
  linesInJob_ = 0;
  // If the new document cannot start, PrintOneLine drops the job and counts the current line as
  // lost.
  return OpenSystemPrinter(error);
}

void Printing::BeepOnNewPageFailures() {
  // One beep for each refused page, also when this is called several times for the same document.
  for (; pageFailuresBeeped_ < page_.PageFailures(); ++pageFailuresBeeped_) windows_.Beep();
}

void Printing::DropJob() {
  // Works for every target: closing a sink that is not open does nothing, and job_ is tested
  // before use.
  page_.End();
  if (job_) job_->End(nullptr);  // what it holds is printed; the failed line is counted lost
  job_.reset();
  sink_.Close(nullptr);
  jobOpen_ = false;
  linesInJob_ = 0;
}

void Printing::CountFailure(const std::string& reason) {
  ++failures_;
  lossReason_ = reason;
}

void Printing::LoseLines(int count, const std::string& reason) {
  if (count <= 0) return;
  linesLost_ += count;
  lossReason_ = reason;
  // Lost lines set the idle deadline just as printed ones do, even though no job may be open.
  idleDeadline_ = clock_.NowMs() + kIdleCloseMs;
}

void Printing::LoseScreen(const std::string& reason) {
  ++screensLost_;
  lossReason_ = reason;
  idleDeadline_ = clock_.NowMs() + kIdleCloseMs;
}

void Printing::PrintingWorks() {
  failures_ = 0;
  failureTold_ = false;
}

void Printing::EndPrintJob() {
  // The host's print mode ends with the job, also one that printed nothing (a download of no
  // records).
  const bool hostPrinting = hostPrintActive_;
  hostPrintActive_ = false;
  hostDeadline_ = 0;
  if (hostPrinting || PrinterOpen()) windows_.SetMouseCursor(MouseCursor::Arrow);
  if (!PrinterOpen()) return;
  if (jobOpen_) {
    std::string error;
    bool closed = true;
    if (jobTarget_ == PrintTarget::SystemPrinter) {
      BeepOnNewPageFailures();
      page_.End();
      closed = !job_ || job_->End(&error);
      job_.reset();
    } else {
      closed = sink_.Close(&error);
    }
    if (!closed) {
      CountFailure(error);
      LoseLines(jobTarget_ == PrintTarget::SystemPrinter ? linesInJob_ : 0, error);
    }
    jobOpen_ = false;
    linesInJob_ = 0;
  }
  idleDeadline_ = 0;
  if (linesLost_ > 0 || screensLost_ > 0) {
    const std::string text = LossText(linesLost_, screensLost_, lossReason_);
    linesLost_ = 0;
    screensLost_ = 0;
    // Told once: a printer that keeps failing is not told of again, however often the host
    // prints, until printing works or the user chooses another target or printer.
    if (!failureTold_) notices_->PrintingFailed(text);
    failureTold_ = true;
  }
}

void Printing::EndSystemPrinterJob() {
  if (jobOpen_ && jobTarget_ == PrintTarget::SystemPrinter) EndPrintJob();
}

// ---------------------------------------------------------------- the screen

std::vector<std::string> Printing::ScreenLines() const {
  const int columns = screen_.TerminalColumns();
  const int lines = screen_.TerminalLines();
  Rect area{1, 1, columns, lines};
  if (const std::optional<Rect> selected = selection_.GetSelectionRect()) area = *selected;
  const int left = std::clamp(area.left, 1, columns);
  const int right = std::clamp(area.right, left, columns);
  const int top = std::clamp(area.top, 1, lines);
  const int bottom = std::clamp(area.bottom, top, lines);
  std::vector<std::string> result;
  for (int line = top; line <= bottom; ++line) {
    std::string text = screen_.ShownLineText(line);
    text.resize(static_cast<std::size_t>(columns), ' ');
    result.push_back(
        text.substr(static_cast<std::size_t>(left - 1), static_cast<std::size_t>(right - left + 1)));
  }
  return result;
}

bool Printing::RenderScreen(PrintCanvas& canvas, const std::vector<std::string>& lines) {
  // A page of its own, so the layout and failure count of page_ are not touched.
  PrinterPage page;
  page.Begin(canvas, font_);
  for (const std::string& line : lines) {
    page.PrintText(line);
    page.EndLine();
  }
  for (int i = 0; i < page.PageFailures(); ++i) windows_.Beep();
  return page.PageFailures() == 0;
}

void Printing::ScreenPrintFailed(const std::string& reason) {
  CountFailure(reason);
  notices_->PrintingFailed("The screen was not printed: " + reason);
}

void Printing::PrintScreen() {
  const std::vector<std::string> lines = ScreenLines();
  EndSystemPrinterJob();  // the screen is a document of its own
  // The host asks for it, as often as it likes: a screen that cannot be printed is told with
  // the lost print lines, once the pause is over, and a printer that failed twice in a row is
  // not tried again, as for print lines.
  if (failures_ >= kFailureLimit) {
    LoseScreen(lossReason_);
    return;
  }
  std::string error;
  std::unique_ptr<PrintJob> job = printer_.StartJob(Setup(), &error);
  if (!job) {
    windows_.Beep();
    CountFailure(error);
    LoseScreen(error);
    return;
  }
  PrintingWorks();
  RenderScreen(*job, lines);
  if (!job->End(&error)) {
    CountFailure(error);
    LoseScreen(error);
  }
}

void Printing::PrintScreenWithPreview() {
  const std::vector<std::string> lines = ScreenLines();
  EndSystemPrinterJob();
  std::string error;
  const PreviewResult result = printer_.Preview(
      Setup(), [this, &lines](PrintCanvas& canvas) { return RenderScreen(canvas, lines); },
      &error);
  if (result == PreviewResult::Printed) {
    PrintingWorks();
  } else if (result == PreviewResult::Failed) {
    windows_.Beep();
    ScreenPrintFailed(error);
  }
}

}  // namespace zel
