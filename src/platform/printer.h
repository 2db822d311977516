#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zel {

// Orientation of printed pages.
inline constexpr int kPortrait = 1;
inline constexpr int kLandscape = 2;

struct PrintFontMetrics {
  int averageCharWidth = 0;  // dots
  int height = 0;            // ascent + descent, dots
};

// The pages of one document on the system printer, in printer dots from the paper's
// top-left corner.
class PrintCanvas {
 public:
  virtual ~PrintCanvas() = default;
  virtual int DotsPerInchX() const = 0;
  virtual int DotsPerInchY() const = 0;
  virtual int Orientation() const = 0;  // kPortrait or kLandscape
  // Selects a fixed-pitch font of the face (the nearest installed one) whose character cell
  // is `height` dots high, and answers its metrics.
  virtual PrintFontMetrics SelectFont(const std::string& face, int height) = 0;
  // Windows-1252 text with its character cells' top-left corner at (x, y).
  virtual void DrawText(int x, int y, std::string_view text) = 0;
  // Ends the page and starts the next; false when the printer refused.
  virtual bool NewPage() = 0;
};

// The system printer, its choice and its settings for one document.
struct PrintJobSetup {
  std::string printer;                // the queue's name; empty: the system's default printer
  std::string document = "ZEL-Windows";
  int orientation = kPortrait;
  int copies = 1;
};

// A started document, sent to the printer by End. A printer cannot take back a document once
// started: one dropped without End is ended all the same, and nobody hears how that went.
class PrintJob : public PrintCanvas {
 public:
  // False (with the reason) when the document could not be finished and sent.
  virtual bool End(std::string* error) = 0;
};

enum class PreviewResult { Printed, Cancelled, Failed };

// The system printer (Qt print support over CUPS): documents, the system print dialog and the
// print preview.
class PrinterServices {
 public:
  virtual ~PrinterServices() = default;
  // Starts a document with its first page; nullptr (with the reason) when the printer cannot
  // be opened.
  virtual std::unique_ptr<PrintJob> StartJob(const PrintJobSetup& setup, std::string* error) = 0;
  // The queue a setup without a printer prints to; empty when there is none.
  virtual std::string DefaultPrinter() const = 0;
  // The system print dialog over setup (printer, copies, orientation); false when cancelled
  // or when nobody is there to answer it, setup then unchanged.
  virtual bool ChoosePrinter(PrintJobSetup& setup) = 0;
  // The print preview of a document that render draws (render may run more than once: for
  // the preview's pages and, when the user prints from the preview, for the printer). render
  // answers false when a page could not be started. Cancelled also when nobody is there to
  // answer it.
  virtual PreviewResult Preview(const PrintJobSetup& setup,
                                const std::function<bool(PrintCanvas&)>& render,
                                std::string* error) = 0;
};

}  // namespace zel
