/*
 * Hands a sound file to an external player and returns at once. PlayFile deals with headless runs
 * and missing files first, then starts what PlayerCommand found; the caller is told of no failure.
 */
#include "platform/qt/qt_sound.h"

#include <cstdio>

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "platform/windows1252.h"

namespace zel {

QStringList QtSound::PlayerCommand(const QString& file) {
  // PipeWire, PulseAudio and ALSA players, the most capable first; all play WAV files.
  for (const char* player : {"pw-play", "paplay", "aplay"}) {
    // Searched on every call, so a player installed meanwhile is found.
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(player));
    if (!path.isEmpty()) {
      if (QLatin1String(player) == QLatin1String("aplay")) return {path, QStringLiteral("-q"), file};
      return {path, file};
    }
  }
  return {};
}

void QtSound::PlayFile(const std::string& name) {
  const std::string utf8 = SystemFileName(name);
  if (headless_) {
    std::fprintf(stderr, "Sound: %s\n", utf8.c_str());
    std::fflush(stderr);
    return;
  }
  const QString file = QString::fromStdString(utf8);
  // A missing file stays silent; the bell stands for a missing player only.
  if (file.isEmpty() || !QFileInfo(file).isFile()) return;
  QStringList command = PlayerCommand(QFileInfo(file).absoluteFilePath());
  if (command.isEmpty()) {
    QApplication::beep();
    return;
  }
  QProcess player;
  // Taking the program off the list leaves just the arguments for the next line.
  player.setProgram(command.takeFirst());
  player.setArguments(command);
  player.setStandardInputFile(QProcess::nullDevice());
  player.setStandardOutputFile(QProcess::nullDevice());
  player.setStandardErrorFile(QProcess::nullDevice());
  // The detached process outlives the local QProcess.
  player.startDetached();
}

}  // namespace zel
