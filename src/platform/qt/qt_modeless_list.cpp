#include "platform/qt/qt_modeless_list.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/windows1252.h"

namespace zel {
namespace {

constexpr int kFirstWidth = 640;
constexpr int kFirstHeight = 300;

QString FromWindows1252(const std::string& text) {
  return QString::fromStdString(Windows1252ToUtf8(text));
}

}  // namespace

QtListWindow::QtListWindow(const std::string& caption, ModelessListEvents& events)
    : QWidget(nullptr, Qt::Window), events_(&events) {
  setObjectName("scrollBack");
  setWindowTitle(FromWindows1252(caption));
  // The terminal window keeps the keyboard: typing goes on there while the list is shown.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAutoFillBackground(true);
  QPalette grey = palette();
  grey.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
  setPalette(grey);

  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName("list");
  QFont font("Courier New");
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(12);
  list_->setFont(font);
  list_->setUniformItemSizes(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->installEventFilter(this);
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    if (events_ != nullptr) events_->ListLineClicked(list_->row(item));
  });
  layout->addWidget(list_, 1);

  auto* panel = new QWidget(this);
  auto* buttons = new QHBoxLayout(panel);
  buttons->setContentsMargins(0, 0, 0, 0);
  AddButton("&Hide", ListWindowButton::Hide, *panel);
  AddButton("Close", ListWindowButton::Close, *panel);
  AddButton("&Top", ListWindowButton::Top, *panel);
  AddButton("&Bottom", ListWindowButton::Bottom, *panel);
  track_ = AddButton("&Track", ListWindowButton::Track, *panel);
  track_->setEnabled(false);
  auto* search = new QPushButton("&Search", panel);
  search->setObjectName("search");
  connect(search, &QPushButton::clicked, this, [this] { OpenFind(); });
  buttons->addWidget(search);
  AddButton("B&ack", ListWindowButton::Back, *panel);
  layout->addWidget(panel);
  BuildFind();
  resize(kFirstWidth, kFirstHeight);
}

QPushButton* QtListWindow::AddButton(const char* text, ListWindowButton button, QWidget& panel) {
  auto* push = new QPushButton(text, &panel);
  QString name = QString(text).remove('&').toLower();
  push->setObjectName(name);
  connect(push, &QPushButton::clicked, this, [this, button] { Button(button); });
  panel.layout()->addWidget(push);
  return push;
}

void QtListWindow::BuildFind() {
  find_ = new QDialog(this);
  find_->setObjectName("find");
  find_->setWindowTitle("Find");
  find_->setModal(false);
  auto* layout = new QHBoxLayout(find_);
  layout->addWidget(new QLabel("Fi&nd what:", find_));
  findText_ = new QLineEdit(find_);
  findText_->setObjectName("findText");
  layout->addWidget(findText_);
  auto* up = new QRadioButton("&Up", find_);
  findDown_ = new QRadioButton("&Down", find_);
  findDown_->setChecked(true);
  layout->addWidget(up);
  layout->addWidget(findDown_);
  auto* next = new QPushButton("&Find Next", find_);
  next->setObjectName("findNext");
  next->setDefault(true);
  auto* cancel = new QPushButton("Cancel", find_);
  layout->addWidget(next);
  layout->addWidget(cancel);
  connect(next, &QPushButton::clicked, this, [this] {
    if (events_ == nullptr || list_->count() == 0) return;
    events_->ListFind(Utf8ToWindows1252(findText_->text().toStdString()),
                      findDown_->isChecked());
  });
  connect(cancel, &QPushButton::clicked, find_, &QDialog::hide);
}

void QtListWindow::OpenFind() {
  find_->show();
  find_->raise();
  find_->activateWindow();
  findText_->setFocus();
}

void QtListWindow::Button(ListWindowButton button) {
  if (events_ != nullptr) events_->ListButton(button);
}

void QtListWindow::AppendLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) list_->addItem(FromWindows1252(line));
}

void QtListWindow::RemoveFirstLines(int count) {
  for (int i = 0; i < count && list_->count() > 0; ++i) delete list_->takeItem(0);
}

void QtListWindow::ShowFromLine(int index) {
  if (QListWidgetItem* item = list_->item(index)) {
    list_->scrollToItem(item, QAbstractItemView::PositionAtTop);
  }
}

void QtListWindow::SelectLine(int index) {
  if (index < 0) {
    list_->clearSelection();
    list_->setCurrentRow(-1);
    return;
  }
  list_->setCurrentRow(index);
}

void QtListWindow::EnableTrack(bool enabled) { track_->setEnabled(enabled); }

bool QtListWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress && events_ != nullptr) {
    events_->ListKey();
  }
  return QWidget::eventFilter(watched, event);
}

void QtListWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    Button(ListWindowButton::Close);
    return;
  }
  QWidget::keyPressEvent(event);
}

void QtListWindow::closeEvent(QCloseEvent* event) {
  // The core closes the window: it ends the collecting first.
  event->ignore();
  if (events_ != nullptr) events_->ListCloseRequested();
}

QtModelessList::QtModelessList(const std::string& caption, ModelessListEvents& events,
                               QWidget* terminal)
    : window_(new QtListWindow(caption, events)), terminal_(terminal) {}

QtModelessList::~QtModelessList() {
  window_->Detach();
  window_->hide();
  window_->deleteLater();
}

void QtModelessList::Show(const Rect& place) {
  if (!placed_) {
    placed_ = true;
    if (place.Width() > 0 && place.Height() > 0) window_->resize(place.Width(), place.Height());
    // Its bottom edge at the bottom of the desktop, so that it leaves the terminal in view.
    const QScreen* screen = QApplication::primaryScreen();
    const QRect desk = screen != nullptr ? screen->availableGeometry() : QRect();
    window_->move(place.left, std::max(0, desk.bottom() + 1 - window_->frameGeometry().height()));
  }
  window_->show();
}

void QtModelessList::Hide() { window_->hide(); }

bool QtModelessList::Visible() const { return window_->isVisible(); }

Rect QtModelessList::Place() const {
  const QRect frame = window_->geometry();
  return Rect{window_->x(), window_->y(), window_->x() + frame.width(),
              window_->y() + frame.height()};
}

void QtModelessList::AppendLines(const std::vector<std::string>& lines) {
  window_->AppendLines(lines);
}

void QtModelessList::RemoveFirstLines(int count) { window_->RemoveFirstLines(count); }

void QtModelessList::ShowFromLine(int index) { window_->ShowFromLine(index); }

void QtModelessList::SelectLine(int index) { window_->SelectLine(index); }

void QtModelessList::EnableTrack(bool enabled) { window_->EnableTrack(enabled); }

void QtModelessList::FocusTerminal() {
  if (terminal_ == nullptr) return;
  QWidget* top = terminal_->window();
  top->raise();
  top->activateWindow();
}

}  // namespace zel
