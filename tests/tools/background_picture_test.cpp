// The background picture: the bitmap header rules, indexed bitmaps read here (depths, row
// order and padding, the colour table, a file too short), the loader's fallback "WHAT" and the
// built-in pictures, the painter drawing the picture behind the text (normal cells over it,
// reverse and coloured ones filled, no picture scrolled), and the host's picture never named
// for the next start.

#include "tools/background_picture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "app/program_object.h"
#include "app/settings_binding.h"
#include "support/fake_lines.h"
#include "support/fake_platform.h"
#include "support/temporary_directory.h"
#include "support/terminal_rig.h"
#include "tools/bmp_reader.h"
#include "tools/built_in_pictures.h"

namespace zel {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// A bitmap file: the rows' indices given from the top, stored as the file stores them.
struct BmpSpec {
  int width = 2;
  int height = 2;
  int bits = 8;
  std::vector<Rgb> palette = {MakeRgb(255, 0, 0), MakeRgb(0, 255, 0), MakeRgb(0, 0, 255)};
  std::vector<std::vector<int>> rows = {{0, 1}, {2, 0}};
  bool topDown = false;
  std::uint32_t counted = 0;    // the header's colour count (0: 1 << bits)
  std::uint32_t headerSize = 40;
  std::uint32_t compression = 0;
  std::size_t gap = 0;          // bytes between the table and the pixels (offset says so)
};

Bytes MakeBmp(const BmpSpec& s) {
  const std::size_t entries = s.counted != 0 ? s.counted : s.bits <= 8 ? std::size_t{1} << s.bits : 0;
  const std::size_t stride = static_cast<std::size_t>((s.width * s.bits + 31) / 32 * 4);
  const std::size_t pixelsAt = 54 + entries * 4 + s.gap;
  Bytes b(pixelsAt + stride * static_cast<std::size_t>(s.height), 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<std::uint32_t>(b.size()));
  Put32(b, 10, static_cast<std::uint32_t>(pixelsAt));
  Put32(b, 14, s.headerSize);
  Put32(b, 18, static_cast<std::uint32_t>(s.width));
  Put32(b, 22, static_cast<std::uint32_t>(s.topDown ? -s.height : s.height));
  Put16(b, 26, 1);
  Put16(b, 28, static_cast<std::uint16_t>(s.bits));
  Put32(b, 30, s.compression);
  Put32(b, 46, s.counted);
  for (std::size_t i = 0; i < s.palette.size() && i < entries; ++i) {
    b[54 + i * 4] = static_cast<std::uint8_t>(BlueOf(s.palette[i]));
    b[54 + i * 4 + 1] = static_cast<std::uint8_t>(GreenOf(s.palette[i]));
    b[54 + i * 4 + 2] = static_cast<std::uint8_t>(RedOf(s.palette[i]));
  }
  if (s.bits > 8) return b;  // the pixels of a deeper bitmap are left black
  for (int y = 0; y < s.height; ++y) {
    const std::size_t stored = static_cast<std::size_t>(s.topDown ? y : s.height - 1 - y);
    for (int x = 0; x < s.width; ++x) {
      const auto bit = static_cast<std::size_t>(x * s.bits);
      const auto index = static_cast<unsigned>(s.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
      b[pixelsAt + stored * stride + bit / 8] |=
          static_cast<std::uint8_t>(index << (8 - s.bits - static_cast<int>(bit % 8)));
    }
  }
  return b;
}

void WriteBytes(const std::string& name, const Bytes& bytes) {
  std::ofstream(name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<Rgb> Pixels(const PictureImage& p) { return p.pixels; }

const Rgb kRed = MakeRgb(255, 0, 0), kGreen = MakeRgb(0, 255, 0), kBlue = MakeRgb(0, 0, 255);

// One header and what its first bytes say.
struct KindCase {
  const char* name;
  BmpSpec spec;
  BmpKind kind;
};

void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }

class BmpHeaders : public testing::TestWithParam<KindCase> {};

TEST_P(BmpHeaders, SayWhoReadsThePicture) {
  EXPECT_EQ(ClassifyBmp(MakeBmp(GetParam().spec)), GetParam().kind);
}

BmpSpec With(void (*change)(BmpSpec&)) {
  BmpSpec spec;
  change(spec);
  return spec;
}

const KindCase kKinds[] = {
    {"EightBits", BmpSpec{}, BmpKind::Indexed},
    {"OneBit", With([](BmpSpec& s) { s.bits = 1; s.rows = {{0, 1}, {1, 0}}; }), BmpKind::Indexed},
    {"TwentyFourBits", With([](BmpSpec& s) { s.bits = 24; s.rows = {{0, 0}, {0, 0}}; }),
     BmpKind::Other},
    {"AVersion5Header", With([](BmpSpec& s) { s.headerSize = 124; }), BmpKind::Other},
    {"ACoreHeader", With([](BmpSpec& s) { s.headerSize = 12; }), BmpKind::Other},
};

INSTANTIATE_TEST_SUITE_P(Kinds, BmpHeaders, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<KindCase>& param) {
                           return std::string(param.param.name);
                         });

TEST(BmpReader, NotABitmapIsTheToolkitsToRead) {
  EXPECT_EQ(ClassifyBmp(Bytes{'B', 'M'}), BmpKind::NotABitmap);
  Bytes png(60, 0);
  png[0] = 0x89;
  png[1] = 'P';
  EXPECT_EQ(ClassifyBmp(png), BmpKind::NotABitmap);
}

TEST(BmpReader, RowsAreReadFromTheBottomOrTheTopWithTheirColours) {
  std::optional<PictureImage> picture = ReadIndexedBmp(MakeBmp(BmpSpec{}));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 2);
  EXPECT_EQ(picture->height, 2);
  EXPECT_EQ(Pixels(*picture), (std::vector<Rgb>{kRed, kGreen, kBlue, kRed}));
  BmpSpec topDown;
  topDown.topDown = true;
  EXPECT_EQ(Pixels(*ReadIndexedBmp(MakeBmp(topDown))), (std::vector<Rgb>{kRed, kGreen, kBlue, kRed}));
}

TEST(BmpReader, EveryIndexedDepthWithItsRowPadding) {
  for (const int bits : {1, 2, 4, 8}) {
    SCOPED_TRACE(bits);
    BmpSpec spec;
    spec.bits = bits;
    spec.width = 5;  // rows padded to 4 bytes
    spec.height = 3;
    spec.rows = {{0, 1, 0, 1, 1}, {1, 1, 0, 0, 0}, {0, 0, 0, 0, 1}};
    const std::optional<PictureImage> picture = ReadIndexedBmp(MakeBmp(spec));
    ASSERT_TRUE(picture);
    std::vector<Rgb> wanted;
    for (const auto& row : spec.rows) {
      for (const int index : row) wanted.push_back(index == 0 ? kRed : kGreen);
    }
    EXPECT_EQ(Pixels(*picture), wanted);
  }
}

TEST(BmpReader, ATableOfFewerColoursAndPixelsWhereTheFileHeaderSays) {
  BmpSpec spec;
  spec.counted = 3;
  spec.gap = 6;
  spec.rows = {{2, 1}, {0, 5}};
  const std::optional<PictureImage> picture = ReadIndexedBmp(MakeBmp(spec));
  ASSERT_TRUE(picture);
  EXPECT_EQ(Pixels(*picture), (std::vector<Rgb>{kBlue, kGreen, kRed, 0}))
      << "an index beyond the table is black";
}

TEST(BmpReader, BitmapsItCannotReadAreRefused) {
  BmpSpec compressed;
  compressed.compression = 1;
  EXPECT_FALSE(ReadIndexedBmp(MakeBmp(compressed)));
  Bytes cut = MakeBmp(BmpSpec{});
  cut.pop_back();
  EXPECT_FALSE(ReadIndexedBmp(cut)) << "too short for its pixels";
  BmpSpec huge;
  Bytes header = MakeBmp(huge);
  Put32(header, 18, 30000);
  Put32(header, 22, 30000);
  EXPECT_FALSE(ReadIndexedBmp(header));
  Put32(header, 18, 0);
  EXPECT_FALSE(ReadIndexedBmp(header));
  BmpSpec deep;
  deep.bits = 3;
  EXPECT_FALSE(ReadIndexedBmp(MakeBmp(deep)));
}

// A toolkit reader that gives a 1 by 1 picture of one colour for anything.
struct OneColourReader final : PictureReader {
  std::optional<PictureImage> DecodePicture(std::span<const std::uint8_t> bytes) override {
    ++calls;
    if (bytes.empty()) return std::nullopt;
    return PictureImage{1, 1, {kBlue}, 0};
  }
  int calls = 0;
};

class PictureLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(here.Made()); }
  test::TemporaryDirectory here{test::TemporaryDirectory::Enter::Yes};
  OneColourReader toolkit;
  PictureLoader loader{&toolkit};
};

TEST_F(PictureLoaderTest, AnEightBitFileOf300By200IsReadHereWithItsSize) {
  BmpSpec spec;
  spec.width = 300;
  spec.height = 200;
  spec.rows.assign(200, std::vector<int>(300, 1));
  WriteBytes("big.bmp", MakeBmp(spec));
  const std::optional<Picture> picture = loader.Load("big.bmp");
  ASSERT_TRUE(picture);
  EXPECT_TRUE(picture->fromFile);
  EXPECT_EQ(picture->width, 300);
  EXPECT_EQ(picture->height, 200);
  EXPECT_EQ(picture->image->At(299, 199), kGreen);
  EXPECT_EQ(toolkit.calls, 0);
}

TEST_F(PictureLoaderTest, OtherPicturesGoToTheToolkitAndWithoutOneGiveTheFallback) {
  BmpSpec spec;
  spec.bits = 24;
  spec.rows = {{0, 0}, {0, 0}};
  WriteBytes("deep.bmp", MakeBmp(spec));
  WriteBytes("photo.png", Bytes{0x89, 'P', 'N', 'G'});
  EXPECT_EQ(loader.Load("deep.bmp")->image->At(0, 0), kBlue);
  EXPECT_TRUE(loader.Load("photo.png")->fromFile);
  PictureLoader alone(nullptr);
  const std::optional<Picture> fallback = alone.Load("deep.bmp");
  ASSERT_TRUE(fallback);
  EXPECT_FALSE(fallback->fromFile);
  EXPECT_EQ(fallback->name, "WHAT");
  EXPECT_EQ(fallback->width, 64);
}

TEST_F(PictureLoaderTest, AMissingOrBadFileGivesWhatAndBuiltInNamesLoadInAnyCase) {
  std::ofstream("empty.bmp") << "";
  for (const char* bad : {"missing.bmp", "empty.bmp", "", "."}) {
    SCOPED_TRACE(bad);
    const std::optional<Picture> picture = loader.Load(bad);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->name, "WHAT");
  }
  for (const std::string& name : BuiltInPictureNames()) {
    EXPECT_EQ(loader.Load(LowerCase(name))->name, LowerCase(name));
  }
  EXPECT_EQ(loader.Load("missing.bmp;sky")->name, "sky") << "the first of the list that loads";
  EXPECT_NE(loader.Load("sky")->image->serial, loader.Load("sky")->image->serial);
}

TEST(BuiltInPictures, AreSixtyFourSquareAndWhatShowsAMark) {
  const std::optional<PictureImage> what = BuiltInPicture("What");
  ASSERT_TRUE(what);
  EXPECT_EQ(what->width, kBuiltInPictureSize);
  EXPECT_EQ(what->pixels.size(), 64u * 64u);
  EXPECT_NE(what->At(32, 52), what->At(10, 52)) << "the dot of the question mark";
  EXPECT_FALSE(BuiltInPicture("NOSUCH"));
}

// The painter with a picture: the picture over the frame, normal cells drawn over it, cells
// with reverse video or a background colour of their own filled.
class PicturePainting : public ::testing::Test, protected test::TerminalRig {
 protected:
  void SetUp() override {
    colours.Initialise();
    screen.SetTerminalSize(20, 3);
    screen.ApplyBufferSize();
    window.CreateTerminalWindow();
    picture = *BuiltInPicture("SKY");
    picture.serial = 7;
    painter.SetBackground(&picture);
    surface().Reset();
  }
  test::FakeSurface& surface() { return fake.windows.surface; }
  const test::FakeSurface::TextRun* RunWith(const std::string& text) const {
    for (const auto& run : fake.windows.surface.runs) {
      if (run.text.find(text) != std::string::npos) return &run;
    }
    return nullptr;
  }
  PictureImage picture;
};

TEST_F(PicturePainting, ARepaintStretchesThePictureAndDrawsNormalTextOverIt) {
  screen.WriteString("plain ");
  screen.SetCurrentAttr(kAttrReverse);
  screen.WriteString("reversed");
  surface().Reset();
  painter.WindowPaint(Rect{});
  ASSERT_FALSE(surface().pictures.empty());
  const test::FakeSurface::PictureOp& whole = surface().pictures.front();
  EXPECT_EQ(whole.serial, 7u);
  EXPECT_EQ(whole.destination, painter.PictureRect());
  const Rect frame = painter.TerminalFrame();
  EXPECT_EQ(whole.destination, (Rect{frame.left + 2, frame.top + 2, frame.right - 2, frame.bottom - 2}));
  ASSERT_NE(RunWith("plain"), nullptr);
  EXPECT_TRUE(RunWith("plain")->over);
  ASSERT_NE(RunWith("reversed"), nullptr);
  EXPECT_FALSE(RunWith("reversed")->over) << "reverse video keeps its fill";
}

TEST_F(PicturePainting, AWriteRestoresThePictureUnderItsSpanBeforeItsText) {
  screen.GotoXY(3, 2);
  screen.WriteString("ab");
  ASSERT_EQ(surface().pictures.size(), 1u);
  const Rect span{painter.CellToPixelX(3), painter.CellToPixelY(2), painter.CellToPixelX(5),
                  painter.CellToPixelY(3)};
  EXPECT_EQ(surface().pictures[0].clip, span);
  EXPECT_TRUE(RunWith("ab")->over);
}

TEST_F(PicturePainting, ACellWithItsOwnBackgroundColourOrHighIntensityIsFilled) {
  screen.SetColourCells(true);
  screen.SetCurrentColour(0x0102);
  screen.WriteString("coloured");
  screen.SetCurrentColour(0x0100);
  screen.SetCurrentAttr(kAttrHigh);
  screen.WriteString("bright");
  EXPECT_FALSE(RunWith("coloured")->over);
  EXPECT_FALSE(RunWith("bright")->over);
  EXPECT_TRUE(surface().pictures.empty());
}

TEST_F(PicturePainting, ScrollingDrawsTheLinesAgainInsteadOfMovingThePicture) {
  screen.WriteString("one\rtwo\rthree\r");
  EXPECT_TRUE(surface().scrolls.empty());
  painter.SetBackground(nullptr);
  screen.WriteString("four\r");
  EXPECT_FALSE(surface().scrolls.empty()) << "without a picture the picture is scrolled";
}

// The whole program: the host's picture is shown but is not the next start's.
class ProgramPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(here.Made());
    program.parts.InitialiseWindowModule();
    program.screen.ApplyBufferSize();
    program.lineSettings.currentPort = kPortNetwork;
    program.lineSettings.hostName = "10.1.2.3";
    program.lineSettings.hostPort = 2000;
    ASSERT_TRUE(program.port.OpenWithDialogs());
  }
  void HostSends(const std::string& bytes) {
    test::HostDelivers(fake.lines.peer, fake.windows, bytes);
    for (int i = 0; i < 20; ++i) {
      fake.clock.now += 60;
      program.mainLoop.Cycle();
    }
  }
  std::string SavedName() {
    SettingsRecord record;
    GatherSettings(program, record);
    return record.pictureFile;
  }

  test::TemporaryDirectory here{test::TemporaryDirectory::Enter::Yes};
  test::FakePlatform fake;
  Program program{fake.platform, {}};
};

TEST_F(ProgramPictureTest, TheUsersPictureIsKeptAndAHostsIsShownOnly) {
  WriteBytes("mine.bmp", MakeBmp(BmpSpec{}));
  WriteBytes("hosts.bmp", MakeBmp(BmpSpec{}));
  program.parts.QueueScriptCommand("PAINT mine.bmp");
  HostSends("");
  EXPECT_EQ(program.picture.Name(), "mine.bmp");
  EXPECT_EQ(SavedName(), "mine.bmp");
  EXPECT_EQ(program.painter.Background(), program.picture.Shown()->image.get());
  HostSends("\x1B%P hosts.bmp\x01");
  EXPECT_EQ(program.picture.Name(), "hosts.bmp");
  EXPECT_EQ(SavedName(), "mine.bmp") << "the host chooses nothing for the next start";
  HostSends("\x1B% CLEAR PICTURES\x01");
  EXPECT_FALSE(program.picture.HasPicture());
  EXPECT_EQ(SavedName(), "mine.bmp");
  program.commands.DispatchCommand(912);
  EXPECT_EQ(SavedName(), "mine.bmp") << "removing none does nothing";
  program.parts.QueueScriptCommand("PAINT RES sky");
  HostSends("");
  EXPECT_EQ(program.picture.Name(), ";sky");
  program.commands.DispatchCommand(912);
  EXPECT_FALSE(program.picture.HasPicture());
  EXPECT_EQ(SavedName(), "");
  EXPECT_EQ(program.painter.Background(), nullptr);
}

TEST_F(ProgramPictureTest, PickingAskedForAPictureFileAndACancelKeepsThePictureShown) {
  program.picture.SetBackgroundPicture("SKY");
  fake.dialogs.fileAnswers.push_back({FileDialogStatus::Cancelled, ""});
  program.commands.DispatchCommand(911);
  ASSERT_EQ(fake.dialogs.fileDialogs.size(), 1u);
  EXPECT_EQ(fake.dialogs.fileDialogs[0].title, "Pick a picture for background");
  EXPECT_TRUE(program.picture.HasPicture());
  WriteBytes("chosen.bmp", MakeBmp(BmpSpec{}));
  fake.dialogs.fileAnswers.push_back({FileDialogStatus::Chosen, "chosen.bmp"});
  program.commands.DispatchCommand(911);
  EXPECT_EQ(program.picture.Name(), "chosen.bmp");
  EXPECT_TRUE(program.picture.Shown()->fromFile);
}

TEST_F(ProgramPictureTest, ThePictureOfTheSettingsOrTheCommandLineIsShownAtTheStart) {
  Program started(fake.platform, {"PIC", "SKY"});
  started.parts.ParseCommandLine(1);
  started.parts.LoadRequestedPictureAndButtons();
  EXPECT_EQ(started.picture.Name(), "SKY");
  started.parts.ReleaseSessionResources();
  EXPECT_FALSE(started.picture.HasPicture());
  EXPECT_EQ(started.picture.SettingsName(), "SKY") << "the name outlives the session";
}

}  // namespace
}  // namespace zel
