#pragma once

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
};

}  // namespace zel
