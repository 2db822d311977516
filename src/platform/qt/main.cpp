// The zel program: builds the Qt platform and hands it to the core, which runs its own
// message loop through the window system (the toolkit's exec() is never called).

#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QByteArray>
#include <QIcon>

#include "app/program.h"
#include "platform/program_folders.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/signal_closer.h"

namespace {

// The program's icon in each size it is drawn in, compiled in, so that the window has it
// wherever the program runs from.
QIcon ProgramIcon() {
  QIcon icon;
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/icons/zel-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);

  if (const std::optional<int> status = zel::AnswerBeforeStart(args)) return *status;

  // An unattended run needs no display: choose the off-screen platform before Qt starts.
  const bool headless = zel::HeadlessRequested(args);
  if (headless) qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));

  // The command line belongs to the program: Qt sees only the program name, so none of its
  // own options (-style, -geometry, ...) takes an argument away. Qt is set up by environment.
  char programName[] = "zel";
  char* qtArgv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : programName, nullptr};
  int qtArgc = 1;
  QApplication app(qtArgc, qtArgv);
  QApplication::setApplicationName(QStringLiteral("Zel"));
  // The desktop entry zel.desktop: the desktop shows its name and icon for the window.
  QGuiApplication::setDesktopFileName(QStringLiteral("zel"));
  QApplication::setWindowIcon(ProgramIcon());
  // The core decides when the program ends; closing windows never stops the toolkit.
  QApplication::setQuitOnLastWindowClosed(false);

  // The help and the examples: beside the program in the build folder, or in the
  // installation's data folder.
  const zel::ProgramFolders folders = zel::FindProgramFolders(
      QCoreApplication::applicationDirPath().toStdString(), ZEL_INSTALLED_DATA_FROM_PROGRAM);
  zel::QtPlatform qt(headless, folders);
  const zel::SignalCloser closer(qt.windows, &qt.dialogs);
  return zel::RunProgram(qt.platform, args);
}
