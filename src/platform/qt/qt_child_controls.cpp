#include "platform/qt/qt_child_controls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPen>

#include "platform/messages.h"
#include "platform/qt/qt_window_system.h"
#include "platform/windows1252.h"

namespace zel {
namespace {

constexpr int kGripSize = 7;   // the corner of the sizing frame that sizes the control
constexpr int kDragSlack = 3;  // a press that moves less than this is a click
constexpr int kMeasureWidth = 1 << 16;  // the box a text is measured in

QColor ToQColor(Rgb c) {
  return QColor(static_cast<int>(RedOf(c)), static_cast<int>(GreenOf(c)),
                static_cast<int>(BlueOf(c)));
}

QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

Rect FromQRect(const QRect& r) { return Rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }

QString ToQt(const std::string& windows1252) {
  return QString::fromStdString(Windows1252ToUtf8(windows1252));
}

KeyModifiers ModifiersOf(Qt::KeyboardModifiers m) {
  return {(m & Qt::ShiftModifier) != 0, (m & Qt::ControlModifier) != 0,
          (m & Qt::AltModifier) != 0};
}

// The desktop's own face stands for the window system's proportional fonts; the others are
// looked up as named, the font database finding the nearest face installed. The height asked
// for is that of a line of text, as a button one cell high has room for.
QFont ButtonFont(const FontRequest& request) {
  QFont font = QApplication::font();
  const QString face = ToQt(request.face);
  if (face.compare(QLatin1String("System"), Qt::CaseInsensitive) != 0 &&
      face.compare(QLatin1String("ANSI Variable"), Qt::CaseInsensitive) != 0) {
    font.setFamily(face);
  }
  font.setBold(request.bold);
  if (request.fixedPitch) font.setStyleHint(QFont::Monospace);
  if (request.height > 0) {
    int pixels = request.height;
    font.setPixelSize(pixels);
    while (pixels > 6 && QFontMetrics(font).height() > request.height) font.setPixelSize(--pixels);
  }
  return font;
}

int QtTextFlags(int flags) {
  int qt = (flags & ControlCanvas::kCentred) != 0 ? Qt::AlignHCenter : Qt::AlignLeft;
  qt |= (flags & ControlCanvas::kMiddle) != 0 ? Qt::AlignVCenter : Qt::AlignTop;
  if ((flags & ControlCanvas::kWordWrap) != 0) qt |= Qt::TextWordWrap;
  if ((flags & ControlCanvas::kMnemonic) != 0) qt |= Qt::TextShowMnemonic;
  return qt;
}

QImage Cleared(QSize size) {
  QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// A picture of another size keeps what it showed until it is drawn anew.
QImage Resized(const QImage& old, QSize size) {
  QImage image = Cleared(size);
  if (!old.isNull()) QPainter(&image).drawImage(0, 0, old);
  return image;
}

// A control's rectangle within the largest size one may have.
QRect Bounded(const QRect& rect) {
  return QRect(rect.topLeft(), rect.size().boundedTo(QSize(QtChildControls::kMaxSide,
                                                           QtChildControls::kMaxSide))
                                   .expandedTo(QSize(1, 1)));
}

}  // namespace

// ---------------------------------------------------------------- canvas

QtControlCanvas::QtControlCanvas(QImage& image, PictureReader readPicture)
    : painter_(&image), readPicture_(std::move(readPicture)) {
  painter_.setRenderHint(QPainter::TextAntialiasing);
}

void QtControlCanvas::SelectFont(const FontRequest& font) { painter_.setFont(ButtonFont(font)); }

Size QtControlCanvas::TextExtent(const std::string& text, int flags) {
  const QFontMetrics metrics(painter_.font());
  const QRect box = metrics.boundingRect(QRect(0, 0, kMeasureWidth, kMeasureWidth),
                                         QtTextFlags(flags & ~kWordWrap), ToQt(text));
  return Size{box.width(), std::max(box.height(), metrics.height())};
}

void QtControlCanvas::FillRect(const Rect& rect, Rgb colour) {
  if (!rect.Empty()) painter_.fillRect(ToQRect(rect), ToQColor(colour));
}

void QtControlCanvas::DrawLine(Point from, Point to, Rgb colour) {
  painter_.setPen(QPen(ToQColor(colour), 1));
  // The end point is not drawn: the line stops one pixel short of it.
  const int dx = (to.x > from.x) - (to.x < from.x);
  const int dy = (to.y > from.y) - (to.y < from.y);
  if (dx == 0 && dy == 0) return;
  painter_.drawLine(QPoint(from.x, from.y), QPoint(to.x - dx, to.y - dy));
}

void QtControlCanvas::DrawText(const Rect& box, const std::string& text, Rgb colour, int flags) {
  if (box.Empty()) return;
  painter_.setPen(ToQColor(colour));
  painter_.drawText(ToQRect(box), QtTextFlags(flags), ToQt(text));
}

bool QtControlCanvas::DrawPictureFile(const Rect& box, const std::string& fileName) {
  const QImage* picture = readPicture_ ? readPicture_(fileName) : nullptr;
  if (picture == nullptr || box.Empty()) return false;
  painter_.drawImage(ToQRect(box), *picture);
  return true;
}

// ---------------------------------------------------------------- the control

ButtonControl::ButtonControl(QtWindowSystem& windows, int id, QWidget* parent)
    : QWidget(parent), windows_(windows), id_(id) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_NoSystemBackground);
  setObjectName(QStringLiteral("button%1").arg(id));
}

void ButtonControl::Resize(const QRect& rect) {
  const QRect bounded = Bounded(rect);
  if (bounded.size() != normal_.size()) {
    normal_ = Resized(normal_, bounded.size());
    pressed_ = Resized(pressed_, bounded.size());
  }
  setGeometry(bounded);
  update();
}

void ButtonControl::SetArranging(bool on) {
  arranging_ = on;
  drag_ = Drag::None;
  setMouseTracking(on);
  unsetCursor();
  update();
}

void ButtonControl::SetGrid(QPoint origin, QSize cell) {
  gridOrigin_ = origin;
  gridCell_ = cell.expandedTo(QSize(1, 1));
}

void ButtonControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, pressed_down_ && !arranging_ ? pressed_ : normal_);
  if (!arranging_) return;
  // The sizing frame: a dashed outline and the corner that sizes the control.
  QPen pen(Qt::black, 1, Qt::DashLine);
  painter.setPen(pen);
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  const QRect grip(width() - kGripSize, height() - kGripSize, kGripSize, kGripSize);
  painter.fillRect(grip, Qt::black);
}

void ButtonControl::Post(int notify, int button, Qt::KeyboardModifiers modifiers) {
  Message m;
  m.kind = MessageKind::Command;
  m.control = id_;
  m.notify = notify;
  m.button = button;
  m.modifiers = ModifiersOf(modifiers);
  windows_.PostMessage(m);
}

bool ButtonControl::OnSizeGrip(QPoint at) const {
  return at.x() >= width() - kGripSize && at.y() >= height() - kGripSize;
}

QRect ButtonControl::Snapped(QPoint topLeft, QSize size) const {
  const auto snap = [](int value, int origin, int step) {
    const int offset = value - origin;
    const int cells = offset >= 0 ? (offset + step / 2) / step : -((-offset + step / 2) / step);
    return origin + cells * step;
  };
  const int left = snap(topLeft.x(), gridOrigin_.x(), gridCell_.width());
  const int top = snap(topLeft.y(), gridOrigin_.y(), gridCell_.height());
  const int columns = std::max((size.width() + gridCell_.width() / 2) / gridCell_.width(), 1);
  const int lines = std::max((size.height() + gridCell_.height() / 2) / gridCell_.height(), 1);
  return QRect(left, top, columns * gridCell_.width() - 1, lines * gridCell_.height() - 1);
}

void ButtonControl::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    Post(ChildControls::kNotifyClicked, 1, event->modifiers());
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  if (arranging_) {
    drag_ = OnSizeGrip(event->position().toPoint()) ? Drag::Size : Drag::Move;
    dragStart_ = mapToParent(event->position().toPoint());
    dragGeometry_ = geometry();
    dragMoved_ = false;
    return;
  }
  pressed_down_ = true;
  update();
}

void ButtonControl::mouseMoveEvent(QMouseEvent* event) {
  if (arranging_ && drag_ == Drag::None) {
    setCursor(OnSizeGrip(event->position().toPoint()) ? Qt::SizeFDiagCursor : Qt::SizeAllCursor);
    return;
  }
  if (!arranging_) {
    const bool inside = rect().contains(event->position().toPoint());
    if (pressed_down_ != inside && (event->buttons() & Qt::LeftButton) != 0) {
      pressed_down_ = inside;
      update();
    }
    return;
  }
  const QPoint delta = mapToParent(event->position().toPoint()) - dragStart_;
  if (!dragMoved_ && delta.manhattanLength() < kDragSlack) return;
  dragMoved_ = true;
  const QRect next =
      drag_ == Drag::Move
          ? Snapped(dragGeometry_.topLeft() + delta, dragGeometry_.size() + QSize(1, 1))
          : Snapped(dragGeometry_.topLeft(),
                    dragGeometry_.size() + QSize(1, 1) + QSize(delta.x(), delta.y()));
  if (next != geometry()) Resize(next);
}

void ButtonControl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (arranging_) {
    const bool clicked = drag_ != Drag::None && !dragMoved_;
    drag_ = Drag::None;
    // A click without a drag picks the button, as a click on it does in this mode.
    if (clicked) Post(ChildControls::kNotifyClicked, 0, event->modifiers());
    return;
  }
  const bool clicked = pressed_down_ && rect().contains(event->position().toPoint());
  pressed_down_ = false;
  update();
  if (clicked) Post(ChildControls::kNotifyClicked, 0, event->modifiers());
}

void ButtonControl::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    Post(ChildControls::kNotifyDoubleClicked, 0, event->modifiers());
  } else {
    mousePressEvent(event);
  }
}

// ---------------------------------------------------------------- the controls

QtChildControls::QtChildControls(QtWindowSystem& windows, QtPictureFiles& pictures)
    : windows_(windows), pictures_(pictures) {}

QtChildControls::~QtChildControls() { SetParent(nullptr); }

void QtChildControls::SetParent(QWidget* client) {
  canvas_.reset();
  drawing_ = 0;
  if (parent_ != nullptr) {
    for (auto& [id, control] : controls_) delete control;
  }
  controls_.clear();
  parent_ = client;
}

ButtonControl* QtChildControls::Control(int id) const {
  const auto found = controls_.find(id);
  return found != controls_.end() ? found->second : nullptr;
}

bool QtChildControls::CreateControl(int id, const Rect& rect) {
  if (parent_ == nullptr || Control(id) != nullptr) return false;
  auto* control = new ButtonControl(windows_, id, parent_);
  control->SetGrid(gridOrigin_, gridCell_);
  control->Resize(ToQRect(rect));
  control->show();
  controls_[id] = control;
  return true;
}

void QtChildControls::DestroyControl(int id) {
  const auto found = controls_.find(id);
  if (found == controls_.end()) return;
  if (drawing_ == id) {
    canvas_.reset();
    drawing_ = 0;
  }
  delete found->second;
  controls_.erase(found);
}

void QtChildControls::MoveControl(int id, const Rect& rect) {
  if (ButtonControl* control = Control(id)) control->Resize(ToQRect(rect));
}

void QtChildControls::ShowControl(int id, bool shown) {
  if (ButtonControl* control = Control(id)) control->setVisible(shown);
}

Rect QtChildControls::ControlRect(int id) const {
  const ButtonControl* control = Control(id);
  return control != nullptr ? FromQRect(control->geometry()) : Rect{};
}

void QtChildControls::SetArrangeMode(int id, bool on) {
  if (ButtonControl* control = Control(id)) {
    control->SetArranging(on);
    if (on) control->raise();
  }
}

void QtChildControls::SetArrangeGrid(Point cellOrigin, Size cell) {
  gridOrigin_ = QPoint(cellOrigin.x, cellOrigin.y);
  gridCell_ = QSize(cell.width, cell.height);
  for (auto& [id, control] : controls_) control->SetGrid(gridOrigin_, gridCell_);
}

ControlCanvas* QtChildControls::BeginDraw(int id, ControlFace face) {
  ButtonControl* control = Control(id);
  if (control == nullptr) return nullptr;
  canvas_.reset();
  QImage& picture = control->Picture(face);
  picture.fill(Qt::transparent);
  canvas_ = std::make_unique<QtControlCanvas>(
      picture, [this](const std::string& name) { return ReadPicture(name); });
  drawing_ = id;
  return canvas_.get();
}

void QtChildControls::EndDraw(int id) {
  if (drawing_ != id) return;
  canvas_.reset();
  drawing_ = 0;
  if (ButtonControl* control = Control(id)) control->update();
}

const QImage* QtChildControls::ReadPicture(const std::string& fileName) {
  return pictures_.ReadFile(fileName);
}

}  // namespace zel
