#pragma once

#include "platform/platform.h"
#include "platform/qt/posix_processes.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_files.h"
#include "platform/qt/qt_help_viewer.h"
#include "platform/qt/qt_ipc.h"
#include "platform/qt/qt_line_devices.h"
#include "platform/qt/qt_printer.h"
#include "platform/qt/qt_sound.h"
#include "platform/qt/qt_window_system.h"
#include "platform/qt/steady_clock.h"

namespace zel {

// Every Qt service the core reaches, built together. Needs a QApplication.
// headless: nothing is shown; messages and dialogs are printed and answered unattended.
// folders: where the help pages and examples are (no help folder: the one next to the
// program).
struct QtPlatform {
  explicit QtPlatform(bool headless, const ProgramFolders& folders = {})
      : windows(headless), dialogs(headless, &windows), lines(windows), sound(headless),
        help(headless, QString::fromStdString(folders.help)), printer(headless, &dialogs),
        ipc(windows),
        platform{clock,   windows, dialogs, clipboard, files,
                 lines,   processes, sound, help,    printer,
                 &ipc,    folders, &windows.Pictures(), &dialogs} {}
  QtPlatform(const QtPlatform&) = delete;
  QtPlatform& operator=(const QtPlatform&) = delete;

  SteadyClock clock;
  QtWindowSystem windows;
  QtDialogs dialogs;
  QtClipboard clipboard;
  QtFiles files;
  QtLineDevices lines;
  PosixProcesses processes;
  QtSound sound;
  QtHelpViewer help;
  QtPrinter printer;
  QtIpcChannels ipc;
  Platform platform;
};

}  // namespace zel
