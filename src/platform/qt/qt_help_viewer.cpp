/*
 * Checks that a requested help page lies in the help folder, then prints its path in a headless
 * run or loads it into a browser window. The window is built by the first page shown and reused
 * afterwards, so the browser pointer is null until then. Back and Forward follow the browser's own
 * history.
 */
#include "platform/qt/qt_help_viewer.h"

#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/windows1252.h"

namespace zel {

// An empty folder argument falls back to the program's directory, which Qt knows once the
// application object exists.
QtHelpViewer::QtHelpViewer(bool headless, QString folder)
    : headless_(headless), folder_(folder.isEmpty() ? FolderNextToProgram() : std::move(folder)) {}

// Defined here, where QWidget is a complete type; the header merely declares it, and unique_ptr
// needs the full type to delete the window.
QtHelpViewer::~QtHelpViewer() = default;

QString QtHelpViewer::FolderNextToProgram() {
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help"));
}

bool QtHelpViewer::ShowPage(const std::string& page) {
  const QString name = QString::fromStdString(Windows1252ToUtf8(page));
  // The canonical path has links and ".." resolved, so "../notes.html" is refused although the
  // file may exist. The slash added to the folder in the test keeps a sibling such as "help2" from
  // matching "help".
  const QFileInfo file(QDir(folder_).filePath(name));
  // Only pages inside the help folder are shown.
  if (name.isEmpty() || !file.isFile() ||
      !file.canonicalFilePath().startsWith(QDir(folder_).canonicalPath() + QLatin1Char('/'))) {
    return false;
  }
  if (headless_) {
    std::fprintf(stderr, "Help: %s\n", file.absoluteFilePath().toLocal8Bit().constData());
    std::fflush(stderr);
    return true;
  }
  if (!window_) CreateWindow();
  browser_->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
  window_->show();
  window_->raise();
  window_->activateWindow();
  return true;
}

void QtHelpViewer::CreateWindow() {
  window_ = std::make_unique<QWidget>();
  window_->setObjectName(QStringLiteral("HelpWindow"));
  window_->setWindowTitle(QStringLiteral("Zel Help"));
  window_->resize(760, 600);

  auto* contents = new QPushButton(QStringLiteral("&Contents"));
  auto* back = new QPushButton(QStringLiteral("&Back"));
  auto* forward = new QPushButton(QStringLiteral("&Forward"));
  // Both start disabled, as there is no history yet; the browser's availability signals switch
  // them later.
  back->setEnabled(false);
  forward->setEnabled(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(contents);
  buttons->addWidget(back);
  buttons->addWidget(forward);
  buttons->addStretch();

  browser_ = new QTextBrowser;
  browser_->setObjectName(QStringLiteral("HelpBrowser"));
  browser_->setOpenExternalLinks(true);
  browser_->setSearchPaths({folder_});

  // The layout makes the window the parent of the buttons and the browser, so deleting the window
  // deletes them too.
  auto* layout = new QVBoxLayout(window_.get());
  layout->addLayout(buttons);
  layout->addWidget(browser_);

  const QUrl home = QUrl::fromLocalFile(QDir(folder_).filePath(QString::fromLatin1(kContentsPage)));
  QObject::connect(contents, &QPushButton::clicked, browser_,
                   [this, home] { browser_->setSource(home); });
  QObject::connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
  QObject::connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
  QObject::connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
  QObject::connect(browser_, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
}

}  // namespace zel
