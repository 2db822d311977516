// Zel in this process: the program's own objects over the Qt platform, its window shown on
// the display, its line a raw TCP connection to the walk's host. Keys come through the X
// server into the window like any typed key.
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <array>
#include <thread>

#include "app/program_object.h"
#include "comm/port_types.h"
#include "platform/qt/qt_platform.h"
#include "terminal/screen_buffer.h"
#include "terminals.h"

namespace zel::screenwalk {

namespace {

// Windows-1252 0x80..0x9F; the rest of the upper half is Latin-1.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

// The DEC special graphics characters ` to ~ as Unicode, as xterm prints them.
constexpr std::u32string_view kDecGraphics =
    U"\u25C6\u2592\u2409\u240C\u240D\u240A\u00B0\u00B1\u2424\u240B\u2518\u2510\u250C\u2514"
    U"\u253C\u23BA\u23BB\u2500\u23BC\u23BD\u251C\u2524\u2534\u252C\u2502\u2264\u2265\u03C0"
    U"\u2260\u00A3\u00B7";

// The painter's glyph codes (below 0x20) and the DEC character each stands for (16, the
// checkerboard, is what older painters stored for a).
char DecCharacterOfGlyph(std::uint8_t code) {
  switch (code) {
    case 0: return '_';
    case 1: return 'l';
    case 2: return 'k';
    case 3: return 'm';
    case 4: return 'j';
    case 5: return 'w';
    case 6: return 'u';
    case 7: return 't';
    case 8: return 'v';
    case 9: return 'q';
    case 10: return 'x';
    case 11: return 'n';
    case 12: return 'o';
    case 13: return 'p';
    case 14: return 'r';
    case 15: return 's';
    case 16: return 'a';
    default: return 0;
  }
}

screenwalk::LineSize SizeOf(zel::LineSize size) {
  switch (size) {
    case zel::LineSize::DoubleWidth: return screenwalk::LineSize::DoubleWidth;
    case zel::LineSize::DoubleHeightTop: return screenwalk::LineSize::DoubleTop;
    case zel::LineSize::DoubleHeightBottom: return screenwalk::LineSize::DoubleBottom;
    case zel::LineSize::Single: break;
  }
  return screenwalk::LineSize::Single;
}

class ZelTerminal final : public Terminal {
 public:
  explicit ZelTerminal(const TerminalOptions& options) : options_(options) {}
  ~ZelTerminal() override { Stop(); }

  bool Start(int port) override {
    qt_ = std::make_unique<QtPlatform>(false);
    program_ = std::make_unique<Program>(qt_->platform, std::vector<std::string>{});
    Program& p = *program_;
    p.window.Initialise();
    p.parts.InitialiseWindowModule();
    p.screen.SetTerminalSize(80, 24);
    p.parts.SetSessionDefaults();
    p.window.startMaximised = false;
    p.receive.emulation().SetTerminalType(options_.terminalType, false);
    p.screen.ApplyBufferSize();
    p.lineSettings.currentPort = kPortNetwork;
    p.lineSettings.hostName = "127.0.0.1";
    p.lineSettings.hostPort = port;
    if (!p.port.OpenWithDialogs()) return false;
    Run(std::chrono::milliseconds(300));  // the window shows
    return true;
  }

  Window XWindow() const override {
    return static_cast<Window>(qt_->windows.Widget()->window()->winId());
  }

  bool HasFocus() const override {
    const QWidget* top = qt_->windows.Widget()->window();
    return top->isVisible() && QGuiApplication::focusWindow() == top->windowHandle();
  }

  Area TextArea() const override {
    const Program& p = *program_;
    const QWidget* client = qt_->windows.Widget();
    const QPoint origin = client->mapTo(client->window(), QPoint(0, 0));
    const int left = p.painter.CellToPixelX(1);
    const int top = p.painter.CellToPixelY(1);
    return {origin.x() + left, origin.y() + top,
            p.painter.CellToPixelX(p.screen.TerminalColumns() + 1) - left,
            p.painter.CellToPixelY(p.screen.TerminalLines() + 1) - top};
  }

  void Run(std::chrono::milliseconds time) override {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end && !program_->mainLoop.SessionOver()) {
      // An empty message keeps the idle cycle from sleeping past the time given.
      Message wake;
      qt_->windows.PostMessage(wake);
      program_->mainLoop.Cycle();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  std::vector<ScreenRow> Rows() override {
    const ScreenBuffer& screen = program_->screen;
    std::vector<ScreenRow> rows;
    for (int line = 1; line <= screen.TerminalLines(); ++line) {
      ScreenRow row;
      for (int column = 1; column <= screen.TerminalColumns(); ++column) {
        const std::uint8_t attr = screen.GetCellAttr(column, line);
        row.text += ZelCellCharacter(screen.GetCellChar(column, line), attr);
        std::uint8_t r = 0;
        if ((attr & kAttrHigh) != 0) r |= kBold;
        if ((attr & kAttrUnderline) != 0) r |= kUnderline;
        if ((attr & kAttrDim) != 0) r |= kBlink;
        if ((attr & kAttrReverse) != 0) r |= kReverse;
        row.renditions.push_back(r);
      }
      row.size = SizeOf(screen.GetLineSize(line));
      rows.push_back(std::move(row));
    }
    return rows;
  }

  int Columns() const override { return program_->screen.TerminalColumns(); }

  void Stop() override {
    if (program_) program_->port.Close();
    program_.reset();
    qt_.reset();
  }

 private:
  TerminalOptions options_;
  std::unique_ptr<QtPlatform> qt_;
  std::unique_ptr<Program> program_;
};

}  // namespace

char32_t ZelCellCharacter(std::uint8_t byte, std::uint8_t attr) {
  if ((attr & kAttrLineGraphics) != 0) {
    // The painter turns the boxes and scan lines into glyph codes and draws the other bytes
    // of the set (` to i, y to ~) by their own glyphs.
    const char dec = byte < 0x20 ? DecCharacterOfGlyph(byte)
                     : byte >= 0x60 && byte <= 0x7E ? static_cast<char>(byte)
                                                    : 0;
    if (dec == '_') return U' ';
    if (dec != 0) return kDecGraphics[static_cast<std::size_t>(dec - '`')];
  }
  if (byte < 0x20) return U' ';
  if (byte >= 0x80 && byte < 0xA0) return kCp1252High[byte - 0x80];
  return byte;
}

std::unique_ptr<Terminal> MakeZel(const TerminalOptions& options) {
  return std::make_unique<ZelTerminal>(options);
}

}  // namespace zel::screenwalk
