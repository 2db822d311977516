// The zel program: builds the Qt platform and hands it to the core, which runs its own
// message loop through the window system (the toolkit's exec() is never called).

#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QByteArray>

#include "app/program.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/signal_closer.h"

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
  // The core decides when the program ends; closing windows never stops the toolkit.
  QApplication::setQuitOnLastWindowClosed(false);

  zel::QtPlatform qt(headless);
  const zel::SignalCloser closer(qt.windows, &qt.dialogs);
  return zel::RunProgram(qt.platform, args);
}
