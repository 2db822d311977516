/*
 * Draws documents with a QPainter on a QPrinter, bound for a print queue or, once an output file
 * is set, for a PDF. StartJob returns a job that owns its printer and painter; the caller draws on
 * it and learns from End whether the printer took it. Preview keeps both to itself and calls the
 * render callback for each drawing its dialog requests. The two paths share one canvas, on which
 * SelectFont must come before DrawText. Text and printer names are Windows-1252 outside and
 * Unicode inside.
 */
#include "platform/qt/qt_printer.h"

#include <cstdio>

#include <QAbstractPrintDialog>
#include <QApplication>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>

#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_drawing_surface.h"
#include "platform/windows1252.h"

namespace zel {
namespace {

// How often a scripted run looks for a newly opened modal dialog.
constexpr int kScriptPollMs = 20;

QString ToQt(std::string_view cp1252) {
  return QString::fromStdString(Windows1252ToUtf8(std::string(cp1252)));
}

std::string FromQt(const QString& text) { return Utf8ToWindows1252(text.toStdString()); }

// A null error means the caller does not want the reason; the return value still tells of the
// failure.
void SetError(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
}

// Any value other than kLandscape gives portrait.
QPageLayout::Orientation QtOrientation(int orientation) {
  return orientation == kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// A page of a QPrinter document drawn with a QPainter, in the printer's dots from the paper's
// corner.
class QtPrintCanvas : public PrintCanvas {
 public:
  // Keeps references only, so both must outlive the canvas. The painter may still be idle here,
  // but must have begun before a font is selected or text drawn.
  QtPrintCanvas(QPrinter& printer, QPainter& painter) : printer_(printer), painter_(painter) {}

  int DotsPerInchX() const override { return printer_.resolution(); }
  int DotsPerInchY() const override { return printer_.resolution(); }
  int Orientation() const override {
    return printer_.pageLayout().orientation() == QPageLayout::Landscape ? kLandscape : kPortrait;
  }

  // Returns the width of "0" and the height actually reached, which can be less than the height
  // asked for.
  PrintFontMetrics SelectFont(const std::string& face, int height) override {
    QFont font = InstalledFontFor(face);
    // If the face itself cannot be matched, these hints steer Qt towards a fixed-pitch substitute.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setWeight(QFont::Medium);
    // The largest size whose character cell is no higher than asked for.
    int size = std::max(1, height);
    font.setPixelSize(size);
    // Scales by the ratio of wanted to measured height and takes off one more for rounding. With
    // height 100 and a cell of 117 at size 100, the next size is 100 * 100 / 117 - 1 = 84. The
    // size stays at 1 or more because Qt refuses a pixel size of zero, and eight tries bound the
    // loop.
    for (int tries = 0; tries < 8 && QFontMetrics(font, &printer_).height() > height; ++tries) {
      size = std::max(1, size * height / std::max(1, QFontMetrics(font, &printer_).height()) - 1);
      font.setPixelSize(size);
    }
    painter_.setFont(font);
    const QFontMetrics metrics(font, &printer_);
    ascent_ = metrics.ascent();
    return PrintFontMetrics{metrics.horizontalAdvance(QLatin1Char('0')), metrics.height()};
  }

  // Takes y as the top of the character cell, while QPainter wants the baseline: y = 200 with an
  // ascent of 80 draws at 280.
  void DrawText(int x, int y, std::string_view text) override {
    painter_.drawText(QPoint(x, y + ascent_), ToQt(text));
  }

  bool NewPage() override { return printer_.newPage(); }

 private:
  QPrinter& printer_;
  QPainter& painter_;
  // Belongs to the font last selected; until then it is 0 and text would stand above its y.
  int ascent_ = 0;
};

// A document being drawn: the printer and the painter that began on it.
class QtPrintJob final : public PrintJob {
 public:
  explicit QtPrintJob(std::unique_ptr<QPrinter> printer)
      : printer_(std::move(printer)), canvas_(*printer_, painter_) {}
  // A document dropped without End is ended all the same: Qt's printers cannot take one back.
  ~QtPrintJob() override {
    // Inactive after End or a failed Begin, so a document is not ended twice.
    if (painter_.isActive()) painter_.end();
  }

  // Must succeed before anything is drawn; kept out of the constructor so that StartJob can report
  // a failure.
  bool Begin() { return painter_.begin(printer_.get()); }

  int DotsPerInchX() const override { return canvas_.DotsPerInchX(); }
  int DotsPerInchY() const override { return canvas_.DotsPerInchY(); }
  int Orientation() const override { return canvas_.Orientation(); }
  PrintFontMetrics SelectFont(const std::string& face, int height) override {
    return canvas_.SelectFont(face, height);
  }
  void DrawText(int x, int y, std::string_view text) override { canvas_.DrawText(x, y, text); }
  bool NewPage() override { return canvas_.NewPage(); }

  // Ends the painter before reading the printer's state, since finishing the document can itself
  // bring an error.
  bool End(std::string* error) override {
    const bool ended = painter_.end();
    if (!ended || printer_->printerState() == QPrinter::Error) {
      SetError(error, "the printer " + FromQt(printer_->printerName()) +
                          " did not take the document");
      return false;
    }
    return true;
  }

 private:
  // The order of these three matters: the canvas refers to the two above it, and destruction in
  // reverse removes the painter before the printer it paints on.
  std::unique_ptr<QPrinter> printer_;
  QPainter painter_;
  QtPrintCanvas canvas_;
};

}  // namespace

QtPrinter::QtPrinter(bool headless, const QtDialogs* dialogs)
    : headless_(headless), dialogs_(dialogs) {}

QtPrinter::~QtPrinter() = default;

// The cast also catches a program with no application object or one without widgets, where no
// dialog could be built.
bool QtPrinter::Unattended() const {
  return headless_ || (dialogs_ != nullptr && dialogs_->Unattended()) ||
         qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr;
}

QWidget* QtPrinter::Parent() const { return dialogs_ != nullptr ? dialogs_->Parent() : nullptr; }

// Falls back from the output file to the system's default queue, then to the first queue listed.
// An empty result means there is none, which StartJob turns into an error.
std::string QtPrinter::DefaultPrinter() const {
  if (!outputFile_.empty()) return outputFile_;
  QString name = QPrinterInfo::defaultPrinterName();
  if (name.isEmpty()) {
    const QStringList names = QPrinterInfo::availablePrinterNames();
    if (!names.isEmpty()) name = names.first();
  }
  return FromQt(name);
}

std::unique_ptr<PrintJob> QtPrinter::StartJob(const PrintJobSetup& setup, std::string* error) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (!outputFile_.empty()) {
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(ToQt(outputFile_));
  } else {
    const std::string name = setup.printer.empty() ? DefaultPrinter() : setup.printer;
    // Given an empty name, QPrinter would switch to PDF output instead of failing.
    if (name.empty()) {
      SetError(error, "no printer is set up");
      return nullptr;
    }
    // QPrinter ignores a name it does not know, so without this check the document would go to
    // another printer.
    if (!QPrinterInfo::availablePrinterNames().contains(ToQt(name))) {
      SetError(error, "the printer " + name + " is not set up");
      return nullptr;
    }
    printer->setPrinterName(ToQt(name));
  }
  printer->setDocName(ToQt(setup.document));
  // Puts the origin at the paper's corner instead of the printable area's, as the canvas
  // coordinates expect. Like the other settings, it has to be made before painting begins.
  printer->setFullPage(true);
  printer->setPageOrientation(QtOrientation(setup.orientation));
  if (setup.copies >= 2) printer->setCopyCount(setup.copies);
  // Read now because the printer moves into the job on the next line. It is empty for PDF output,
  // where the message names the file instead.
  const std::string name = FromQt(printer->printerName());
  auto job = std::make_unique<QtPrintJob>(std::move(printer));
  if (!job->Begin()) {
    SetError(error, "the printer " + (name.empty() ? outputFile_ : name) +
                        " could not start the document");
    return nullptr;
  }
  return job;
}

// The setup supplies the dialog's starting values and is written back only when the user accepts.
bool QtPrinter::ChoosePrinter(PrintJobSetup& setup) {
  if (Unattended()) {
    std::fputs("Printer select\n", stderr);
    std::fflush(stderr);
    return false;
  }
  QPrinter printer(QPrinter::HighResolution);
  if (!setup.printer.empty()) printer.setPrinterName(ToQt(setup.printer));
  printer.setCopyCount(std::max(1, setup.copies));
  printer.setPageOrientation(QtOrientation(setup.orientation));
  QPrintDialog dialog(&printer, Parent());
  dialog.setWindowTitle(QStringLiteral("Printer select"));
  // The choice is a printer queue; a file is what "Print.fil" is for.
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  if (Run(dialog) != QDialog::Accepted) return false;
  setup.printer = FromQt(printer.printerName());
  setup.copies = printer.copyCount();
  setup.orientation =
      printer.pageLayout().orientation() == QPageLayout::Landscape ? kLandscape : kPortrait;
  return true;
}

// The render callback must be able to draw the whole document afresh, since the preview can ask
// again, for instance after a change of orientation and once more to print.
PreviewResult QtPrinter::Preview(const PrintJobSetup& setup,
                                 const std::function<bool(PrintCanvas&)>& render,
                                 std::string* error) {
  if (Unattended()) {
    std::fputs("Print Preview\n", stderr);
    std::fflush(stderr);
    return PreviewResult::Cancelled;
  }
  QPrinter printer(QPrinter::HighResolution);
  if (!outputFile_.empty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(ToQt(outputFile_));
  } else if (const std::string name = setup.printer.empty() ? DefaultPrinter() : setup.printer;
             !name.empty()) {
    printer.setPrinterName(ToQt(name));
  }
  printer.setDocName(ToQt(setup.document));
  printer.setFullPage(true);
  printer.setPageOrientation(QtOrientation(setup.orientation));
  if (setup.copies >= 2) printer.setCopyCount(setup.copies);

  // The last drawing is the one for the printer when the user prints from the preview.
  bool lastDrawingFailed = false;
  QPrintPreviewDialog dialog(&printer, Parent());
  // Capturing locals by reference works because the dialog runs and dies within this call.
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                   [&render, &lastDrawingFailed, error](QPrinter* target) {
                     QPainter painter;
                     if (!painter.begin(target)) {
                       lastDrawingFailed = true;
                       SetError(error, "the printer " + FromQt(target->printerName()) +
                                           " could not start the document");
                       return;
                     }
                     QtPrintCanvas canvas(*target, painter);
                     // Overwrites the result of the previous drawing, so an early failure does not
                     // count against a later good print.
                     lastDrawingFailed = !render(canvas);
                     if (lastDrawingFailed) SetError(error, "a page could not be started");
                     painter.end();
                   });
  // Closing the preview without printing is Cancelled even if a drawing failed.
  if (Run(dialog) != QDialog::Accepted) return PreviewResult::Cancelled;
  return lastDrawingFailed || printer.printerState() == QPrinter::Error ? PreviewResult::Failed
                                                                        : PreviewResult::Printed;
}

int QtPrinter::Run(QWidget& dialog) {
  auto* modal = qobject_cast<QDialog*>(&dialog);
  if (modal == nullptr) return QDialog::Rejected;
  // With no scripts waiting, the user answers.
  if (scripts_.empty()) return modal->exec();
  // Each scripted answer goes to the next dialog that becomes the active modal window.
  QTimer player;
  // A QPointer clears itself when the dialog is deleted, so a new dialog at the same address is
  // not mistaken for the one already answered.
  QPointer<QWidget> answered;
  player.setInterval(kScriptPollMs);
  QObject::connect(&player, &QTimer::timeout, &player, [this, &player, &answered] {
    QWidget* active = QApplication::activeModalWidget();
    // A dialog that stays open gets one script only; the next waits until another dialog is on
    // top.
    if (active == nullptr || active == answered || scripts_.empty()) return;
    answered = active;
    DialogScript script = std::move(scripts_.front());
    scripts_.pop_front();
    // With two scripts, the preview takes the first and its print dialog the second; then the
    // polling ends.
    if (scripts_.empty()) player.stop();
    // Played from a timer of its own: an answer that opens the next dialog (the preview's
    // Print) waits in it, and this timer must go on for that one.
    QTimer::singleShot(0, active, [script = std::move(script), target = QPointer<QWidget>(active)] {
      if (target) script(*target);
    });
  });
  // Has to start before exec, which blocks until the dialog closes; the ticks arrive in exec's own
  // event loop.
  player.start();
  return modal->exec();
}

}  // namespace zel
