#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/printer.h"

class QWidget;

namespace zel {

class QtDialogs;

// The system printer through Qt's print support: QPrinter documents on the CUPS queues,
// QPrintDialog as the printer choice and QPrintPreviewDialog as the preview. In a run nobody
// answers (headless, or being ended) the dialogs print their caption to stderr and answer
// Cancel; documents still print.
class QtPrinter final : public PrinterServices {
 public:
  // dialogs, when given, tells whether anybody is there and gives the dialogs' parent.
  explicit QtPrinter(bool headless, const QtDialogs* dialogs = nullptr);
  ~QtPrinter() override;
  QtPrinter(const QtPrinter&) = delete;
  QtPrinter& operator=(const QtPrinter&) = delete;

  std::unique_ptr<PrintJob> StartJob(const PrintJobSetup& setup, std::string* error) override;
  std::string DefaultPrinter() const override;
  bool ChoosePrinter(PrintJobSetup& setup) override;
  PreviewResult Preview(const PrintJobSetup& setup,
                        const std::function<bool(PrintCanvas&)>& render,
                        std::string* error) override;

  // Every document goes to this PDF file instead of a queue; empty: the queues. (Tests, and a
  // user who wants the pages as a file.)
  void SetOutputFile(const std::string& path) { outputFile_ = path; }

  // Scripted answers for the next dialogs, one each, called with the dialog once it is the
  // active modal window (the preview's print dialog is a dialog of its own). Tests only.
  using DialogScript = std::function<void(QWidget&)>;
  void ScriptDialogs(std::deque<DialogScript> scripts) { scripts_ = std::move(scripts); }

 private:
  bool Unattended() const;
  QWidget* Parent() const;
  // Runs a dialog modally, playing the scripted answers into it and its inner dialogs.
  int Run(QWidget& dialog);

  const bool headless_;
  const QtDialogs* const dialogs_;
  std::string outputFile_;
  std::deque<DialogScript> scripts_;
};

}  // namespace zel
