#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printer.h"

namespace zel::test {

// A system printer that keeps what it is given: each document with its setup, its pages and
// the text drawn on them. Fonts are as wide and as high as the printer's resolution makes
// them (a tenth of an inch wide, a sixth high, whatever is asked), so that layouts are easy to
// reckon with. Failures are set beforehand.
class FakePrinter final : public PrinterServices {
 public:
  struct Text {
    int x = 0, y = 0;
    std::string text;
  };
  struct Page {
    std::vector<Text> texts;
  };
  struct Document {
    PrintJobSetup setup;
    std::vector<Page> pages{Page{}};
    std::vector<std::string> fonts;  // face and height asked for, "face/height"
    bool ended = false;
    bool preview = false;  // drawn for the preview window
  };

  int dpiX = 300;
  int dpiY = 300;
  // charWidth and lineHeight are the metrics every font gets (lineHeight is the font height).
  int charWidth = 30;
  int fontHeight = 50;

  std::string defaultPrinter = "FakeQueue";
  std::string startError;  // not empty: StartJob fails with it
  std::string endError;    // not empty: End fails with it
  bool failNewPage = false;
  // ChoosePrinter answers: the setup the user leaves, or nullopt-like cancel (empty deque).
  std::deque<PrintJobSetup> choices;
  std::vector<PrintJobSetup> choosersRun;
  // Preview answers, in order (none left: Cancelled). Printed draws the document once more for
  // the printer.
  std::deque<PreviewResult> previewAnswers;
  std::string previewError = "the preview failed";

  std::vector<Document> documents;  // in the order they were started
  int startsTried = 0;

  std::unique_ptr<PrintJob> StartJob(const PrintJobSetup& setup, std::string* error) override;
  std::string DefaultPrinter() const override { return defaultPrinter; }
  bool ChoosePrinter(PrintJobSetup& setup) override;
  PreviewResult Preview(const PrintJobSetup& setup,
                        const std::function<bool(PrintCanvas&)>& render,
                        std::string* error) override;

  static Document NewDocument(const PrintJobSetup& setup) {
    Document document;
    document.setup = setup;
    return document;
  }
  // The documents sent to the printer (ended, not for the preview).
  std::vector<const Document*> Printed() const;
  // The text of one page as lines of characters, by the layout's margins (6 characters, 2
  // lines) and the fake metrics; rows up to the last one drawn.
  std::vector<std::string> PageLines(const Document& document, std::size_t page = 0) const;
};

namespace fake_printer_detail {

class FakeJob final : public PrintJob {
 public:
  FakeJob(FakePrinter& printer, std::size_t document) : printer_(printer), document_(document) {}
  ~FakeJob() override {
    if (!endCalled_) Doc().ended = true;  // ended all the same, as a real printer's
  }

  int DotsPerInchX() const override { return printer_.dpiX; }
  int DotsPerInchY() const override { return printer_.dpiY; }
  int Orientation() const override { return Doc().setup.orientation; }
  PrintFontMetrics SelectFont(const std::string& face, int height) override {
    Doc().fonts.push_back(face + "/" + std::to_string(height));
    return PrintFontMetrics{printer_.charWidth, printer_.fontHeight};
  }
  void DrawText(int x, int y, std::string_view text) override {
    Doc().pages.back().texts.push_back(FakePrinter::Text{x, y, std::string(text)});
  }
  bool NewPage() override {
    if (printer_.failNewPage) return false;
    Doc().pages.emplace_back();
    return true;
  }
  bool End(std::string* error) override {
    endCalled_ = true;
    if (!printer_.endError.empty()) {
      if (error != nullptr) *error = printer_.endError;
      return false;
    }
    Doc().ended = true;
    return true;
  }

 private:
  FakePrinter::Document& Doc() const { return printer_.documents[document_]; }

  FakePrinter& printer_;
  std::size_t document_;
  bool endCalled_ = false;
};

}  // namespace fake_printer_detail

inline std::unique_ptr<PrintJob> FakePrinter::StartJob(const PrintJobSetup& setup, std::string* error) {
  ++startsTried;
  if (!startError.empty()) {
    if (error != nullptr) *error = startError;
    return nullptr;
  }
  documents.push_back(NewDocument(setup));
  return std::make_unique<fake_printer_detail::FakeJob>(*this, documents.size() - 1);
}

inline bool FakePrinter::ChoosePrinter(PrintJobSetup& setup) {
  choosersRun.push_back(setup);
  if (choices.empty()) return false;
  setup = choices.front();
  choices.pop_front();
  return true;
}

inline PreviewResult FakePrinter::Preview(const PrintJobSetup& setup,
                                   const std::function<bool(PrintCanvas&)>& render,
                                   std::string* error) {
  documents.push_back(NewDocument(setup));
  documents.back().preview = true;
  {
    fake_printer_detail::FakeJob preview(*this, documents.size() - 1);
    render(preview);
  }
  if (previewAnswers.empty()) return PreviewResult::Cancelled;
  const PreviewResult answer = previewAnswers.front();
  previewAnswers.pop_front();
  if (answer == PreviewResult::Failed) {
    if (error != nullptr) *error = previewError;
    return answer;
  }
  if (answer == PreviewResult::Printed) {
    documents.push_back(NewDocument(setup));
    fake_printer_detail::FakeJob printed(*this, documents.size() - 1);
    render(printed);
    printed.End(nullptr);
  }
  return answer;
}

inline std::vector<const FakePrinter::Document*> FakePrinter::Printed() const {
  std::vector<const Document*> printed;
  for (const Document& document : documents) {
    if (document.ended && !document.preview) printed.push_back(&document);
  }
  return printed;
}

inline std::vector<std::string> FakePrinter::PageLines(const Document& document, std::size_t page) const {
  std::vector<std::string> lines;
  if (page >= document.pages.size()) return lines;
  const int lineHeight = fontHeight + 2;
  const int left = 6 * charWidth;
  const int top = 2 * lineHeight;
  for (const Text& text : document.pages[page].texts) {
    const auto row = static_cast<std::size_t>(std::max(0, (text.y - top) / lineHeight));
    const auto column = static_cast<std::size_t>(std::max(0, (text.x - left) / charWidth));
    if (lines.size() <= row) lines.resize(row + 1);
    std::string& line = lines[row];
    if (line.size() < column + text.text.size()) line.resize(column + text.text.size(), ' ');
    line.replace(column, text.text.size(), text.text);
  }
  return lines;
}

}  // namespace zel::test
