// The pictures of a button: each face (3D push button, flat box, icon, bitmap, invisible),
// pressed and not, with its text inside, above or below, in the colour that stands out.

#include "buttons/button_face.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "support/fake_platform.h"

namespace zel {
namespace {

using Op = test::FakeCanvas::Op;
using OpKind = test::FakeCanvas::OpKind;

constexpr Size kCell{8, 16};
constexpr Rgb kBlack = 0x000000;
constexpr Rgb kWhite = 0xFFFFFF;

ButtonDef Button(std::uint16_t flags, CellRect rect = {1, 1, 6, 2}, std::string text = "Go") {
  ButtonDef button;
  button.rect = rect;
  button.flags = flags;
  button.text = std::move(text);
  return button;
}

ButtonLook Look(Rgb face = 0xC0C0C0) {
  ButtonLook look;
  look.font.height = 12;
  look.face = face;
  look.textPen = 0x123456;
  look.borderText = 0x808080;
  return look;
}

test::FakeCanvas Draw(const ButtonDef& button, ControlFace face = ControlFace::Normal,
                      const ButtonLook& look = Look()) {
  test::FakeCanvas canvas;
  std::set<std::string> none;
  canvas.readablePictures = &none;
  DrawButtonFace(canvas, button, kCell, look, face);
  canvas.readablePictures = nullptr;
  return canvas;
}

bool HasLine(const test::FakeCanvas& canvas, Point from, Point to, Rgb colour) {
  return std::any_of(canvas.ops.begin(), canvas.ops.end(), [&](const Op& op) {
    return op.kind == OpKind::Line && op.from == from && op.to == to && op.colour == colour;
  });
}

// The lowest pixel row any drawing reaches, one past it.
int Bottom(const test::FakeCanvas& canvas) {
  int bottom = 0;
  for (const Op& op : canvas.ops) {
    if (op.kind == OpKind::Fill) bottom = std::max(bottom, op.rect.bottom);
    if (op.kind == OpKind::Line) bottom = std::max({bottom, op.from.y + 1, op.to.y});
  }
  return bottom;
}

TEST(ButtonFace, TextInsideTakesTheColourThatStandsOutFromTheFace) {
  struct Case {
    Rgb face;
    Rgb text;
  };
  const Case cases[] = {{0x000000, kWhite}, {0x800000, kWhite}, {0x008080, kWhite},
                        {0x000080, 0x00FF00}, {0x808080, 0x00FF00}, {0xC0C0C0, kBlack},
                        {0xFFFF00, kBlack}};
  for (const Case& c : cases) {
    EXPECT_EQ(ContrastColour(c.face), c.text) << std::hex << c.face;
    const test::FakeCanvas canvas = Draw(Button(0x21), ControlFace::Normal, Look(c.face));
    ASSERT_NE(canvas.FindText("Go"), nullptr);
    EXPECT_EQ(canvas.FindText("Go")->colour, c.text);
    EXPECT_NE((canvas.FindText("Go")->flags & ControlCanvas::kWordWrap), 0);
  }
}

TEST(ButtonFace, ThePushButtonStandsRaisedAndSinksWhenPressed) {
  // Six columns by two lines: 48 by 32 pixels.
  const test::FakeCanvas raised = Draw(Button(0x21));
  const test::FakeCanvas pressed = Draw(Button(0x21), ControlFace::Pressed);
  EXPECT_TRUE(HasLine(raised, {0, 0}, {48, 0}, kBlack));      // the frame
  EXPECT_TRUE(HasLine(raised, {1, 1}, {47, 1}, kWhite));      // the light edge
  EXPECT_FALSE(HasLine(pressed, {0, 0}, {48, 0}, kBlack));
  EXPECT_TRUE(HasLine(pressed, {2, 2}, {46, 2}, 0x123456));   // the inner edge in the text pen
  EXPECT_EQ(raised.Fills().front(), 0xC0C0C0u);
  // Pressed, the text moves a pixel right and down.
  EXPECT_EQ(pressed.FindText("Go")->rect.left, raised.FindText("Go")->rect.left + 1);
  EXPECT_EQ(pressed.FindText("Go")->rect.top, raised.FindText("Go")->rect.top + 1);
}

TEST(ButtonFace, FlatAndTrimmedFacesAreShorterThanTheirCells) {
  struct Case {
    const char* name;
    std::uint16_t flags;
    CellRect rect;
    int bottom;
  };
  const Case cases[] = {
      {"3D", 0x21, {1, 1, 6, 2}, 32},
      {"flat, two lines", 0x221, {1, 1, 6, 2}, 24},   // raised by half a cell
      {"flat, one line", 0x221, {1, 1, 6, 1}, 16},
      {"trimmed", 0x421, {1, 1, 6, 2}, 27},           // a third of a cell
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Bottom(Draw(Button(c.flags, c.rect))), c.bottom) << c.name;
  }
}

TEST(ButtonFace, AnIconFaceIsTheProgramsIconWithItsTextBelowOrAbove) {
  ButtonDef below = Button(0x42, {1, 1, 6, 4}, "Zel");
  below.pictureName = "zel_4";
  const test::FakeCanvas canvas = Draw(below);
  EXPECT_EQ(canvas.Texts(), (std::vector<std::string>{"4", "Zel"}));  // the tile, the caption
  const Op& caption = *canvas.FindText("Zel");
  EXPECT_EQ(caption.rect.top, 32);
  EXPECT_EQ((caption.rect.left + caption.rect.right) / 2, 16);  // centred on the icon
  EXPECT_EQ(caption.colour, 0x808080u);

  ButtonDef above = below;
  above.flags = 0x44;
  const test::FakeCanvas aboveCanvas = Draw(above);
  EXPECT_EQ(aboveCanvas.FindText("Zel")->rect.bottom, 12);  // a line of text, the icon under it
  EXPECT_EQ(aboveCanvas.ops.front().rect.top, 12 + 2);      // the tile, 2 pixels into the icon

  ButtonDef unknown = below;
  unknown.pictureName = "NO_SUCH_ICON";
  EXPECT_TRUE(Draw(unknown).ops.empty());  // a missing icon: nothing, no text either
}

TEST(ButtonFace, ABitmapThatCannotBeReadShowsTheStandIn) {
  ButtonDef button = Button(0x801, {1, 1, 6, 3}, "Pic");
  button.pictureName = "dir\\sky.bmp";
  const test::FakeCanvas canvas = Draw(button);
  EXPECT_EQ(canvas.picturesAsked, (std::vector<std::string>{"dir/sky.bmp"}));
  EXPECT_EQ(canvas.Texts(), (std::vector<std::string>{"?", "Pic"}));
  ButtonLook refused = Look();
  refused.pictureReadable = false;
  EXPECT_TRUE(Draw(button, ControlFace::Normal, refused).picturesAsked.empty());
}

TEST(ButtonFace, AnInvisibleButtonDrawsNothing) {
  EXPECT_TRUE(Draw(Button(0xA1)).ops.empty());
}

TEST(ButtonFace, ADisabledButtonsTextIsGrey) {
  ButtonDef button = Button(0x21);
  button.enabled = false;
  EXPECT_EQ(Draw(button).FindText("Go")->colour, 0x808080u);
  EXPECT_EQ(Draw(button, ControlFace::Normal, Look(0x808080)).FindText("Go")->colour, 0xC0C0C0u);
}

TEST(ButtonFace, EveryProgramIconDraws) {
  for (const char* name : {"MY_BUTTON", "MAINICON", "1DEFAULT", "ZEL_1", "ZEL_9", "TERMINAL_1",
                           "TERMINAL_3", "terminal_2"}) {
    test::FakeCanvas canvas;
    EXPECT_TRUE(DrawProgramIcon(canvas, Point{0, 0}, name)) << name;
    EXPECT_FALSE(canvas.ops.empty()) << name;
  }
  for (const char* name : {"ZEL_0", "ZEL_10", "TERMINAL_4", ""}) {
    test::FakeCanvas canvas;
    EXPECT_FALSE(DrawProgramIcon(canvas, Point{0, 0}, name)) << name;
  }
}

}  // namespace
}  // namespace zel
