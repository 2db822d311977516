#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include "platform/child_controls.h"
#include "platform/qt/qt_picture_files.h"

namespace zel {

class QtWindowSystem;

// The canvas of one picture of a control: a QPainter on the picture's image.
class QtControlCanvas final : public ControlCanvas {
 public:
  using PictureReader = std::function<const QImage*(const std::string&)>;

  QtControlCanvas(QImage& image, PictureReader readPicture);

  void SelectFont(const FontRequest& font) override;
  Size TextExtent(const std::string& text, int flags) override;
  void FillRect(const Rect& rect, Rgb colour) override;
  void DrawLine(Point from, Point to, Rgb colour) override;
  void DrawText(const Rect& box, const std::string& text, Rgb colour, int flags) override;
  bool DrawPictureFile(const Rect& box, const std::string& fileName) override;

 private:
  QPainter painter_;
  PictureReader readPicture_;
};

// An owner-drawn push button on the terminal area. It shows the normal picture, the pressed
// one while the left button holds it down, and posts its clicks to the window system's queue
// as Command messages. In the arrange mode it shows a sizing frame and is dragged (its
// bottom-right corner sizes it), snapped to the cells of the grid.
class ButtonControl final : public QWidget {
 public:
  ButtonControl(QtWindowSystem& windows, int id, QWidget* parent);

  QImage& Picture(ControlFace face) { return face == ControlFace::Normal ? normal_ : pressed_; }
  // The pictures follow the control's size (cleared when it changes).
  void Resize(const QRect& rect);
  void SetArranging(bool on);
  bool Arranging() const { return arranging_; }
  void SetGrid(QPoint origin, QSize cell);
  bool Pressed() const { return pressed_down_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  enum class Drag { None, Move, Size };
  void Post(int notify, int button, Qt::KeyboardModifiers modifiers);
  bool OnSizeGrip(QPoint at) const;
  QRect Snapped(QPoint topLeft, QSize size) const;

  QtWindowSystem& windows_;
  const int id_;
  QImage normal_;
  QImage pressed_;
  bool pressed_down_ = false;
  bool arranging_ = false;
  QPoint gridOrigin_;
  QSize gridCell_{8, 16};
  Drag drag_ = Drag::None;
  QPoint dragStart_;     // in the parent's pixels
  QRect dragGeometry_;   // the geometry the drag started from
  bool dragMoved_ = false;
};

// The child controls of the terminal window's client area, as ButtonControl widgets. They are
// made in the client area the window system gives and go with it.
class QtChildControls final : public ChildControls {
 public:
  // The largest side of a control, in pixels: a bigger one is cut to it.
  static constexpr int kMaxSide = 4096;
  // Bitmap faces are read with the program's one picture reader.
  QtChildControls(QtWindowSystem& windows, QtPictureFiles& pictures);
  ~QtChildControls() override;
  QtChildControls(const QtChildControls&) = delete;
  QtChildControls& operator=(const QtChildControls&) = delete;

  // The client area the controls stand in; nullptr: it is going, every control with it.
  void SetParent(QWidget* client);

  bool CreateControl(int id, const Rect& rect) override;
  void DestroyControl(int id) override;
  void MoveControl(int id, const Rect& rect) override;
  void ShowControl(int id, bool shown) override;
  Rect ControlRect(int id) const override;
  void SetArrangeMode(int id, bool on) override;
  void SetArrangeGrid(Point cellOrigin, Size cell) override;
  ControlCanvas* BeginDraw(int id, ControlFace face) override;
  void EndDraw(int id) override;

  // The widget of a control (tests), nullptr for none.
  ButtonControl* Control(int id) const;

 private:
  // The picture of a file, through the program's picture reader; nullptr when it is none.
  const QImage* ReadPicture(const std::string& fileName);

  QtWindowSystem& windows_;
  QPointer<QWidget> parent_;
  std::map<int, ButtonControl*> controls_;  // children of parent_
  QPoint gridOrigin_;
  QSize gridCell_{8, 16};
  std::unique_ptr<QtControlCanvas> canvas_;
  int drawing_ = 0;
  QtPictureFiles& pictures_;
};

}  // namespace zel
