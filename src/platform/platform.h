#pragma once

#include "platform/program_folders.h"

namespace zel {

class Clock;
class WindowSystem;
class Dialogs;
class Clipboard;
class Files;
class LineDevices;
class Processes;
class SoundPlayer;
class HelpViewer;
class PrinterServices;
class IpcChannels;
class PictureReader;
class ModelessForms;

// Everything the core reaches of the platform, handed to the program object at its creation.
struct Platform {
  Clock& clock;
  WindowSystem& windows;
  Dialogs& dialogs;
  Clipboard& clipboard;
  Files& files;
  LineDevices& lines;
  Processes& processes;
  SoundPlayer& sound;
  HelpViewer& help;
  PrinterServices& printer;
  // The channel other programs of the user reach this one by; null where there is none.
  IpcChannels* ipc = nullptr;
  // Where the program's help pages and examples are.
  ProgramFolders folders{};
  // The toolkit's reader of picture files; null where there is none: only the pictures the
  // program reads itself (built in, bitmaps of at most 8 bits a pixel) are shown.
  PictureReader* pictures = nullptr;
  // The host of the modeless forms (the transfer's progress window); null where there is
  // none: the forms are then not shown, and what they would show is not lost.
  ModelessForms* forms = nullptr;
};

}  // namespace zel
