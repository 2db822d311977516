#pragma once
// The terminals a walk drives: Zel (the program's own objects over the Qt platform, in its
// real window, on a raw TCP line to the walk's host) and xterm (running this program's relay
// to the same host). Both take their keys from the X server; each tells its screen its own
// way: Zel from its screen buffer, xterm through its print-immediate file.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "screen_record.h"

namespace zel::screenwalk {

// A rectangle in a window's own pixels; empty: the whole window.
struct Area {
  int x = 0, y = 0, width = 0, height = 0;
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Starts and connects to the host's port; false when it could not.
  virtual bool Start(int port) = 0;
  virtual Window XWindow() const = 0;
  // Where the cells are drawn in that window.
  virtual Area TextArea() const { return {}; }
  // Whether typed keys reach the terminal now (it has the focus and knows it).
  virtual bool HasFocus() const = 0;
  // Lets the terminal work for this long (Zel runs its main cycle in this thread).
  virtual void Run(std::chrono::milliseconds time) = 0;
  // The lines of the screen as the terminal holds them now.
  virtual std::vector<ScreenRow> Rows() = 0;
  virtual int Columns() const = 0;
  virtual void Stop() = 0;
};

struct TerminalOptions {
  std::string xtermProgram = "xterm";
  std::string self;      // this program, for xterm's relay
  std::string workDir;   // where xterm's print files go
  int terminalType = 6;  // Zel's terminal type
};

std::unique_ptr<Terminal> MakeZel(const TerminalOptions& options);
std::unique_ptr<Terminal> MakeXterm(const TerminalOptions& options, class XKeys& keys);

// A Zel cell as text: line-graphic glyph codes as the DEC characters they draw, other bytes
// as Windows-1252.
char32_t ZelCellCharacter(std::uint8_t byte, std::uint8_t attr);

}  // namespace zel::screenwalk
