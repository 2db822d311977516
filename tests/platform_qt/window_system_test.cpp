// The terminal window's life, geometry and message pump.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include "platform/qt/signal_closer.h"
#include "test_util.h"

namespace zel {
namespace {

using test::Simple;

// The message travels as a whole value, so a test compares every field with ==: code carries the
// size kind, x the client width and y the client height, and the rest keeps its defaults.
Message SizeMsg(SizeKind kind, int width, int height) {
  Message m;
  m.kind = MessageKind::Size;
  m.code = static_cast<int>(kind);
  m.x = width;
  m.y = height;
  return m;
}

// The code serves as a serial number: two such messages differ in nothing else, so comparing them
// shows their order.
Message Numbered(int code) {
  Message m;
  m.kind = MessageKind::User;
  m.code = code;
  return m;
}

TEST(WindowSystem, CreateTakesClientGeometryNameAndTitle) {
  QtWindowSystem windows(true);
  WindowCreateParams params;
  params.className = "ZelTerm";
  // The title is given in single bytes of Windows-1252, where 0xE9 is e acute and 0x80 the euro
  // sign. Read as Latin-1, 0x80 would become a control character and the check of the window title
  // would fail.
  params.title = "Caf\xE9 \x80";
  params.x = 70;
  params.y = 60;
  params.width = 320;
  params.height = 240;
  int error = 0;
  ASSERT_TRUE(windows.Create(params, &error));
  EXPECT_TRUE(windows.Exists());
  EXPECT_EQ(windows.ClientSize(), (Size{320, 240}));
  EXPECT_EQ(windows.BackingImage().size(), QSize(320, 240));
  EXPECT_EQ(windows.Widget()->objectName(), QStringLiteral("ZelTerm"));
  EXPECT_EQ(windows.Widget()->window()->windowTitle(), QString::fromUtf8("Caf\u00e9 \u20ac"));
  windows.Show(ShowState::Normal);
  test::Drain(windows);
  EXPECT_EQ(windows.ClientOrigin(), (Point{70, 60}));

  // A later title goes through the same conversion as the one given at creation, so 0xE9 must
  // again arrive as U+00E9.
  windows.SetTitle("Ol\xE9");
  EXPECT_EQ(windows.Widget()->window()->windowTitle(), QString::fromUtf8("Ol\u00e9"));
}

TEST(WindowSystem, DefaultGeometryGivesAUsableWindow) {
  QtWindowSystem windows(true);
  int error = 0;
  ASSERT_TRUE(windows.Create(WindowCreateParams{}, &error));
  const Size size = windows.ClientSize();
  EXPECT_GT(size.width, 100);
  EXPECT_GT(size.height, 100);
  // The drawing image must have the client area's size from the start, whatever default was
  // chosen.
  EXPECT_EQ(windows.BackingImage().size(), QSize(size.width, size.height));
}

// In two of the cases the wish stands in the creation parameters and the window is then shown as
// Normal. A plain showing must therefore not cancel the wish.
TEST(WindowSystem, CreationWishesForTheStateApplyAtTheFirstShowing) {
  struct Case {
    const char* name;
    bool maximised, minimised;
    ShowState show;
    Qt::WindowStates expected;
  };
  const std::vector<Case> cases = {
      {"plain", false, false, ShowState::Normal, Qt::WindowNoState},
      {"created maximised", true, false, ShowState::Normal, Qt::WindowMaximized},
      {"created minimised", false, true, ShowState::Normal, Qt::WindowMinimized},
      {"shown maximised", false, false, ShowState::Maximised, Qt::WindowMaximized},
      {"shown minimised", false, false, ShowState::MinimisedNoActivate, Qt::WindowMinimized},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QtWindowSystem windows(true);
    WindowCreateParams params;
    params.maximised = c.maximised;
    params.minimised = c.minimised;
    int error = 0;
    ASSERT_TRUE(windows.Create(params, &error));
    windows.Show(c.show);
    test::Drain(windows);
    const Qt::WindowStates state = windows.Widget()->window()->windowState();
    // The window state may hold other bits, such as Qt::WindowActive, so the mask keeps just the
    // two under test; without it an active plain window would not equal WindowNoState.
    EXPECT_EQ(state & (Qt::WindowMaximized | Qt::WindowMinimized), c.expected);
  }
}

TEST(WindowSystem, CloseBoxQueuesCloseAndLeavesTheWindowToTheProgram) {
  test::ShownWindow w;
  QCloseEvent event;
  // sendEvent delivers before it returns, so the event can be examined on the next line. A
  // QCloseEvent starts out accepted, and Qt would hide the window if it stayed so; the window has
  // to ignore it.
  QCoreApplication::sendEvent(w.windows.Widget()->window(), &event);
  EXPECT_FALSE(event.isAccepted());
  EXPECT_EQ(test::Drain(w.windows), std::vector<Message>{Simple(MessageKind::Close)});
  EXPECT_TRUE(w.windows.Exists());
  EXPECT_TRUE(w.windows.Widget()->isVisible());
}

TEST(WindowSystem, ResizeQueuesSizeThenPaintAndKeepsThePicture) {
  test::ShownWindow w(300, 200);
  DrawingSurface& surface = w.windows.Surface();
  const Rgb red = MakeRgb(200, 0, 0);
  surface.FillRect(Rect{0, 0, 300, 200}, red);
  // Inverting marks one spot of the old picture: 255 minus each channel turns (200, 0, 0) into
  // (55, 255, 255). A resize that merely refilled the image would lose this mark.
  surface.InvertRect(Rect{5, 5, 6, 6});

  w.windows.ResizeClient(400, 250);
  // The order counts: the program must learn the new size before it is asked to paint.
  const std::vector<Message> expected = {SizeMsg(SizeKind::Restored, 400, 250),
                                         Simple(MessageKind::Paint)};
  EXPECT_EQ(test::Drain(w.windows), expected);
  const QImage& image = w.windows.BackingImage();
  // Stops the test on a wrong size, because pixel (350, 225) below lies outside the old 300 by 200
  // image.
  ASSERT_EQ(image.size(), QSize(400, 250));
  EXPECT_EQ(image.pixel(5, 5), qRgb(55, 255, 255));  // the old picture stays
  EXPECT_EQ(image.pixel(0, 0), qRgb(200, 0, 0));
  EXPECT_EQ(image.pixel(350, 225), qRgb(200, 0, 0));  // new area in the last fill colour
}

TEST(WindowSystem, MaximisingQueuesAMaximisedSize) {
  test::ShownWindow w;
  w.windows.Show(ShowState::Maximised);
  const std::vector<Message> messages = test::Drain(w.windows);
  bool maximised = false;
  for (const Message& m : messages) {
    // Each size message overwrites the flag, so a restored size after the maximised one turns it
    // back to false. Other kinds are passed over.
    if (m.kind == MessageKind::Size) maximised = m.code == static_cast<int>(SizeKind::Maximised);
  }
  EXPECT_TRUE(maximised) << "the last size message tells the maximised state";
}

TEST(WindowSystem, MoveClientPlacesTheClientAreaAndQueuesMove) {
  test::ShownWindow w;
  w.windows.MoveClient(120, 80);
  Message move;
  move.kind = MessageKind::Move;
  move.x = 120;
  move.y = 80;
  EXPECT_EQ(test::Drain(w.windows), std::vector<Message>{move});
  // The position given is that of the client area, so it must come back unchanged, with no offset
  // for a frame or title bar.
  EXPECT_EQ(w.windows.ClientOrigin(), (Point{120, 80}));
}

// The smaller size passed to SetClientSizeLimits is the minimum, the larger the maximum. A request
// for 32000 by 32000 ends at 500 by 300, and one for 10 by 10 at 200 by 100.
TEST(WindowSystem, SizeLimitsCutEveryResize) {
  test::ShownWindow w;
  w.windows.SetClientSizeLimits(Size{200, 100}, Size{500, 300});
  w.windows.ResizeClient(32000, 32000);
  test::Drain(w.windows);
  EXPECT_EQ(w.windows.ClientSize(), (Size{500, 300}));
  w.windows.ResizeClient(10, 10);
  test::Drain(w.windows);
  EXPECT_EQ(w.windows.ClientSize(), (Size{200, 100}));
}

TEST(WindowSystem, DestroyQueuesNothingAndTheSurfaceOutlivesTheWindow) {
  test::ShownWindow w;
  ASSERT_TRUE(w.windows.Widget()->hasFocus());  // losing it would be a message
  w.windows.Destroy();
  EXPECT_FALSE(w.windows.Exists());
  EXPECT_EQ(w.windows.Widget(), nullptr);
  EXPECT_TRUE(test::Drain(w.windows).empty());

  // Drawing goes on without a widget: the surface and its image belong to the window system's
  // lifetime, not the window's.
  w.windows.Surface().FillRect(Rect{0, 0, 4, 4}, MakeRgb(1, 2, 3));
  EXPECT_EQ(w.windows.BackingImage().pixel(1, 1), qRgb(1, 2, 3));
  int error = 0;
  // The same object can create a window again after Destroy.
  EXPECT_TRUE(w.windows.Create(WindowCreateParams{}, &error));
}

// Paint is held back and merged: posting paint, 1, paint, 2 yields 1, 2 and a single paint. The
// numbered messages keep their order among themselves. No window is created, so the queue has to
// work without one.
TEST(WindowSystem, PaintWaitsUntilNoOtherMessageIsQueued) {
  QtWindowSystem windows(true);
  windows.PostMessage(Simple(MessageKind::Paint));
  windows.PostMessage(Numbered(1));
  windows.PostMessage(Simple(MessageKind::Paint));
  windows.PostMessage(Numbered(2));
  const std::vector<Message> expected = {Numbered(1), Numbered(2), Simple(MessageKind::Paint)};
  EXPECT_EQ(test::Drain(windows), expected);
}

TEST(WindowSystem, MessagesFromAnotherThreadKeepTheirOrder) {
  QtWindowSystem windows(true);
  std::vector<Message> expected;
  for (int i = 0; i < 50; ++i) expected.push_back(Numbered(i));
  // Both threads use expected while the poster runs, but neither changes it, so it needs no lock.
  // It must be filled before the thread starts.
  std::thread poster([&windows, &expected] {
    for (const Message& m : expected) windows.PostFromAnyThread(m);
  });
  // The loop below allows 10 s for each message, so a lost one ends it with too few received
  // instead of hanging the test.
  std::vector<Message> received;
  Message m;
  while (received.size() < expected.size() && windows.WaitMessage(&m, 10000)) received.push_back(m);
  poster.join();
  EXPECT_EQ(received, expected);
}

// Adds user and system time of the whole process, all threads included. Each part is seconds plus
// microseconds / 1e6, so 1 s and 500000 us give 1.5.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

TEST(WindowSystem, WaitMessageTimesOutWithoutSpinning) {
  QtWindowSystem windows(true);
  Message m;
  const double cpuBefore = CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(windows.WaitMessage(&m, 300));
  const auto waited = std::chrono::steady_clock::now() - start;
  // A busy wait would burn the whole 0.3 s; blocking in the event loop costs next to nothing.
  EXPECT_LT(CpuSeconds() - cpuBefore, 0.15);
  // Loose bounds: the wait neither ends early nor misses its wake-up timer.
  EXPECT_GE(waited, std::chrono::milliseconds(290));
  EXPECT_LT(waited, std::chrono::seconds(5));
  // With a time-out of 0 and an empty queue the call likewise reports that there is no message.
  EXPECT_FALSE(windows.WaitMessage(&m, 0));
}

TEST(WindowSystem, WaitMessageWakesForAPostFromAnotherThread) {
  QtWindowSystem windows(true);
  std::thread poster([&windows] {
    // The pause gives the main thread time to block in WaitMessage first, so the post has to wake
    // a waiting loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    windows.PostFromAnyThread(Numbered(1125));
  });
  const auto start = std::chrono::steady_clock::now();
  Message m;
  // The time-out is twice the 10 s allowed below, so a message seen only when the wait runs out
  // fails the test.
  const bool got = windows.WaitMessage(&m, 20000);
  const auto waited = std::chrono::steady_clock::now() - start;
  // Joined before the ASSERT, which returns from the test on failure: destroying a thread that is
  // still joinable ends the process.
  poster.join();
  ASSERT_TRUE(got);
  EXPECT_EQ(m, Numbered(1125));
  // Without the wake-up the message would only be seen when the time-out ends.
  EXPECT_LT(waited, std::chrono::seconds(10));
}

TEST(WindowSystem, HeadlessBeepIsLoggedNotSounded) {
  QtWindowSystem windows(true);
  testing::internal::CaptureStderr();
  windows.Beep();
  windows.Beep();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "beep\nbeep\n");
}

TEST(WindowSystem, TerminationSignalsQueueClose) {
  QtWindowSystem windows(true);
  struct sigaction before = {};
  // With a null new action sigaction changes nothing and just reports the handler now in force.
  sigaction(SIGTERM, nullptr, &before);
  {
    // The closer lives in a block of its own, so its destructor has run before the handler is read
    // again below.
    const SignalCloser closer(windows);
    // This must stop the test on failure: with the default action, the first raise would end the
    // test program.
    ASSERT_TRUE(closer.Installed());
    // The second closer is a temporary that is gone at the end of this statement. The signals
    // raised afterwards show that its going did not take the first one's handlers away.
    EXPECT_FALSE(SignalCloser(windows).Installed()) << "only one may hold the handlers";
    for (const int signo : {SIGTERM, SIGINT, SIGHUP}) {
      SCOPED_TRACE(signo);
      // In the calling thread raise returns after the handler has run, so the close request is
      // already on its way when the wait starts.
      ASSERT_EQ(raise(signo), 0);
      Message m;
      ASSERT_TRUE(windows.WaitMessage(&m, 10000));
      EXPECT_EQ(m, Simple(MessageKind::Close));
    }
  }
  struct sigaction after = {};
  sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler) << "the previous handler is back";
}

}  // namespace
}  // namespace zel
