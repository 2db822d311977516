#pragma once

#include <string>

namespace zel {

// Playing sound files.
class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // Starts playing the sound file (Windows-1252 name) and returns at once. Nothing is
  // reported: a file that is missing or cannot be played is silently skipped.
  virtual void PlayFile(const std::string& name) = 0;
};

}  // namespace zel
