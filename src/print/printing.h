#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "emulation/receive_links.h"
#include "platform/printer.h"
#include "print/print_file.h"
#include "print/printer_page.h"

namespace zel {

class Clock;
class HostWrites;
class MouseSelection;
class NationalTables;
class ScreenBuffer;
class WindowSystem;

// The printer device (the host world's "lpt1:"). The first source that names one wins: the
// command line (--printer-device PATH), the environment (ZEL_PRINTER_DEVICE), else the first
// parallel printer device.
struct PrinterDevicePath {
  static constexpr const char* kDefault = "/dev/lp0";
  std::string commandLine;
  std::string environment;

  // Fills `environment` through lookup (which answers nullptr for an unset variable).
  void ReadEnvironment(const std::function<const char*(const char*)>& lookup);
  std::string Path() const;
};

// Where host print lines go.
enum class PrintTarget { SystemPrinter, File, Device };

// What printing tells the user, through the parts above it.
class PrintNotices {
 public:
  virtual ~PrintNotices() = default;
  // Print lines or screen prints that did not reach the printer, in one sentence: told when a
  // run of losses ends, and not again while the printer keeps failing.
  virtual void PrintingFailed(const std::string&) {}
};

// What a file download to the printer calls: the download's records, each one print line.
class DownloadPrinter {
 public:
  virtual ~DownloadPrinter() = default;
  virtual void StartHostPrint() = 0;
  virtual void PrintRecord(std::string_view record) = 0;
  virtual void EndPrintJob() = 0;
};

// Host print lines (the emulations' print-line buffer, a download to the printer) to the
// system printer, the file "Print.fil" or the printer device: the job opened with the first
// line and closed after a pause, printer escape sequences passed on, every other byte through
// the printer table; and prints of the screen, with or without a preview first. Lines that
// cannot be printed are counted and the user is told how many.
class Printing final : public PrintLink, public DownloadPrinter {
 public:
  static constexpr std::size_t kMaxLine = 255;  // PrintLineBuffer
  static constexpr int kIdleCloseMs = 2000;
  static constexpr int kHostPrintCloseMs = 10000;
  static constexpr int kFailureLimit = 2;  // failures in a row after which no job is opened
  static constexpr const char* kPrintFileName = "Print.fil";

  Printing(const Clock& clock, WindowSystem& windows, const ScreenBuffer& screen,
           const MouseSelection& selection, const NationalTables& tables,
           PrinterServices& printer);
  Printing(const Printing&) = delete;
  Printing& operator=(const Printing&) = delete;

  void SetNotices(PrintNotices* notices) { notices_ = notices != nullptr ? notices : &noNotices_; }
  // The host's place and limits for the print file, which holds what the host prints (null:
  // the working folder, no limits).
  void SetHostWrites(HostWrites* writes);

  // --- settings
  bool printToFile = false;      // PrintToFile, "PTRTOFILE"; decides when both are on
  bool printToLst = false;       // PrintToLst, "PTRTOLST"
  bool printerAlwaysOn = false;  // PrinterAlwaysOn, "PTRALWAYSON"
  PrinterDevicePath devicePath;
  // The file target, relative to the host's folder (the working folder, or the host's own
  // folder when Zel runs in the home folder).
  std::string printFile = kPrintFileName;

  PrintTarget Target() const;
  int PrinterFont() const { return font_; }
  // Fonts 1..10; any other index gives font 1.
  void SetPrinterFont(int index);
  int PrinterOrientation() const { return orientation_; }
  // 2 landscape, anything else portrait; the document open now is ended first.
  void SetPrinterOrientation(int orientation);
  int PrinterCopies() const { return copies_; }
  void SetPrinterCopies(int copies) { copies_ = copies; }
  // The chosen queue, or the system's default one (empty when there is none).
  std::string PrinterName() const;

  // --- menu commands
  // The targets' switches: the job open now is ended, so that the next line opens the target
  // chosen, and failures so far are forgotten (the user may have mended the cause).
  void SwitchPrintToFile();
  void SwitchPrintToLst();
  void SwitchPrinterAlwaysOn() { printerAlwaysOn = !printerAlwaysOn; }
  // The system print dialog: printer, copies and orientation.
  void ChoosePrinter();
  // The print preview of the screen (the selection, else the terminal area); printed from
  // there when the user asks.
  void PrintScreenWithPreview();
  // The end of a session: the open job is closed.
  void ClosePrinter() { EndPrintJob(); }

  // --- PrintLink (the emulations) and DownloadPrinter (downloads to the printer)
  void StartHostPrint() override;
  void StopHostPrint() override;
  // Prints one print line; a longer one is printed in pieces of kMaxLine.
  void PrintLine(std::string_view bytes) override;
  // The screen straight to the printer (the host asked for it). A failure counts as a loss,
  // told with the lost print lines.
  void PrintScreen() override;
  void EndPrintJob() override;
  // A job is under way: its target is open, or lines were lost and the user is yet to hear.
  bool PrinterOpen() const override { return jobOpen_ || linesLost_ > 0 || screensLost_ > 0; }
  bool HostPrintActive() const override { return hostPrintActive_; }
  std::int64_t HostPrintDeadline() const override { return hostDeadline_; }
  std::int64_t PrintIdleDeadline() const override { return idleDeadline_; }
  // One record: one print line with its line end.
  void PrintRecord(std::string_view record) override;

  int PrintFailures() const { return failures_; }
  int LinesLost() const { return linesLost_; }
  bool JobOpen() const { return jobOpen_; }
  const PrinterPage& Page() const { return page_; }

 private:
  void PrintOneLine(std::string_view line);
  // The print file is the target and the host's writing has stopped at its limits (the user
  // was told once): its lines are dropped.
  bool HostLimitReached() const;
  bool OpenJob(std::string* error);
  bool OpenPrintFile(std::string* error);
  bool OpenSystemPrinter(std::string* error);
  bool PrintToFile(std::string_view line, std::string* error);
  bool PrintToPrinter(std::string_view line, std::string* error);
  // The orientation escapes (&l0O, &l1O) in a collected printer escape sequence.
  bool ApplyPrinterEscape(std::string_view sequence, std::string* error);
  void DropJob();
  void LoseLines(int count, const std::string& reason);
  void LoseScreen(const std::string& reason);
  // A job opened or a screen printed: the failures in a row start again, and a later failure
  // is told.
  void PrintingWorks();
  void CountFailure(const std::string& reason);
  void BeepOnNewPageFailures();
  PrintJobSetup Setup() const;
  // The screen's lines to print: the selection, else the terminal area, control bytes as ":".
  std::vector<std::string> ScreenLines() const;
  bool RenderScreen(PrintCanvas& canvas, const std::vector<std::string>& lines);
  void EndSystemPrinterJob();
  void ScreenPrintFailed(const std::string& reason);

  const Clock& clock_;
  WindowSystem& windows_;
  const ScreenBuffer& screen_;
  const MouseSelection& selection_;
  const NationalTables& tables_;
  PrinterServices& printer_;
  PrintNotices noNotices_;
  PrintNotices* notices_ = &noNotices_;
  HostWrites* hostWrites_ = nullptr;

  int font_ = 1;
  int orientation_ = kPortrait;
  int copies_ = 1;
  std::string printerName_;  // empty: the system's default printer

  bool jobOpen_ = false;
  PrintTarget jobTarget_ = PrintTarget::SystemPrinter;
  std::unique_ptr<PrintJob> job_;
  int jobOrientation_ = kPortrait;
  PrintFileSink sink_;
  PrinterPage page_;
  int linesInJob_ = 0;
  bool inEscape_ = false;
  std::string escape_;  // the escape sequence collected on the system printer

  bool hostPrintActive_ = false;
  std::int64_t hostDeadline_ = 0;
  std::int64_t idleDeadline_ = 0;
  int failures_ = 0;
  int linesLost_ = 0;
  int screensLost_ = 0;
  // The user has heard that printing fails; no more is told until it works again.
  bool failureTold_ = false;
  std::string lossReason_;
  int pageFailuresBeeped_ = 0;
};

}  // namespace zel
