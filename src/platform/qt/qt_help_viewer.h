#pragma once

#include <memory>
#include <string>

#include <QString>

#include "platform/help.h"

class QTextBrowser;
class QWidget;

namespace zel {

// The help pages in a window of their own: a browser over the HTML pages of the help folder
// with Contents, Back and Forward buttons. The window stays open beside the terminal
// window and is reused for every later page. In a headless run nothing is shown: the page's
// path is printed as "Help: <path>".
class QtHelpViewer final : public HelpViewer {
 public:
  // folder: where the pages are; empty: the "help" folder next to the program.
  explicit QtHelpViewer(bool headless, QString folder = {});
  ~QtHelpViewer() override;
  QtHelpViewer(const QtHelpViewer&) = delete;
  QtHelpViewer& operator=(const QtHelpViewer&) = delete;

  bool ShowPage(const std::string& page) override;

  const QString& Folder() const { return folder_; }
  // The help window once it was shown, else nullptr; its browser.
  const QWidget* Window() const { return window_.get(); }
  const QTextBrowser* Browser() const { return browser_; }

  // The "help" folder next to the running program.
  static QString FolderNextToProgram();

 private:
  void CreateWindow();

  const bool headless_;
  const QString folder_;
  std::unique_ptr<QWidget> window_;
  QTextBrowser* browser_ = nullptr;  // owned by window_
};

}  // namespace zel
