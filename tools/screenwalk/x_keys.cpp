/*
 * Finds a process's window, gives it the focus, presses keys through XTest and samples pixels. One
 * Display connection, opened by the constructor and closed by the destructor, serves all of it;
 * Usable must be true before the other methods are called. Named keys and typed characters both
 * end in Press, which turns a key symbol into a key code with modifiers. Keys go to whichever
 * window has the focus, so Focus comes before them.
 */
#include "x_keys.h"

#include "terminals.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace zel::screenwalk {

namespace {

int IgnoreXError(Display*, XErrorEvent*) { return 0; }  // a window that went away meanwhile

// Gives -1 when the window does not carry the property.
long WindowPid(Display* display, Window window, Atom pidAtom) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                         &items, &after, &data) == Success &&
      data != nullptr && items == 1) {
    // Xlib hands out 32-bit property items as longs, whatever the size of a long, hence the cast.
    pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data != nullptr) XFree(data);
  return pid;
}

}  // namespace

XKeys::XKeys() : display_(XOpenDisplay(nullptr)) {
  if (display_ == nullptr) return;
  // Xlib's default handler ends the process on an error such as a vanished window. The handler
  // holds for the whole process, not just this Display.
  XSetErrorHandler(IgnoreXError);
  int event = 0, error = 0, major = 0, minor = 0;
  hasXTest_ = XTestQueryExtension(display_, &event, &error, &major, &minor) != 0;
}

XKeys::~XKeys() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

// Looks at the root's direct children every 50 ms, so the property must be on a top-level window
// itself, not on one inside a window manager's frame.
std::optional<Window> XKeys::FindWindow(pid_t pid, int timeoutMs) {
  const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::optional<Window> best;
    int bestArea = 0;
    XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a{};
      if (XGetWindowAttributes(display_, children[i], &a) == 0 || a.map_state != IsViewable)
        continue;
      // A process can show several windows; the largest wins.
      if (WindowPid(display_, children[i], pidAtom) == pid && a.width * a.height > bestArea) {
        best = children[i];
        bestArea = a.width * a.height;
      }
    }
    if (children != nullptr) XFree(children);
    if (best) return best;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

void XKeys::Focus(Window window) {
  XWindowAttributes a{};
  XGetWindowAttributes(display_, window, &a);
  int x = 0, y = 0;
  Window child = 0;
  // XTest wants root coordinates. A window of 484 x 316 at 100,50 gets the pointer at 342,208, its
  // middle.
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x + a.width / 2, y + a.height / 2,
                       CurrentTime);
  XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
  // Waits until the server has handled the requests, so the focus change has been dealt with on
  // return.
  XSync(display_, False);
}

void XKeys::EnsureNumLock() {
  if (numLockChecked_) return;
  // Press toggles Num Lock, so the state is read once for each XKeys and the key pressed only if
  // the lock is off.
  numLockChecked_ = true;
  unsigned state = 0;
  XkbGetIndicatorState(display_, XkbUseCoreKbd, &state);
  // The keypad's digits are its numbers only while Num Lock is on.
  if ((state & 2u) == 0) Press(XK_Num_Lock, false, false);
}

// Returns false, with nothing pressed, when no key of the keyboard map has the symbol.
bool XKeys::Press(unsigned long keysym, bool ctrl, bool shift) {
  const KeyCode code = XKeysymToKeycode(display_, keysym);
  if (code == 0) return false;
  // The key's own level tells whether Shift is needed for this symbol.
  if (XkbKeycodeToKeysym(display_, code, 0, 0) != keysym &&
      XkbKeycodeToKeysym(display_, code, 0, 1) == keysym) {
    // 'A' is the second level of the key whose first is 'a', so it gets Shift though TypeCharacter
    // asks for none. Keypad digits are left out: Num Lock already selects them, and Shift would
    // undo that.
    shift = shift || !IsKeypadKey(keysym);
  }
  const KeyCode shiftCode = XKeysymToKeycode(display_, XK_Shift_L);
  const KeyCode ctrlCode = XKeysymToKeycode(display_, XK_Control_L);
  // Modifiers go down before the key and up after it, so the key event carries them and none stays
  // held.
  if (ctrl) XTestFakeKeyEvent(display_, ctrlCode, True, CurrentTime);
  if (shift) XTestFakeKeyEvent(display_, shiftCode, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
  if (shift) XTestFakeKeyEvent(display_, shiftCode, False, CurrentTime);
  if (ctrl) XTestFakeKeyEvent(display_, ctrlCode, False, CurrentTime);
  XFlush(display_);
  return true;
}

bool XKeys::PressNamed(std::string_view token) {
  bool ctrl = false, shift = false;
  // Takes the prefixes in either order: "Ctrl+Shift+Tab" leaves "Tab" with both set.
  for (;;) {
    if (token.substr(0, 5) == "Ctrl+") {
      ctrl = true;
      token.remove_prefix(5);
    } else if (token.substr(0, 6) == "Shift+") {
      shift = true;
      token.remove_prefix(6);
    } else {
      break;
    }
  }
  const std::string name(token);
  KeySym keysym = XStringToKeysym(name.c_str());
  // X names '+' "plus", so in "Ctrl++" the remaining "+" is no name and its character code is
  // used.
  if (keysym == NoSymbol && name.size() == 1) keysym = static_cast<unsigned char>(name[0]);
  if (keysym == NoSymbol) return false;
  if (IsKeypadKey(keysym)) EnsureNumLock();
  return Press(keysym, ctrl, shift);
}

bool XKeys::TypeCharacter(char c) {
  // Latin-1 key symbols are the characters' own codes.
  return Press(static_cast<unsigned char>(c), false, false);
}

char XKeys::Background(Window window, const Area& area) {
  XWindowAttributes a{};
  if (XGetWindowAttributes(display_, window, &a) == 0 || a.width < 8 || a.height < 8) return '?';
  XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(a.width),
                            static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (image == nullptr) return '?';
  Area inside = area;
  if (inside.width <= 0 || inside.height <= 0) {
    // The middle three quarters, away from the borders: 800 x 600 gives 600 x 450 from 100,75.
    inside = {a.width / 8, a.height / 8, a.width * 3 / 4, a.height * 3 / 4};
  }
  // XGetPixel must stay inside the image, so the area is clipped to the window.
  const int right = std::min(inside.x + inside.width, a.width);
  const int bottom = std::min(inside.y + inside.height, a.height);
  std::map<unsigned long, int> counts;
  for (int y = std::max(inside.y, 0); y < bottom; y += 2) {
    for (int x = std::max(inside.x, 0); x < right; x += 2) ++counts[XGetPixel(image, x, y)];
  }
  XDestroyImage(image);
  unsigned long common = 0;
  int best = -1;
  for (const auto& [pixel, n] : counts) {
    // On a tie the lowest pixel value wins, as the map is in ascending order.
    if (n > best) {
      best = n;
      common = pixel;
    }
  }
  // Reads the pixel as 8-bit red, green and blue from the top down. Cyan, 0x00FFFF, gives about
  // 179 and counts as light.
  const double luminance = 0.299 * static_cast<double>((common >> 16) & 0xFF) +
                           0.587 * static_cast<double>((common >> 8) & 0xFF) +
                           0.114 * static_cast<double>(common & 0xFF);
  return luminance >= 128 ? 'l' : 'd';
}

}  // namespace zel::screenwalk
