// Latency in the real window under a virtual display, Zel beside xterm: how long a typed key
// takes to reach the host, and how long host output takes to show on the screen, in a quiet
// session and under a continuous host stream; and how much CPU an idle session and a waiting
// script take. Each terminal talks to a loopback TCP host in this program (raw TCP, no
// Telnet): Zel is the built program, started with a settings file that selects that host;
// xterm runs this program's relay. Keys are typed through the XTest extension and the screen
// is read back from the X server, so both terminals are timed from outside, the same way.
//
//   zel_latency_bench [--samples N] [--gap-ms N] [--cpu-seconds N] [--only zel|xterm]
//                     [--zel PROGRAM]
//
// Needs a display (DISPLAY) and xterm; scripts/bench.sh latency provides both. It reports and
// does not judge: the exit status is non-zero only when a measurement could not be set up.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "support/loopback_listener.h"
#include "terminal_relay.h"

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;
using namespace std::chrono_literals;

constexpr double kFrameMs = 1000.0 / 60;  // one frame of a 60 Hz screen
constexpr double kKeyTargetMs = 5;
constexpr double kCpuTargetPercent = 1;
constexpr auto kSampleTimeout = 3s;  // a sample not seen by then counts as this long
constexpr auto kSetupTimeout = 10s;
// The second key of a pair follows the first this closely: the pace of a held key's repeat
// (25 a second, X's default) or of two letters in a quickly typed word.
constexpr auto kTypingInterval = 40ms;

// The continuous stream: 4 lines of 80 characters every 2 ms (about 160 KB a second, which
// both terminals keep up with), scrolling in lines 3 to 24 below the marker.
constexpr int kStreamLinesPerTick = 4;
constexpr auto kStreamTick = 2ms;

// The first screen: cleared, the cursor parked in the middle, away from the marker.
constexpr std::string_view kFirstScreen = "\033[2J\033[12;40H";
// The marker: ten reverse-video cells at the start of line 1, shown and hidden in turn. The
// cursor is saved and restored around it, so that a stream goes on where it was
// (ESC 7 and ESC 8; written in octal, which ends after three digits).
constexpr std::string_view kShowMarker = "\0337\033[1;1H\033[7m          \033[0m\0338";
constexpr std::string_view kHideMarker = "\0337\033[1;1H          \0338";
constexpr std::string_view kStreamStart = "\033[3;24r\033[24;1H";

struct Options {
  int samples = 40;
  int gapMs = 300;  // quiet time before each sample, so that a quiet session goes idle
  int cpuSeconds = 5;
  std::string only;
  std::string zel = ZEL_PROGRAM_PATH;
};

// Latencies in milliseconds; a sample that timed out counts as the time-out.
struct Samples {
  std::vector<double> ms;
  int timeouts = 0;

  void Add(std::optional<double> sample) {
    if (!sample) ++timeouts;
    ms.push_back(sample.value_or(Milliseconds(kSampleTimeout).count()));
  }
  double Percentile(double fraction) const {
    if (ms.empty()) return NAN;
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const auto rank =
        static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
  }
  double Median() const { return Percentile(0.5); }
};

// The samples of one terminal in one state of the session (quiet or under the stream).
struct Phase {
  Samples keyAfterPause;   // a key typed after a pause until its byte reaches the host
  Samples keyWhileTyping;  // the same for a key that follows another one closely
  Samples echoToScreen;    // the host's answer to each of those keys until it shows
  Samples outputToScreen;  // host output that no key asked for until it shows
};

struct Figures {
  Phase quiet, streaming;
  double cpuIdle = NAN, cpuDelay = NAN, cpuWaitFor = NAN;
};

std::string StreamLine(std::size_t n) {
  std::string line;
  for (std::size_t i = 0; i < 78; ++i) line += static_cast<char>('!' + (n + i) % 94);
  return line + "\r\n";
}

// The loopback host: one client, whose bytes are stamped as they arrive, and one sender that
// the measurements and the stream share (each send goes out whole).
class Host {
  zel::test::LoopbackListener listener_;  // first: the port comes from it

 public:
  Host() : port(listener_.port) {}
  ~Host() {
    StopStream();
    if (client_ >= 0) shutdown(client_, SHUT_RDWR);
    if (reader_.joinable()) reader_.join();
    if (client_ >= 0) close(client_);
  }
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  bool Accept() {
    pollfd p{listener_.Fd(), POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(std::chrono::milliseconds(kSetupTimeout).count())) <= 0)
      return false;
    client_ = accept(listener_.Fd(), nullptr, nullptr);
    if (client_ < 0) return false;
    const int one = 1;
    setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    reader_ = std::thread([this] { Read(); });
    return true;
  }

  // The time the bytes were handed to the socket.
  Clock::time_point Send(std::string_view bytes) {
    const std::lock_guard lock(sendMutex_);
    const Clock::time_point now = Clock::now();
    for (std::size_t sent = 0; sent < bytes.size();) {
      const ssize_t n = send(client_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    return now;
  }

  // Forgets what the client sent so far.
  void ForgetArrivals() {
    const std::lock_guard lock(receivedMutex_);
    arrivals_.clear();
  }

  // When `byte` first arrived since ForgetArrivals, waiting for it until the deadline.
  std::optional<Clock::time_point> ArrivalOf(char byte, Clock::time_point deadline) {
    std::unique_lock lock(receivedMutex_);
    std::optional<Clock::time_point> found;
    received_.wait_until(lock, deadline, [&] {
      const auto it = std::find_if(arrivals_.begin(), arrivals_.end(),
                                   [&](const auto& a) { return a.first == byte; });
      if (it != arrivals_.end()) found = it->second;
      return found.has_value() || closed_;
    });
    return found;
  }

  // When the host last answered a key, and whether that answer showed the marker.
  std::pair<Clock::time_point, bool> LastAnswer() {
    const std::lock_guard lock(receivedMutex_);
    return {answerSent_, answerShows_};
  }
  // From now on the host answers each letter it is typed at once, as a shell echoes it: the
  // answer shows the marker when it was hidden and hides it when it was shown.
  void AnswerKeys(bool markerShown) {
    const std::lock_guard lock(receivedMutex_);
    answerShows_ = markerShown;
    answering_ = true;
  }

  void StartStream() {
    streaming_ = true;
    streamer_ = std::thread([this] { Stream(); });
  }
  void StopStream() {
    streaming_ = false;
    if (streamer_.joinable()) streamer_.join();
  }

  const int port;

 private:
  void Read() {
    char buffer[256];
    ssize_t n = 0;
    while ((n = recv(client_, buffer, sizeof buffer, 0)) > 0) {
      const Clock::time_point now = Clock::now();
      const std::lock_guard lock(receivedMutex_);
      for (ssize_t i = 0; i < n; ++i) {
        arrivals_.emplace_back(buffer[i], now);
        if (answering_ && buffer[i] >= 'a' && buffer[i] <= 'z') {
          answerShows_ = !answerShows_;
          answerSent_ = Send(answerShows_ ? kShowMarker : kHideMarker);
        }
      }
      received_.notify_all();
    }
    const std::lock_guard lock(receivedMutex_);
    closed_ = true;
    received_.notify_all();
  }

  void Stream() {
    Send(kStreamStart);
    Clock::time_point next = Clock::now();
    for (std::size_t n = 0; streaming_;) {
      std::string chunk;
      for (int i = 0; i < kStreamLinesPerTick; ++i) chunk += StreamLine(n++);
      Send(chunk);
      next = std::max(next + kStreamTick, Clock::now() - kStreamTick);  // no catch-up bursts
      std::this_thread::sleep_until(next);
    }
  }

  int client_ = -1;
  std::thread reader_;
  std::mutex sendMutex_;
  std::mutex receivedMutex_;
  std::condition_variable received_;
  std::vector<std::pair<char, Clock::time_point>> arrivals_;
  bool closed_ = false;
  bool answering_ = false;
  bool answerShows_ = false;
  Clock::time_point answerSent_;
  std::thread streamer_;
  std::atomic<bool> streaming_{false};
};

struct Area {
  int x = 0, y = 0, width = 0, height = 0;
};

int IgnoreXError(Display*, XErrorEvent*) { return 0; }  // a window that went away meanwhile

// The X server: the terminal's window, typed keys and the pixels on the screen.
class XServer {
 public:
  XServer() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) return;
    XSetErrorHandler(IgnoreXError);
    int event = 0, error = 0, major = 0, minor = 0;
    hasXTest_ = XTestQueryExtension(display_, &event, &error, &major, &minor) != 0;
  }
  ~XServer() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool Usable() const { return display_ != nullptr && hasXTest_; }

  // The largest shown top-level window of the process, waiting for it to appear.
  std::optional<Window> FindWindow(pid_t pid) {
    const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
    for (const auto deadline = Clock::now() + kSetupTimeout; Clock::now() < deadline;) {
      Window root = 0, parent = 0, *children = nullptr;
      unsigned count = 0;
      std::optional<Window> best;
      int bestArea = 0;
      XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count);
      for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(display_, children[i], &a) == 0 || a.map_state != IsViewable)
          continue;
        if (WindowPid(children[i], pidAtom) == pid && a.width * a.height > bestArea) {
          best = children[i];
          bestArea = a.width * a.height;
        }
      }
      if (children != nullptr) XFree(children);
      if (best) return best;
      std::this_thread::sleep_for(100ms);
    }
    return std::nullopt;
  }

  // Where the window is on the screen, cut to the screen.
  Area OnScreen(Window window) {
    XWindowAttributes a{};
    XGetWindowAttributes(display_, window, &a);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    const int right = std::min(x + a.width, DisplayWidth(display_, DefaultScreen(display_)));
    const int bottom = std::min(y + a.height, DisplayHeight(display_, DefaultScreen(display_)));
    x = std::max(x, 0);
    y = std::max(y, 0);
    return {x, y, std::max(right - x, 0), std::max(bottom - y, 0)};
  }

  // Keys typed from now on go to the window.
  void Focus(Window window, const Area& area) {
    XTestFakeMotionEvent(display_, DefaultScreen(display_), area.x + area.width / 2,
                         area.y + area.height / 2, CurrentTime);
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
  }

  // Presses and releases the key of a lower-case letter, as typing tools do.
  void Type(char letter) {
    const char name[2] = {letter, 0};
    const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(name));
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XFlush(display_);
  }

  // The pixels of a rectangle of the screen, row by row (empty when it cannot be read).
  std::vector<unsigned long> Grab(const Area& area) {
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), area.x, area.y,
                              static_cast<unsigned>(area.width), static_cast<unsigned>(area.height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    pixels.reserve(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height));
    for (int y = 0; y < area.height; ++y) {
      for (int x = 0; x < area.width; ++x) pixels.push_back(XGetPixel(image, x, y));
    }
    XDestroyImage(image);
    return pixels;
  }

 private:
  long WindowPid(Window window, Atom pidAtom) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display_, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data) == Success &&
        data != nullptr && items == 1 && format == 32) {
      pid = *reinterpret_cast<long*>(data);  // 32-bit items come as longs
    }
    if (data != nullptr) XFree(data);
    return pid;
  }

  Display* display_;
  bool hasXTest_ = false;
};

// Where the marker is on the screen: its bounding box and, inside it, the pixels that differ
// between its two states, with their colour in each.
struct Marker {
  Area box;
  std::vector<std::size_t> index;
  std::vector<unsigned long> shown, hidden;

  bool Shows(const std::vector<unsigned long>& pixels, bool show) const {
    if (pixels.size() != static_cast<std::size_t>(box.width) * static_cast<std::size_t>(box.height))
      return false;
    const std::vector<unsigned long>& want = show ? shown : hidden;
    for (std::size_t i = 0; i < index.size(); ++i) {
      if (pixels[index[i]] != want[i]) return false;
    }
    return true;
  }
};

// The window's picture once it has changed from `from` and then had time to finish drawing.
std::optional<std::vector<unsigned long>> NextPicture(XServer& x, const Area& window,
                                                      const std::vector<unsigned long>& from) {
  for (const auto deadline = Clock::now() + 5s; Clock::now() < deadline;) {
    if (x.Grab(window) != from) {
      std::this_thread::sleep_for(500ms);
      return x.Grab(window);
    }
    std::this_thread::sleep_for(20ms);
  }
  return std::nullopt;
}

// Shows and hides the marker twice and keeps the pixels that changed with it every time, so
// that nothing else that changed meanwhile is taken for it. Ends with the marker hidden.
std::optional<Marker> FindMarker(Host& host, XServer& x, const Area& window) {
  std::this_thread::sleep_for(2s);                                   // the first screen settles
  std::vector<std::vector<unsigned long>> pictures{x.Grab(window)};  // hidden, shown, ...
  for (int i = 0; i < 4; ++i) {
    host.Send(i % 2 == 0 ? kShowMarker : kHideMarker);
    auto next = NextPicture(x, window, pictures.back());
    if (!next) return std::nullopt;
    pictures.push_back(std::move(*next));
  }
  std::vector<std::size_t> changed;
  for (std::size_t p = 0; p < pictures[0].size(); ++p) {
    const bool hiddenSame = pictures[0][p] == pictures[2][p] && pictures[2][p] == pictures[4][p];
    if (hiddenSame && pictures[1][p] == pictures[3][p] && pictures[0][p] != pictures[1][p]) {
      changed.push_back(p);
    }
  }
  if (changed.empty()) return std::nullopt;
  const auto column = [&](std::size_t p) {
    return static_cast<int>(p % static_cast<std::size_t>(window.width));
  };
  const auto row = [&](std::size_t p) {
    return static_cast<int>(p / static_cast<std::size_t>(window.width));
  };
  int left = window.width, top = window.height, right = 0, bottom = 0;
  for (const std::size_t p : changed) {
    left = std::min(left, column(p));
    right = std::max(right, column(p) + 1);
    top = std::min(top, row(p));
    bottom = std::max(bottom, row(p) + 1);
  }
  Marker marker;
  marker.box = {window.x + left, window.y + top, right - left, bottom - top};
  for (const std::size_t p : changed) {
    marker.index.push_back(
        static_cast<std::size_t>((row(p) - top) * marker.box.width + column(p) - left));
    marker.hidden.push_back(pictures[0][p]);
    marker.shown.push_back(pictures[1][p]);
  }
  return marker;
}

// From `sent`, when the host handed the marker's change to the socket, to seeing it.
std::optional<double> TimeMarker(XServer& x, const Marker& marker, bool show,
                                 Clock::time_point sent) {
  while (Clock::now() < sent + kSampleTimeout) {
    if (marker.Shows(x.Grab(marker.box), show)) return Milliseconds(Clock::now() - sent).count();
    std::this_thread::sleep_for(500us);
  }
  // Late beyond the time-out: let it come, so that the next sample starts from it.
  for (const auto deadline = Clock::now() + kSampleTimeout; Clock::now() < deadline;) {
    if (marker.Shows(x.Grab(marker.box), show)) break;
    std::this_thread::sleep_for(10ms);
  }
  return std::nullopt;
}

// A key typed at `when`, its byte at the host, and the host's answer on the screen.
void TimeKeystroke(Host& host, XServer& x, const Marker& marker, char letter,
                   Clock::time_point when, Samples& keyToHost, Samples& echoToScreen) {
  host.ForgetArrivals();
  std::this_thread::sleep_until(when);
  const Clock::time_point typed = Clock::now();
  x.Type(letter);
  std::optional<Clock::time_point> arrived = host.ArrivalOf(letter, typed + kSampleTimeout);
  keyToHost.Add(arrived ? std::optional(Milliseconds(*arrived - typed).count()) : std::nullopt);
  if (!arrived) arrived = host.ArrivalOf(letter, Clock::now() + kSampleTimeout);  // a late one
  if (!arrived) return;  // lost: nothing was answered
  const auto [answered, shows] = host.LastAnswer();
  echoToScreen.Add(TimeMarker(x, marker, shows, answered));
}

// Pairs of keystrokes, the first after a quiet gap and the second close behind it; then host
// output, each after a quiet gap.
void TimeSamples(Host& host, XServer& x, const Marker& marker, const Options& options, Phase& phase,
                 bool& shown) {
  const auto gap = std::chrono::milliseconds(options.gapMs);
  host.AnswerKeys(shown);
  for (int i = 0; i < options.samples; ++i) {
    const Clock::time_point first = Clock::now() + gap;
    TimeKeystroke(host, x, marker, static_cast<char>('a' + 2 * i % 26), first, phase.keyAfterPause,
                  phase.echoToScreen);
    TimeKeystroke(host, x, marker, static_cast<char>('b' + 2 * i % 26), first + kTypingInterval,
                  phase.keyWhileTyping, phase.echoToScreen);
  }
  shown = host.LastAnswer().second;
  for (int i = 0; i < options.samples; ++i) {
    std::this_thread::sleep_for(gap);
    shown = !shown;
    phase.outputToScreen.Add(
        TimeMarker(x, marker, shown, host.Send(shown ? kShowMarker : kHideMarker)));
  }
}

// CPU time of a process so far, all its threads, in seconds (from the scheduler's own
// nanosecond count; not a number when the system does not keep it).
double CpuSeconds(pid_t pid) {
  double seconds = NAN;
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream stat(task.path() / "schedstat");
    double nanoseconds = 0;
    if (stat >> nanoseconds) seconds = (std::isnan(seconds) ? 0 : seconds) + nanoseconds / 1e9;
  }
  return seconds;
}

// The share of one core the process takes over the coming seconds, in per cent.
double CpuPercent(pid_t pid, int seconds) {
  const double before = CpuSeconds(pid);
  const Clock::time_point start = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  return 100 * (CpuSeconds(pid) - before) / elapsed;
}

// A child process in `dir`, its output to `log`.
pid_t Start(const std::vector<std::string>& words, const std::filesystem::path& dir,
            const std::string& log) {
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  const int out = open((dir / log).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(out);
  return child;
}

// Asks the process to end, as closing its window would, and makes sure it does.
void Stop(pid_t pid) {
  kill(pid, SIGTERM);
  for (const auto deadline = Clock::now() + 5s; Clock::now() < deadline;) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(50ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Zel on the host's port: a settings file that selects the network line, and a start script.
pid_t StartZel(const Options& options, const std::filesystem::path& dir, const std::string& name,
               int port, const std::string& script) {
  std::ofstream(dir / (name + ".zel")) << "7\r\nPORTNET\r\nNETHOST\r\n127.0.0.1\r\nNETPORT\r\n"
                                       << port << "\r\n";
  std::vector<std::string> words{options.zel, "SF", name + ".zel"};
  if (!script.empty()) {
    std::ofstream(dir / (name + ".scr")) << script;
    words.push_back(name + ".scr");
  }
  return Start(words, dir, name + ".log");
}

pid_t StartXterm(const std::filesystem::path& dir, int port) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  return Start({"xterm", "-geometry", "80x24", "-e", self, "--relay", std::to_string(port)}, dir,
               "xterm.log");
}

// One terminal, connected to `host`: quiet, idle, then under the stream.
bool MeasureTerminal(const char* name, pid_t pid, Host& host, XServer& x, const Options& options,
                     Figures& figures) {
  const auto fail = [&](const char* why) {
    std::fprintf(stderr, "%s: %s\n", name, why);
    return false;
  };
  if (!host.Accept()) return fail("no connection to the host");
  host.Send(kFirstScreen);
  const std::optional<Window> window = x.FindWindow(pid);
  if (!window) return fail("no window");
  const Area area = x.OnScreen(*window);
  x.Focus(*window, area);
  const std::optional<Marker> marker = FindMarker(host, x, area);
  if (!marker) return fail("the marker did not show in the window");
  std::printf("%s: %d pairs of keys and %d host outputs, quiet\n", name, options.samples,
              options.samples);
  std::fflush(stdout);
  bool shown = false;
  TimeSamples(host, x, *marker, options, figures.quiet, shown);
  std::this_thread::sleep_for(1s);
  figures.cpuIdle = CpuPercent(pid, options.cpuSeconds);
  std::printf("%s: the same under a continuous stream\n", name);
  std::fflush(stdout);
  host.StartStream();
  std::this_thread::sleep_for(1s);
  TimeSamples(host, x, *marker, options, figures.streaming, shown);
  host.StopStream();
  return true;
}

// The CPU of a Zel session whose start script types one letter and then waits.
std::optional<double> WaitingScriptCpu(const Options& options, const std::filesystem::path& dir,
                                       const std::string& name, const std::string& wait) {
  Host host;
  const pid_t pid = StartZel(options, dir, name, host.port, "SEND s\r\n" + wait + "\r\n");
  std::optional<double> percent;
  if (host.Accept()) {
    host.ForgetArrivals();
    host.Send(kFirstScreen);  // the script's typing waits for the host's first bytes
    if (host.ArrivalOf('s', Clock::now() + kSetupTimeout)) {
      std::this_thread::sleep_for(1s);
      percent = CpuPercent(pid, options.cpuSeconds);
    }
  }
  Stop(pid);
  if (!percent) std::fprintf(stderr, "Zel: the script \"%s\" did not start\n", wait.c_str());
  return percent;
}

bool MeasureZel(const Options& options, XServer& x, const std::filesystem::path& dir,
                Figures& figures) {
  bool ok = false;
  {
    Host host;
    const pid_t pid = StartZel(options, dir, "session", host.port, "");
    ok = MeasureTerminal("Zel", pid, host, x, options, figures);
    Stop(pid);
  }
  std::printf("Zel: CPU of waiting scripts\n");
  std::fflush(stdout);
  const auto delay = WaitingScriptCpu(options, dir, "delay", "DELAY 10");
  const auto waitFor = WaitingScriptCpu(options, dir, "waitfor", "WAIT FOR never-sent");
  figures.cpuDelay = delay.value_or(NAN);
  figures.cpuWaitFor = waitFor.value_or(NAN);
  return ok && delay && waitFor;
}

bool MeasureXterm(const Options& options, XServer& x, const std::filesystem::path& dir,
                  Figures& figures) {
  Host host;
  const pid_t pid = StartXterm(dir, host.port);
  const bool ok = MeasureTerminal("xterm", pid, host, x, options, figures);
  Stop(pid);
  return ok;
}

// --- the report

std::string Figure(double value, const char* format) {
  if (std::isnan(value)) return "-";
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Latencies(const Samples& s) {
  if (s.ms.empty()) return "-";
  return Figure(s.Median(), "%.1f") + " / " + Figure(s.Percentile(0.9), "%.1f") + " / " +
         Figure(s.Percentile(1), "%.1f");
}

const char* Met(std::optional<bool> met) { return !met ? "-" : *met ? "yes" : "no"; }

void PrintRow(const std::string& measure, const std::string& zel, const std::string& xterm,
              const std::string& target, const std::string& met) {
  std::printf("%-24s %-24s %-24s %-22s %s\n", measure.c_str(), zel.c_str(), xterm.c_str(),
              target.c_str(), met.c_str());
}

void PrintReport(const Figures& zel, const Figures& xterm, const Options& options) {
  const auto keyMet = [](const Samples& s) -> std::optional<bool> {
    if (s.ms.empty()) return std::nullopt;
    return s.Median() < kKeyTargetMs;
  };
  const auto screenMet = [](const Samples& z, const Samples& x) -> std::optional<bool> {
    if (z.ms.empty() || x.ms.empty()) return std::nullopt;
    return z.Median() <= x.Median() + kFrameMs;
  };
  const auto cpuMet = [](double percent) -> std::optional<bool> {
    if (std::isnan(percent)) return std::nullopt;
    return percent < kCpuTargetPercent;
  };
  const std::string screenTarget = "xterm's + " + Figure(kFrameMs, "%.1f") + " ms";
  std::printf(
      "\nLatency in ms, median / p90 / max of %d samples, each after %d ms without traffic;\n"
      "the stream is %d lines of 80 characters every %lld ms\n",
      options.samples, options.gapMs, kStreamLinesPerTick,
      static_cast<long long>(kStreamTick.count()));
  PrintRow("measure", "Zel", "xterm", "target (Zel median)", "met");
  for (const auto& [state, z, x] : {std::tuple{"quiet", &zel.quiet, &xterm.quiet},
                                    std::tuple{"stream", &zel.streaming, &xterm.streaming}}) {
    const std::string suffix = std::string(", ") + state;
    PrintRow("key after pause" + suffix, Latencies(z->keyAfterPause), Latencies(x->keyAfterPause),
             "< 5 ms", Met(keyMet(z->keyAfterPause)));
    PrintRow("key while typing" + suffix, Latencies(z->keyWhileTyping),
             Latencies(x->keyWhileTyping), "< 5 ms", Met(keyMet(z->keyWhileTyping)));
    PrintRow("echo to screen" + suffix, Latencies(z->echoToScreen), Latencies(x->echoToScreen),
             screenTarget, Met(screenMet(z->echoToScreen, x->echoToScreen)));
    PrintRow("output to screen" + suffix, Latencies(z->outputToScreen),
             Latencies(x->outputToScreen), screenTarget,
             Met(screenMet(z->outputToScreen, x->outputToScreen)));
  }
  std::printf("\nCPU in %% of one core over %d s\n", options.cpuSeconds);
  PrintRow("idle session", Figure(zel.cpuIdle, "%.2f %%"), Figure(xterm.cpuIdle, "%.2f %%"),
           "< 1 %", Met(cpuMet(zel.cpuIdle)));
  PrintRow("script in DELAY 10", Figure(zel.cpuDelay, "%.2f %%"), "", "< 1 %",
           Met(cpuMet(zel.cpuDelay)));
  PrintRow("script in WAIT FOR", Figure(zel.cpuWaitFor, "%.2f %%"), "", "< 1 %",
           Met(cpuMet(zel.cpuWaitFor)));
  for (const auto& [who, f] : {std::pair{"Zel", &zel}, std::pair{"xterm", &xterm}}) {
    int timeouts = 0;
    for (const Phase* phase : {&f->quiet, &f->streaming}) {
      timeouts += phase->keyAfterPause.timeouts + phase->keyWhileTyping.timeouts +
                  phase->echoToScreen.timeouts + phase->outputToScreen.timeouts;
    }
    if (timeouts > 0) {
      std::printf("%s: %d samples not seen within %lld ms, counted as that long\n", who, timeouts,
                  static_cast<long long>(std::chrono::milliseconds(kSampleTimeout).count()));
    }
  }
  std::printf(
      "Keys: until the byte reaches the host; a key while typing comes %lld ms after the one\n"
      "before. Echo: the host answers each of these keys at once, as a shell echoes it, until\n"
      "the answer shows. Output: host output that no key asked for, until it shows.\n",
      static_cast<long long>(kTypingInterval.count()));
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    const bool hasValue = i + 1 < argc;
    if (word == "--relay" && hasValue) return zel::bench::RelayToHost(std::atoi(argv[i + 1]));
    if (word == "--samples" && hasValue) {
      options.samples = std::max(1, std::atoi(argv[++i]));
    } else if (word == "--gap-ms" && hasValue) {
      options.gapMs = std::max(0, std::atoi(argv[++i]));
    } else if (word == "--cpu-seconds" && hasValue) {
      options.cpuSeconds = std::max(1, std::atoi(argv[++i]));
    } else if (word == "--only" && hasValue) {
      options.only = argv[++i];
    } else if (word == "--zel" && hasValue) {
      options.zel = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: zel_latency_bench [--samples N] [--gap-ms N] [--cpu-seconds N] "
                   "[--only zel|xterm] [--zel PROGRAM]\n");
      return 2;
    }
  }
  XServer x;
  if (!x.Usable()) {
    std::fprintf(
        stderr,
        "zel_latency_bench: needs a display with XTest; run it through scripts/bench.sh latency\n");
    return 2;
  }
  char pattern[] = "/tmp/zel-latency-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::filesystem::path dir = pattern;

  Figures zel, xterm;
  bool ok = true;
  if (options.only != "xterm") ok = MeasureZel(options, x, dir, zel) && ok;
  if (options.only != "zel") ok = MeasureXterm(options, x, dir, xterm) && ok;
  PrintReport(zel, xterm, options);
  if (ok) {
    std::filesystem::remove_all(dir);
  } else {
    std::printf("the programs' output is in %s\n", dir.c_str());
  }
  return ok ? 0 : 1;
}
