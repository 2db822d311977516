// Drives the screen buffer with operations and arguments taken from the input: no sequence
// may crash or touch memory outside the planes, and the field queries always describe the
// field plane as it is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "terminal/screen_buffer.h"

namespace {

// Turns the fuzz bytes into operation arguments. One position moves forward through the input and
// never back, so what each read gives depends on the reads before it.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool More() const { return pos_ < size_; }
  // Past the end this gives 0 instead of failing, so an operation cut short by the end of the
  // input still runs, with zeros for its missing arguments.
  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  // Doubling the signed byte gives even numbers from -256 to 254, so positions and counts also
  // fall before and beyond an ordinary screen: 0x05 gives 10, 0xFB gives -10.
  int Signed() { return static_cast<int>(static_cast<std::int8_t>(Byte())) * 2; }
  // The first byte read is the length asked for. The result points into the input itself, not to a
  // copy, so it must not outlive the fuzzer's buffer.
  const std::uint8_t* Take(int* count) {
    const std::size_t n = std::min<std::size_t>(Byte(), size_ - pos_);
    const std::uint8_t* start = data_ + pos_;
    pos_ += n;
    *count = static_cast<int>(n);
    return start;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Every field the queries give lies on the screen, is made of unprotected cells, and has no
// more trailing blanks than cells; FieldsIn gives fields one after the other.
void CheckFields(const zel::ScreenBuffer& screen, zel::FieldReach reach) {
  const int columns = screen.TerminalColumns();
  int end = -1;
  for (const zel::FieldSpan& field :
       screen.FieldsIn(1, 1, columns, screen.TerminalLines(), reach)) {
    const int start = (field.line - 1) * columns + field.column - 1;
    // Fields may touch but not overlap: after one at offset 84 with length 10, the next may start
    // at 94 but not at 93. An entirely blank field is allowed, as trailingBlanks may equal the
    // length. Only with Line reach must a field end on its own line: at column 71 of 80, length 10
    // fits and 11 aborts.
    if (field.length < 1 || field.trailingBlanks > field.length || start < end ||
        start + field.length > columns * screen.TerminalLines() ||
        (reach == zel::FieldReach::Line && field.column + field.length - 1 > columns) ||
        !screen.Unprotected(field.column, field.line) ||
        static_cast<int>(screen.FieldText(field).size()) != field.length) {
      std::abort();
    }
    end = start + field.length;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  zel::ScreenBuffer screen;
  screen.ApplyBufferSize();
  // Each pass takes at least the operation byte, so the loop ends after at most as many operations
  // as there are input bytes.
  while (in.More()) {
    switch (in.Byte() % 25) {
      case 0: {
        int count = 0;
        const std::uint8_t* bytes = in.Take(&count);
        screen.WriteText(bytes, count);
        break;
      }
      // The first argument is read into a local because C++ leaves the order of evaluating call
      // arguments open; otherwise one input could mean different calls under different compilers.
      case 1: { const int c = in.Signed(); screen.GotoXY(c, in.Signed()); break; }
      case 2: { const int t = in.Signed(); screen.ScrollRegion(t, in.Signed()); break; }
      case 3: screen.ClearScreen(); break;
      case 4: screen.ClearToEndOfLine(); break;
      case 5: screen.ClearChars(in.Signed()); break;
      case 6: { const int n = in.Signed(); screen.FillChars(n, in.Byte()); break; }
      case 7: {
        const std::uint8_t attr = in.Byte();
        const int c = in.Signed(), l = in.Signed();
        screen.WriteAttrRun(attr, c, l, in.Signed());
        break;
      }
      case 8: {
        const auto colour = static_cast<std::uint16_t>(in.Byte() << 8 | in.Byte());
        const int c = in.Signed(), l = in.Signed();
        screen.WriteColourRun(colour, c, l, in.Signed());
        break;
      }
      case 9: { const int lines = in.Signed(); screen.SetBufferSize(lines, in.Signed() * 2); break; }
      case 10: screen.HoldScreenUpdates(); break;
      case 11: screen.ResumeScreenUpdates(); break;
      case 12: screen.SetColourCells(in.Byte() & 1); break;
      case 13: {
        // The results are dropped: these reads only have to survive positions off the screen.
        const int c = in.Signed();
        const int l = in.Signed();
        (void)screen.GetCellChar(c, l);
        (void)screen.GetCellColour(c, l);
        (void)screen.GetLineText(l);
        break;
      }
      // The loop goes on without another ApplyBufferSize, so the other operations must also cope
      // with the state Free leaves.
      case 14: screen.Free(); break;
      case 15: {
        int count = 0;
        const std::uint8_t* bytes = in.Take(&count);
        screen.WriteInLine(bytes, count);
        break;
      }
      case 16: screen.InsertCells(in.Signed()); break;
      case 17: screen.DeleteCells(in.Signed()); break;
      case 18: {
        const int line = in.Signed();
        // The remainder keeps the cast within the values 0 to 3.
        screen.SetLineSize(line, static_cast<zel::LineSize>(in.Byte() % 4));
        (void)screen.LineColumns(line);
        break;
      }
      case 19: screen.SetHostColumns(in.Signed() * 2); break;
      case 20: screen.SetScreenReverse(in.Byte() & 1); break;
      case 21: {
        const auto word = static_cast<std::uint16_t>(in.Byte() << 8 | in.Byte());
        const int c = in.Signed(), l = in.Signed();
        screen.WriteFieldRun(word, c, l, in.Signed());
        break;
      }
      case 22: {
        const auto bits = static_cast<std::uint16_t>(in.Byte());
        // The top bit chooses between setting and clearing, the low four are the bits to change:
        // 0x85 passes 0x05 with on true, 0x05 passes the same bits with on false.
        const bool on = (bits & 0x80) != 0;
        const int c = in.Signed(), l = in.Signed();
        screen.ChangeFieldBits(bits & 0x0F, on, c, l, in.Signed());
        break;
      }
      case 23: {
        const int c = in.Signed(), l = in.Signed();
        const auto reach = (in.Byte() & 1) != 0 ? zel::FieldReach::Screen : zel::FieldReach::Line;
        const zel::FieldSpan field = screen.FieldAt(c, l, reach);
        // A length of 0 means no field was found, which is a valid answer for any position; a
        // field may only be given for an unprotected cell.
        if (field.length > 0 && !screen.Unprotected(c, l)) std::abort();
        const int c2 = in.Signed();
        (void)screen.FieldsIn(c, l, c2, in.Signed(), reach);
        break;
      }
      case 24:
        // Both reaches are checked against the same state, and only when the input picks this
        // operation; nothing is checked after the loop.
        CheckFields(screen, zel::FieldReach::Line);
        CheckFields(screen, zel::FieldReach::Screen);
        break;
      default: screen.SetCurrentAttr(in.Byte()); break;
    }
  }
  return 0;
}
