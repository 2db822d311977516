#pragma once
// A walk: programs run one after another on the pty, each with the keys typed into the
// terminal and the screens taken on the way. The walk file has one command a line:
//
//   program WORD...      starts a new part: this program on a fresh pty and a fresh terminal
//                        (a "quoted text" is one word)
//   env NAME=VALUE       the program's environment (for the parts that follow)
//   size COLUMNSxLINES   the pty's size (for the parts that follow; 80x24 at first)
//   keygap MS            the time between two typed keys (15 at first)
//   quiet MS             a screen is complete when the program has been quiet this long
//   cursor on|off        whether each screen asks the terminal for its cursor
//   lines FIRST-LAST     the screens keep only these lines (all: every line), for programs
//                        whose other lines change from run to run
//   keys TOKEN...        types keys: "text" types its characters, NAME is an X key name
//                        (Return, Up, KP_1, F1), Ctrl+NAME and Shift+NAME add modifiers
//   pause MS             waits, the terminal running
//   settle               waits until the screen is complete (before typing into a new one)
//   screen NAME TITLE    waits until the screen is complete and takes it
//
// and "#" starts a comment line.

#include <string>
#include <string_view>
#include <vector>

#include "pty_host.h"

namespace zel::screenwalk {

struct WalkStep {
  enum class Kind { Keys, Pause, Settle, Screen } kind = Kind::Keys;
  std::vector<std::string> keys;  // for Keys: each token; a typed text keeps its quotes
  int milliseconds = 0;           // for Pause; for Keys the time between two keys
  std::string name, title;        // for Screen
  int quietMs = 300;
  bool askCursor = true;
  int firstLine = 0;  // 0: every line
  int lastLine = 0;
};

struct WalkPart {
  ProgramSpec program;
  std::vector<WalkStep> steps;
};

struct Walk {
  std::vector<WalkPart> parts;
  std::string error;  // the first line that could not be read, with its number
};

Walk ParseWalk(std::string_view text);

}  // namespace zel::screenwalk
