#pragma once

#include <string>

#include <QStringList>

#include "platform/sound.h"

namespace zel {

// Sound files played by the desktop's command-line player (pw-play, paplay or aplay, the
// first installed), started on its own and not waited for; without a player, the system
// bell. In a headless run nothing is played: the name is printed as "Sound: <name>".
class QtSound final : public SoundPlayer {
 public:
  explicit QtSound(bool headless) : headless_(headless) {}

  void PlayFile(const std::string& name) override;

  // The player and its arguments for a file; empty when no player is installed.
  static QStringList PlayerCommand(const QString& file);

 private:
  const bool headless_;
};

}  // namespace zel
