// xterm as a VT100 (-ti vt100), black on cyan like Zel, running this program's relay to the
// walk's host. Its screen is read through its print-immediate action, bound to Ctrl+F12 and
// typed like any key, which writes the screen with its renditions and line sizes to a file
// (print mode 2: with mode 1 xterm leaves out the reverse of cells that have colours).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "terminals.h"
#include "x_keys.h"
#include "xterm_print.h"

namespace zel::screenwalk {

namespace {

namespace fs = std::filesystem;

class XtermTerminal final : public Terminal {
 public:
  XtermTerminal(const TerminalOptions& options, XKeys& keys) : options_(options), keys_(keys) {}
  ~XtermTerminal() override { Stop(); }

  bool Start(int port) override {
    printPrefix_ = (fs::path(options_.workDir) / "xterm-print-").string();
    const std::string port_ = std::to_string(port);
    const std::vector<std::string> words = {
        options_.xtermProgram, "-ti", "vt100", "-tn", "vt100", "-geometry", "80x24",
        "-fg", "black", "-bg", "cyan", "-u8",
        "-xrm", "XTerm*c132: true",
        "-xrm", "XTerm*numLock: false",
        "-xrm", "XTerm*printFileImmediate: " + printPrefix_,
        "-xrm", "XTerm*printModeImmediate: 2",
        "-xrm", "XTerm*printOptsImmediate: 1",
        "-xrm", "XTerm*VT100.translations: #override Ctrl<Key>F12: print-immediate()",
        "-e", options_.self, "--relay", port_};
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      setenv("LC_ALL", "C.UTF-8", 1);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    if (pid_ < 0) return false;
    const std::optional<Window> window = keys_.FindWindow(pid_, 10000);
    if (!window) return false;
    window_ = *window;
    XWindowAttributes a{};
    XGetWindowAttributes(keys_.XDisplay(), window_, &a);
    width80_ = a.width;
    return true;
  }

  Window XWindow() const override { return window_; }
  bool HasFocus() const override {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(keys_.XDisplay(), &focus, &revert);
    return focus == window_;
  }

  // The cells fill the window but for a border of 2 pixels.
  Area TextArea() const override {
    XWindowAttributes a{};
    XGetWindowAttributes(keys_.XDisplay(), window_, &a);
    return {2, 2, a.width - 4, a.height - 4};
  }

  void Run(std::chrono::milliseconds time) override { std::this_thread::sleep_for(time); }

  std::vector<ScreenRow> Rows() override {
    for (const auto& entry : fs::directory_iterator(options_.workDir)) {
      if (entry.path().string().rfind(printPrefix_, 0) == 0) fs::remove(entry.path());
    }
    keys_.Focus(window_);
    keys_.PressNamed("Ctrl+F12");
    // The file is written at once; it is complete when its size stops growing.
    std::string bytes;
    std::uintmax_t lastSize = 0;
    for (int i = 0; i < 200; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      for (const auto& entry : fs::directory_iterator(options_.workDir)) {
        if (entry.path().string().rfind(printPrefix_, 0) != 0) continue;
        const std::uintmax_t size = fs::file_size(entry.path());
        if (size > 0 && size == lastSize) {
          std::ifstream in(entry.path(), std::ios::binary);
          std::ostringstream content;
          content << in.rdbuf();
          bytes = content.str();
        }
        lastSize = size;
      }
      if (!bytes.empty()) break;
    }
    return ParseXtermPrint(bytes);
  }

  // 80 or 132 (the host's DECCOLM), told by the window's width against its width at the start.
  int Columns() const override {
    XWindowAttributes a{};
    XGetWindowAttributes(keys_.XDisplay(), window_, &a);
    return a.width > width80_ * 13 / 10 ? 132 : 80;
  }

  void Stop() override {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  TerminalOptions options_;
  XKeys& keys_;
  pid_t pid_ = -1;
  Window window_ = 0;
  std::string printPrefix_;
  int width80_ = 0;
};

}  // namespace

std::unique_ptr<Terminal> MakeXterm(const TerminalOptions& options, XKeys& keys) {
  return std::make_unique<XtermTerminal>(options, keys);
}

}  // namespace zel::screenwalk
