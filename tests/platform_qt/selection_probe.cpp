// Another X client for the selection tests, so that the desktop's selection and clipboard are
// seen through the X server rather than from inside the program that set them.
//
//   zel-selection-probe read primary|clipboard   prints the text (UTF-8) and ends
//   zel-selection-probe own primary TEXT          holds TEXT as the selection, prints "ready",
//                                                 and ends when another client takes it over
//                                                 (or after 30 s)

#include <cstdio>

#include <QClipboard>
#include <QGuiApplication>
#include <QStringList>
#include <QTimer>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 3) return 2;
  const QClipboard::Mode mode =
      args[2] == QStringLiteral("primary") ? QClipboard::Selection : QClipboard::Clipboard;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (args[1] == QStringLiteral("read")) {
    const QByteArray text = clipboard->text(mode).toUtf8();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    return 0;
  }
  if (args[1] == QStringLiteral("own") && args.size() >= 4) {
    clipboard->setText(args[3], mode);
    QObject::connect(clipboard, &QClipboard::changed, &app, [&](QClipboard::Mode changed) {
      if (changed == mode && !(mode == QClipboard::Selection ? clipboard->ownsSelection()
                                                             : clipboard->ownsClipboard())) {
        QGuiApplication::quit();
      }
    });
    QTimer::singleShot(30000, &app, &QGuiApplication::quit);
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
  }
  return 2;
}
