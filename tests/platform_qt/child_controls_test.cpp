// The child controls of the terminal window on Qt: owner-drawn pictures, the pressed face
// shown while the mouse holds the control down, clicks posted as Command messages, the
// arrange mode's drags snapped to the cells, and picture files read safely.

#include "platform/qt/qt_child_controls.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <string>
#include <vector>

#include "support/temporary_directory.h"
#include "test_util.h"

namespace zel {
namespace {

constexpr Rgb kRed = 0x0000FF;
constexpr Rgb kBlue = 0xFF0000;

struct Window {
  Window() {
    WindowCreateParams params;
    params.width = 400;
    params.height = 300;
    int error = 0;
    created = windows.Create(params, &error);
    windows.Show(ShowState::Normal);
    test::Drain(windows);
  }
  ButtonControl* Control(int id) { return windows.QtControls().Control(id); }
  // Both pictures filled, the normal one red and the pressed one blue.
  void Paint(int id) {
    ChildControls& controls = windows.Controls();
    ControlCanvas* normal = controls.BeginDraw(id, ControlFace::Normal);
    normal->FillRect(Rect{0, 0, 100, 100}, kRed);
    controls.EndDraw(id);
    ControlCanvas* pressed = controls.BeginDraw(id, ControlFace::Pressed);
    pressed->FillRect(Rect{0, 0, 100, 100}, kBlue);
    controls.EndDraw(id);
  }
  QColor Shown(int id) {
    ButtonControl* control = Control(id);
    return control->grab().toImage().pixelColor(control->width() / 2, control->height() / 2);
  }

  QtWindowSystem windows{true};
  bool created = false;
};

void Mouse(QWidget& widget, QEvent::Type type, Qt::MouseButton button, QPoint at,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
  const Qt::MouseButton changed = type == QEvent::MouseMove ? Qt::NoButton : button;
  QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), changed, held, modifiers);
  QCoreApplication::sendEvent(&widget, &event);
}

std::vector<Message> Commands(QtWindowSystem& windows) {
  std::vector<Message> commands;
  for (const Message& m : test::Drain(windows)) {
    if (m.kind == MessageKind::Command) commands.push_back(m);
  }
  return commands;
}

TEST(ChildControls, AControlIsAChildOfTheClientAreaAtItsPlace) {
  Window w;
  ASSERT_TRUE(w.created);
  ChildControls& controls = w.windows.Controls();
  ASSERT_TRUE(controls.CreateControl(7, Rect{20, 30, 67, 61}));
  EXPECT_FALSE(controls.CreateControl(7, Rect{0, 0, 5, 5}));  // the id is taken
  ButtonControl* control = w.Control(7);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->parentWidget(), w.windows.Widget());
  EXPECT_EQ(control->geometry(), QRect(20, 30, 47, 31));
  EXPECT_EQ(controls.ControlRect(7), (Rect{20, 30, 67, 61}));
  EXPECT_EQ(control->focusPolicy(), Qt::NoFocus);  // the terminal keeps the keys
  controls.MoveControl(7, Rect{100, 10, 110, 20});
  EXPECT_EQ(control->geometry(), QRect(100, 10, 10, 10));
  controls.ShowControl(7, false);
  EXPECT_TRUE(control->isHidden());
  // A control far too large is cut to the largest size.
  controls.MoveControl(7, Rect{0, 0, 1'000'000, 50});
  EXPECT_EQ(control->width(), QtChildControls::kMaxSide);
  controls.DestroyControl(7);
  EXPECT_EQ(w.Control(7), nullptr);
}

TEST(ChildControls, NoWindowNoControlAndTheWindowTakesItsControlsAlong) {
  QtWindowSystem windows(true);
  EXPECT_FALSE(windows.Controls().CreateControl(1, Rect{0, 0, 10, 10}));
  WindowCreateParams params;
  int error = 0;
  ASSERT_TRUE(windows.Create(params, &error));
  ASSERT_TRUE(windows.Controls().CreateControl(1, Rect{0, 0, 10, 10}));
  windows.Destroy();
  EXPECT_EQ(windows.QtControls().Control(1), nullptr);
  EXPECT_EQ(windows.Controls().BeginDraw(1, ControlFace::Normal), nullptr);
}

TEST(ChildControls, ThePressedPictureShowsWhileTheButtonIsHeldAndTheReleaseClicks) {
  Window w;
  ASSERT_TRUE(w.windows.Controls().CreateControl(3, Rect{10, 10, 60, 40}));
  w.Paint(3);
  ButtonControl& control = *w.Control(3);
  EXPECT_EQ(w.Shown(3), QColor(255, 0, 0));
  Mouse(control, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 5));
  EXPECT_EQ(w.Shown(3), QColor(0, 0, 255));
  EXPECT_TRUE(Commands(w.windows).empty());  // nothing until the release
  Mouse(control, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(5, 5), Qt::ShiftModifier);
  EXPECT_EQ(w.Shown(3), QColor(255, 0, 0));
  std::vector<Message> clicks = Commands(w.windows);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].control, 3);
  EXPECT_EQ(clicks[0].notify, ChildControls::kNotifyClicked);
  EXPECT_EQ(clicks[0].button, 0);
  EXPECT_TRUE(clicks[0].modifiers.shift);

  // Released outside: no click.
  Mouse(control, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 5));
  Mouse(control, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(500, 5));
  EXPECT_TRUE(Commands(w.windows).empty());

  // The right button clicks on its press; a double click is told as one.
  Mouse(control, QEvent::MouseButtonPress, Qt::RightButton, QPoint(5, 5));
  Mouse(control, QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(5, 5));
  clicks = Commands(w.windows);
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[0].button, 1);
  EXPECT_EQ(clicks[1].notify, ChildControls::kNotifyDoubleClicked);
}

TEST(ChildControls, WhatIsNotDrawnShowsTheTerminalThrough) {
  Window w;
  ASSERT_TRUE(w.windows.Controls().CreateControl(4, Rect{10, 10, 60, 40}));
  ControlCanvas* canvas = w.windows.Controls().BeginDraw(4, ControlFace::Normal);
  canvas->FillRect(Rect{0, 0, 10, 10}, kRed);
  w.windows.Controls().EndDraw(4);
  const QImage& picture = w.Control(4)->Picture(ControlFace::Normal);
  EXPECT_EQ(picture.pixelColor(2, 2), QColor(255, 0, 0));
  EXPECT_EQ(picture.pixelColor(30, 20).alpha(), 0);
}

TEST(ChildControls, InTheArrangeModeADragMovesTheControlOntoTheCells) {
  Window w;
  ChildControls& controls = w.windows.Controls();
  // Cells of 8 by 16 from (20, 10); the control on cells 1..6 of line 1.
  controls.SetArrangeGrid(Point{20, 10}, Size{8, 16});
  ASSERT_TRUE(controls.CreateControl(5, Rect{20, 10, 67, 25}));
  controls.SetArrangeMode(5, true);
  ButtonControl& control = *w.Control(5);
  Mouse(control, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(10, 5));
  Mouse(control, QEvent::MouseMove, Qt::LeftButton, QPoint(10 + 27, 5 + 35));
  Mouse(control, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(10 + 27, 5 + 35));
  // 27 pixels right and 35 down snap to three columns and two lines.
  EXPECT_EQ(controls.ControlRect(5), (Rect{44, 42, 91, 57}));
  EXPECT_TRUE(Commands(w.windows).empty());  // a drag is no click

  // The corner sizes it, still on whole cells.
  const QPoint corner(control.width() - 2, control.height() - 2);
  Mouse(control, QEvent::MouseButtonPress, Qt::LeftButton, corner);
  Mouse(control, QEvent::MouseMove, Qt::LeftButton, corner + QPoint(17, 14));
  Mouse(control, QEvent::MouseButtonRelease, Qt::LeftButton, corner + QPoint(17, 14));
  EXPECT_EQ(controls.ControlRect(5), (Rect{44, 42, 107, 73}));

  // A press without a drag picks the button.
  Mouse(control, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(3, 3));
  Mouse(control, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(3, 3));
  EXPECT_EQ(Commands(w.windows).size(), 1u);
}

// The faces are read by the program's one picture reader: a plain file of a picture format
// (bitmaps of every depth, PNG), not a pipe, not one that announces too many pixels.
TEST(ChildControls, APictureFileIsReadOnlyWhenItIsAPlainPictureFile) {
  test::TemporaryDirectory folder;
  ASSERT_TRUE(folder.Made());
  QImage green(4, 4, QImage::Format_RGB32);
  green.fill(QColor(0, 255, 0));
  ASSERT_TRUE(green.save(QString::fromStdString(folder.Path("green.bmp")), "BMP"));
  ASSERT_TRUE(green.save(QString::fromStdString(folder.Path("green.png")), "PNG"));
  ASSERT_EQ(::mkfifo(folder.Path("pipe.bmp").c_str(), 0600), 0);
  // A bitmap header that announces 100000 by 100000 pixels.
  std::string huge = "BM" + std::string(12, '\0');
  huge += std::string("\x28\0\0\0\xA0\x86\x01\0\xA0\x86\x01\0\x01\0\x18\0", 16);
  huge += std::string(40, '\0');
  std::ofstream(folder.Path("huge.bmp"), std::ios::binary) << huge;

  Window w;
  ASSERT_TRUE(w.windows.Controls().CreateControl(6, Rect{0, 0, 40, 40}));
  struct Case {
    const char* name;
    bool drawn;
  };
  for (const Case& c : {Case{"green.bmp", true}, Case{"green.png", true}, Case{"huge.bmp", false},
                        Case{"pipe.bmp", false}, Case{"missing.bmp", false}, Case{"", false}}) {
    SCOPED_TRACE(c.name);
    ControlCanvas* canvas = w.windows.Controls().BeginDraw(6, ControlFace::Normal);
    const std::string name = *c.name != '\0' ? folder.Path(c.name) : std::string();
    EXPECT_EQ(canvas->DrawPictureFile(Rect{0, 0, 20, 20}, name), c.drawn);
    w.windows.Controls().EndDraw(6);
    const QColor pixel = w.Control(6)->Picture(ControlFace::Normal).pixelColor(10, 10);
    EXPECT_EQ(pixel == QColor(0, 255, 0), c.drawn);
  }
}

TEST(ChildControls, TextsAreMeasuredAndDrawnInTheFontAsked) {
  Window w;
  ASSERT_TRUE(w.windows.Controls().CreateControl(8, Rect{0, 0, 200, 60}));
  ControlCanvas* canvas = w.windows.Controls().BeginDraw(8, ControlFace::Normal);
  FontRequest small;
  small.face = "Arial";
  small.height = 10;
  small.fixedPitch = false;
  canvas->SelectFont(small);
  const Size tenPixels = canvas->TextExtent("Send file", 0);
  FontRequest large = small;
  large.height = 20;
  canvas->SelectFont(large);
  const Size twentyPixels = canvas->TextExtent("Send file", 0);
  EXPECT_GT(twentyPixels.width, tenPixels.width);
  EXPECT_GT(twentyPixels.height, tenPixels.height);
  // The mark of the Alt letter takes no room.
  EXPECT_EQ(canvas->TextExtent("Send &file", ControlCanvas::kMnemonic).width, twentyPixels.width);
  canvas->DrawText(Rect{0, 0, 200, 60}, "Send", 0x000000, ControlCanvas::kCentred);
  w.windows.Controls().EndDraw(8);
  const QImage& picture = w.Control(8)->Picture(ControlFace::Normal);
  int inked = 0;
  for (int x = 0; x < picture.width(); ++x) {
    for (int y = 0; y < picture.height(); ++y) inked += picture.pixelColor(x, y).alpha() > 0;
  }
  EXPECT_GT(inked, 20);
}

}  // namespace
}  // namespace zel
