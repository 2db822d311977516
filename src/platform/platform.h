#pragma once

namespace zel {

class Clock;
class WindowSystem;
class Dialogs;
class Clipboard;
class Files;
class LineDevices;

// Everything the core reaches of the platform, handed to the program object at its creation.
struct Platform {
  Clock& clock;
  WindowSystem& windows;
  Dialogs& dialogs;
  Clipboard& clipboard;
  Files& files;
  LineDevices& lines;
};

}  // namespace zel
