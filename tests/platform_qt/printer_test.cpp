// The system printer through Qt's print support: documents drawn on the canvas, the print
// preview and the printer choice, here printed into a PDF file (the CUPS queues themselves are
// tested by tests/e2e/cups_print.sh).

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <QAction>
#include <QApplication>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QSpinBox>

#include "platform/qt/qt_printer.h"
#include "platform/windows1252.h"
#include "support/temporary_directory.h"

namespace zel {
namespace {

// Prints into a PDF file in a temporary directory and judges the outcome by that file: first its
// leading bytes, then, where pdftotext can be run, the text extracted from it. The fixture
// supplies a printer already pointed at the file. Dialogs are answered by callbacks that must be
// handed to ScriptDialogs before the call that opens them, one for each dialog in the order they
// open. Other tests make their own printer to try a missing queue and an unattended run.
bool HavePdfToText() { return std::system("command -v pdftotext >/dev/null 2>&1") == 0; }

// The text of a PDF file (UTF-8), pages apart by form feeds.
std::string PdfText(const std::string& path) {
  std::string text;
  // The path stands in single quotes for the shell, so it may hold blanks but no single quote. If
  // the tool fails, its messages are dropped and the result is empty.
  if (std::FILE* pipe = ::popen(("pdftotext -layout '" + path + "' - 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    ::pclose(pipe);
  }
  return text;
}

// The result has four characters in every case. A missing or shorter file leaves NULs in it, so
// comparing with "%PDF" fails cleanly without a separate check.
std::string Head(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string head(4, '\0');
  in.read(head.data(), 4);
  return head;
}

class QtPrinterTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.Made());
    printer.SetOutputFile(pdf);
  }
  // The order of the members matters: the path is made from the directory, and on destruction the
  // printer goes first, while its directory still exists.
  test::TemporaryDirectory dir;
  std::string pdf = dir.Path("printed.pdf");
  QtPrinter printer{false};
};

TEST_F(QtPrinterTest, ADocumentDrawnOnTheCanvasReachesThePrinter) {
  PrintJobSetup setup;
  setup.orientation = kLandscape;
  std::string error;
  std::unique_ptr<PrintJob> job = printer.StartJob(setup, &error);
  ASSERT_NE(job, nullptr) << error;
  EXPECT_GE(job->DotsPerInchY(), 300);
  EXPECT_EQ(job->Orientation(), kLandscape);
  const PrintFontMetrics metrics = job->SelectFont("Courier New", 100);
  EXPECT_GT(metrics.averageCharWidth, 20);
  // The height asked for is an upper limit in dots, and 80 is the lowest accepted, so a font
  // scaled far too small is noticed too.
  EXPECT_LE(metrics.height, 100) << "no higher than asked for";
  EXPECT_GE(metrics.height, 80);
  // The text is given in Windows-1252, where F6 and E5 are ö and å; the extracted text is compared
  // in UTF-8.
  job->DrawText(300, 300, "First page: Sm\xF6rg\xE5sbord");
  ASSERT_TRUE(job->NewPage());
  job->SelectFont("Terminal", 100);
  job->DrawText(300, 300, "Second page");
  // The file is read only after End, which completes the document.
  ASSERT_TRUE(job->End(&error)) << error;
  ASSERT_EQ(Head(pdf), "%PDF");
  // Skipping leaves the test at this point, so all checks that need no tool stand above it.
  if (!HavePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  const std::string text = PdfText(pdf);
  const std::size_t first = text.find("First page: Smörgåsbord");
  const std::size_t feed = text.find('\f');
  const std::size_t second = text.find("Second page");
  EXPECT_NE(first, std::string::npos) << text;
  EXPECT_NE(second, std::string::npos) << text;
  // A form feed separates the pages, so one text must lie before the first feed and the other
  // after it; finding both on one page would not pass.
  EXPECT_LT(first, feed);
  EXPECT_LT(feed, second);
}

TEST_F(QtPrinterTest, ADocumentDroppedWithoutEndIsEndedAllTheSame) {
  std::unique_ptr<PrintJob> job = printer.StartJob(PrintJobSetup{}, nullptr);
  ASSERT_NE(job, nullptr);
  job->SelectFont("Courier New", 60);
  job->DrawText(100, 100, "dropped");
  // Destroying the job takes the place of End here, and what was drawn must still become a
  // complete file.
  job.reset();
  ASSERT_EQ(Head(pdf), "%PDF");
  if (HavePdfToText()) {
    EXPECT_NE(PdfText(pdf).find("dropped"), std::string::npos);
  }
}

TEST(QtPrinterQueuesTest, AQueueThatIsNotSetUpSaysSo) {
  QtPrinter printer(false);
  PrintJobSetup setup;
  setup.printer = "No-Such-Zel-Queue";
  std::string error;
  // No job is returned for an unknown queue, and the reason goes into the error text with the
  // queue's name.
  EXPECT_EQ(printer.StartJob(setup, &error), nullptr);
  EXPECT_EQ(error, "the printer No-Such-Zel-Queue is not set up");
}

// The preview draws the document for its pages; only its Print (and the print dialog's OK)
// draws it for the printer.
TEST_F(QtPrinterTest, ThePreviewShowsThePagesAndPrintsWhenAsked) {
  int drawings = 0;
  const auto render = [&drawings](PrintCanvas& canvas) {
    ++drawings;
    // A sixth of an inch, so 50 dots at 300 dots per inch. Sizes are taken from the canvas because
    // the preview and the printer may differ in resolution.
    canvas.SelectFont("Courier New", canvas.DotsPerInchY() / 6);
    canvas.DrawText(canvas.DotsPerInchX(), canvas.DotsPerInchY(), "Previewed screen");
    return true;
  };
  bool sawPreview = false;
  printer.ScriptDialogs({[&sawPreview](QWidget& dialog) {
    sawPreview = qobject_cast<QPrintPreviewDialog*>(&dialog) != nullptr;
    static_cast<QDialog&>(dialog).reject();
  }});
  std::string error;
  EXPECT_EQ(printer.Preview(PrintJobSetup{}, render, &error), PreviewResult::Cancelled);
  EXPECT_TRUE(sawPreview);
  EXPECT_GE(drawings, 1);
  // Cancelling may draw pages for the preview but must leave no output behind.
  EXPECT_FALSE(std::filesystem::exists(pdf));

  // Reset so that the drawings of the cancelled preview do not count towards the two expected
  // below.
  drawings = 0;
  // The first callback triggers Print inside the preview, which opens the print dialog; the second
  // callback accepts that one. The action is found by its English label.
  printer.ScriptDialogs({[](QWidget& dialog) {
                           for (QAction* action : dialog.findChildren<QAction*>()) {
                             if (action->text() == QStringLiteral("Print")) action->trigger();
                           }
                         },
                         [](QWidget& dialog) {
                           EXPECT_NE(qobject_cast<QPrintDialog*>(&dialog), nullptr);
                           static_cast<QDialog&>(dialog).accept();
                         }});
  EXPECT_EQ(printer.Preview(PrintJobSetup{}, render, &error), PreviewResult::Printed) << error;
  EXPECT_GE(drawings, 2) << "the preview's pages, then the printer's";
  ASSERT_EQ(Head(pdf), "%PDF");
  if (HavePdfToText()) {
    EXPECT_NE(PdfText(pdf).find("Previewed screen"), std::string::npos);
  }
}

TEST_F(QtPrinterTest, ThePrinterChoiceTakesWhatTheUserLeftInThePrintDialog) {
  printer.ScriptDialogs({[](QWidget& dialog) {
    // The field is found by its object name. If it were absent, the count would stay at 1 and the
    // check for 3 would fail.
    if (auto* copies = dialog.findChild<QSpinBox*>(QStringLiteral("copies"))) copies->setValue(3);
    static_cast<QDialog&>(dialog).accept();
  }});
  PrintJobSetup setup;
  ASSERT_TRUE(printer.ChoosePrinter(setup));
  EXPECT_EQ(setup.copies, 3);

  printer.ScriptDialogs({[](QWidget& dialog) { static_cast<QDialog&>(dialog).reject(); }});
  PrintJobSetup unchanged;
  EXPECT_FALSE(printer.ChoosePrinter(unchanged));
  EXPECT_EQ(unchanged.copies, 1);
}

// Nobody is there: the dialogs are not shown, but documents still print.
TEST(QtPrinterUnattendedTest, DialogsAnswerCancelAndDocumentsStillPrint) {
  test::TemporaryDirectory dir;
  QtPrinter printer(true);
  printer.SetOutputFile(dir.Path("unattended.pdf"));
  PrintJobSetup setup;
  EXPECT_FALSE(printer.ChoosePrinter(setup));
  bool drawn = false;
  // The assignment both records that drawing took place and returns true as the callback's
  // success, so a call would be noticed.
  EXPECT_EQ(printer.Preview(setup, [&drawn](PrintCanvas&) { return drawn = true; }, nullptr),
            PreviewResult::Cancelled);
  EXPECT_FALSE(drawn);
  std::unique_ptr<PrintJob> job = printer.StartJob(setup, nullptr);
  ASSERT_NE(job, nullptr);
  job->SelectFont("Courier New", 60);
  job->DrawText(100, 100, "unattended");
  EXPECT_TRUE(job->End(nullptr));
  EXPECT_EQ(Head(dir.Path("unattended.pdf")), "%PDF");
}

}  // namespace
}  // namespace zel
