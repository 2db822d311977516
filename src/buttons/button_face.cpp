#include "buttons/button_face.h"

#include <algorithm>
#include <array>

#include "terminal/file_names.h"
#include "terminal/text_helpers.h"

namespace zel {
namespace {

namespace flags = button_flags;

constexpr int kIconSize = 32;
constexpr Rgb kBlack = 0x000000;
constexpr Rgb kWhite = 0xFFFFFF;
constexpr Rgb kGrey = 0x808080;
constexpr Rgb kLightGrey = 0xC0C0C0;
constexpr Rgb kGreen = 0x00FF00;
constexpr Rgb kDarkBlue = 0x800000;
constexpr Rgb kDarkYellow = 0x008080;
constexpr Rgb kDarkRed = 0x000080;
constexpr Rgb kYellow = 0x00FFFF;

Rect Inset(const Rect& r, int by) {
  return Rect{r.left + by, r.top + by, std::max(r.left + by, r.right - by),
              std::max(r.top + by, r.bottom - by)};
}

Rect Moved(const Rect& r, int dx, int dy) {
  return Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

void Frame(ControlCanvas& canvas, const Rect& r, Rgb colour) {
  if (r.Empty()) return;
  canvas.DrawLine({r.left, r.top}, {r.right, r.top}, colour);
  canvas.DrawLine({r.left, r.top}, {r.left, r.bottom}, colour);
  canvas.DrawLine({r.right - 1, r.top}, {r.right - 1, r.bottom}, colour);
  canvas.DrawLine({r.left, r.bottom - 1}, {r.right, r.bottom - 1}, colour);
}

void TopLeftEdge(ControlCanvas& canvas, const Rect& r, Rgb colour) {
  if (r.Empty()) return;
  canvas.DrawLine({r.left, r.top}, {r.right, r.top}, colour);
  canvas.DrawLine({r.left, r.top}, {r.left, r.bottom}, colour);
}

// The 3D push button: raised with a frame and a light edge, or pressed flat into its shadow.
void DrawPushButton(ControlCanvas& canvas, const Rect& face, Rgb colour, Rgb textPen,
                    bool pressed) {
  const Rect edge = Inset(face, 1);
  const Rect inner = Inset(face, 2);
  canvas.FillRect(inner, colour);
  if (!pressed) {
    Frame(canvas, face, kBlack);
    TopLeftEdge(canvas, edge, kWhite);
  }
  TopLeftEdge(canvas, inner, pressed ? textPen : kWhite);
  // Two pixels of shadow along the right and bottom edges.
  canvas.FillRect(Rect{edge.right - 2, edge.top + 1, edge.right, edge.bottom}, kGrey);
  canvas.FillRect(Rect{edge.left + 1, edge.bottom - 2, edge.right, edge.bottom}, kGrey);
}

void DrawFlatBox(ControlCanvas& canvas, const Rect& face, Rgb colour) {
  canvas.FillRect(Inset(face, 1), colour);
  Frame(canvas, face, kBlack);
}

// A monitor: the frame, its screen with three lines of text, the stand.
void DrawMonitor(ControlCanvas& canvas, Point at, Rgb screen, Rgb text) {
  const auto box = [at](int l, int t, int r, int b) {
    return Rect{at.x + l, at.y + t, at.x + r, at.y + b};
  };
  canvas.FillRect(box(2, 2, 30, 24), kLightGrey);
  Frame(canvas, box(2, 2, 30, 24), kBlack);
  canvas.FillRect(box(5, 5, 27, 21), screen);
  constexpr std::array<int, 3> kLineEnds = {22, 18, 24};
  for (std::size_t row = 0; row < kLineEnds.size(); ++row) {
    const int y = at.y + 8 + static_cast<int>(row) * 4;
    canvas.DrawLine({at.x + 8, y}, {at.x + kLineEnds[row], y}, text);
  }
  canvas.FillRect(box(13, 24, 19, 27), kGrey);
  canvas.FillRect(box(8, 27, 24, 30), kGrey);
  Frame(canvas, box(8, 27, 24, 30), kBlack);
}

void DrawSmallButton(ControlCanvas& canvas, Point at) {
  const Rect face{at.x + 2, at.y + 7, at.x + 30, at.y + 25};
  DrawPushButton(canvas, face, kLightGrey, kBlack, false);
  canvas.FillRect(Rect{at.x + 9, at.y + 14, at.x + 22, at.y + 17}, kBlack);
}

void DrawNumberTile(ControlCanvas& canvas, Point at, char digit) {
  const Rect tile{at.x + 2, at.y + 2, at.x + 30, at.y + 30};
  canvas.FillRect(tile, kDarkBlue);
  Frame(canvas, tile, kWhite);
  FontRequest font;
  font.face = "Arial";
  font.height = 22;
  font.bold = true;
  font.fixedPitch = false;
  canvas.SelectFont(font);
  canvas.DrawText(tile, std::string(1, digit), kWhite,
                  ControlCanvas::kCentred | ControlCanvas::kMiddle);
}

int TextBand(ControlCanvas& canvas, const std::string& text) {
  return canvas.TextExtent(text.empty() ? std::string("X") : text, ControlCanvas::kMnemonic)
      .height;
}

// The face of a button in its cells, with room for a text line above or below it.
Rect FaceRect(const ButtonDef& button, Size cell, int band) {
  const Rect cells{0, 0, button.rect.Columns() * cell.width, button.rect.Lines() * cell.height};
  const bool above = (button.flags & flags::kTextAbove) != 0;
  const bool below = (button.flags & flags::kTextBelow) != 0;
  if ((button.flags & flags::kIconFace) != 0) {
    const int top = above ? band : 0;
    return Rect{0, top, kIconSize, top + kIconSize};
  }
  Rect face = cells;
  // A text above or below a face that fills its cells would fall outside the control.
  const int bands = (above ? 1 : 0) + (below ? 1 : 0);
  if (bands > 0 && cells.Height() - bands * band >= cell.height / 2) {
    if (above) face.top += band;
    if (below) face.bottom -= band;
  }
  const bool tall = button.rect.Lines() > 1;
  const bool wide = button.rect.Columns() > 1;
  if ((button.flags & flags::kFlatFace) != 0) {
    if (tall) face.bottom -= cell.height / 2;
  } else if ((button.flags & flags::kBitmapFace) == 0 && (button.flags & flags::kTrimmed) != 0) {
    if (tall) face.bottom -= cell.height / 3;
    if (wide) face.right -= cell.width / 3;
  }
  return face;
}

// Draws the face itself; false when nothing could be drawn (a missing icon), so that no text
// goes with it either.
bool DrawFace(ControlCanvas& canvas, const ButtonDef& button, const Rect& face,
              const ButtonLook& look, bool pressed) {
  const std::uint16_t f = button.flags;
  if ((f & flags::kIconFace) != 0) {
    return DrawProgramIcon(canvas, {face.left, face.top}, button.pictureName);
  }
  if ((f & flags::kBitmapFace) != 0) {
    const Rect box = pressed ? Inset(face, 2) : face;
    if (!look.pictureReadable || !canvas.DrawPictureFile(box, NativeFileName(button.pictureName))) {
      DrawMissingPicture(canvas, box);
    }
    return true;
  }
  if ((f & flags::kFlatFace) != 0) {
    DrawFlatBox(canvas, face, look.face);
    return true;
  }
  DrawPushButton(canvas, face, look.face, look.textPen, pressed);
  return true;
}

void DrawTexts(ControlCanvas& canvas, const ButtonDef& button, const Rect& face, int band,
               const ButtonLook& look, bool pressed) {
  const std::uint16_t f = button.flags;
  const Rgb disabled = look.face == kGrey ? kLightGrey : kGrey;
  const int middle = (f & flags::kIconFace) != 0 ? kIconSize / 2 : (face.left + face.right) / 2;
  const int half = canvas.TextExtent(button.text, ControlCanvas::kMnemonic).width / 2 + 2;
  const int line = ControlCanvas::kCentred | ControlCanvas::kMnemonic;
  const Rgb outside = button.enabled ? look.borderText : disabled;
  if ((f & flags::kTextBelow) != 0) {
    canvas.DrawText(Rect{middle - half, face.bottom, middle + half, face.bottom + band},
                    button.text, outside, line);
  }
  if ((f & flags::kTextAbove) != 0) {
    canvas.DrawText(Rect{middle - half, face.top - band, middle + half, face.top}, button.text,
                    outside, line);
  }
  if ((f & flags::kTextInside) != 0) {
    // Inside the edges across; down, a face one line high has room for its line only.
    const Rect inside{face.left + 3, face.top + 1, std::max(face.left + 3, face.right - 3),
                      std::max(face.top + 1, face.bottom - 1)};
    const Rect box = pressed ? Moved(inside, 1, 1) : inside;
    canvas.DrawText(box, button.text, button.enabled ? ContrastColour(look.face) : disabled,
                    line | ControlCanvas::kWordWrap | ControlCanvas::kMiddle);
  }
}

}  // namespace

Rgb ContrastColour(Rgb face) {
  switch (face) {
    case kBlack:
    case kDarkBlue:
    case kDarkYellow: return kWhite;
    case kDarkRed:
    case kGrey: return kGreen;
    default: return kBlack;
  }
}

void DrawButtonFace(ControlCanvas& canvas, const ButtonDef& button, Size cell,
                    const ButtonLook& look, ControlFace face) {
  if ((button.flags & flags::kInvisible) != 0) return;
  const bool pressed = face == ControlFace::Pressed;
  canvas.SelectFont(look.font);
  const int band = TextBand(canvas, button.text);
  const Rect faceRect = FaceRect(button, cell, band);
  if (!DrawFace(canvas, button, faceRect, look, pressed) || button.text.empty()) return;
  canvas.SelectFont(look.font);
  DrawTexts(canvas, button, faceRect, band, look, pressed);
}

bool DrawProgramIcon(ControlCanvas& canvas, Point at, const std::string& name) {
  const std::string icon = UpperCase(name);
  if (icon == "MY_BUTTON") {
    DrawSmallButton(canvas, at);
  } else if (icon == "MAINICON" || icon == "1DEFAULT") {
    DrawMonitor(canvas, at, kBlack, kGreen);
  } else if (icon.size() == 5 && BeginsWith(icon, "ZEL_") && icon[4] >= '1' && icon[4] <= '9') {
    DrawNumberTile(canvas, at, icon[4]);
  } else if (icon.size() == 10 && BeginsWith(icon, "TERMINAL_") && icon[9] >= '1' &&
             icon[9] <= '3') {
    constexpr std::array<Rgb, 3> kScreens = {kBlack, kWhite, kDarkBlue};
    constexpr std::array<Rgb, 3> kTexts = {kGreen, kBlack, kYellow};
    const auto index = static_cast<std::size_t>(icon[9] - '1');
    DrawMonitor(canvas, at, kScreens[index], kTexts[index]);
  } else {
    return false;
  }
  return true;
}

void DrawMissingPicture(ControlCanvas& canvas, const Rect& box) {
  canvas.FillRect(box, kLightGrey);
  Frame(canvas, box, kGrey);
  FontRequest font;
  font.face = "Arial";
  font.height = std::clamp(box.Height() * 2 / 3, 8, 40);
  font.bold = true;
  font.fixedPitch = false;
  canvas.SelectFont(font);
  canvas.DrawText(box, "?", kGrey, ControlCanvas::kCentred | ControlCanvas::kMiddle);
}

}  // namespace zel
