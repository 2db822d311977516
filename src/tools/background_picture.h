#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/pictures.h"
#include "script/action_links.h"

namespace zel {

class DialogRunner;
class Files;
class Painter;
class TerminalWindow;

// A loaded picture: a built-in one (counted as 64 by 64) or a file's (the size its pixels have).
struct Picture {
  std::shared_ptr<const PictureImage> image;
  bool fromFile = false;
  std::string name;  // as given
  int width = 0;
  int height = 0;
};

// LoadPicture: a built-in picture of the name, else the file: a bitmap with the 40-byte
// information header and at most 8 bits a pixel is read here, any other picture (24 and 32
// bits a pixel, PNG, ...) by the toolkit's reader; what is neither, or cannot be read, gives
// the built-in "WHAT". A name may list several after one another, separated by ";" (a file,
// then built-in names): the first that loads is the picture.
class PictureLoader {
 public:
  explicit PictureLoader(PictureReader* reader) : reader_(reader) {}

  // nullopt only when not even the fallback loads.
  std::optional<Picture> Load(const std::string& name);
  // One name alone, without the fallback.
  std::optional<Picture> LoadOne(const std::string& name);

 private:
  std::optional<Picture> Made(PictureImage image, const std::string& name, bool fromFile);

  PictureReader* reader_;
  std::uint64_t nextSerial_ = 1;
};

struct BackgroundPictureParts {
  Painter& painter;
  TerminalWindow& window;
  DialogRunner& dialogs;
  const Files& files;
  PictureReader* reader;  // null: the toolkit reads no pictures
};

// The one background picture of the session, drawn stretched behind the terminal lines. The
// name the settings keep ("PICFILE") is the user's choice: a picture a host's command shows is
// shown, and its name is not written for the next start.
class BackgroundPicture final : public ActionPicture {
 public:
  static constexpr std::size_t kMaxName = 40;
  static constexpr std::size_t kMaxGivenName = 80;
  static constexpr const char* kPickTitle = "Pick a picture for background";

  explicit BackgroundPicture(const BackgroundPictureParts& parts);

  // SetBackgroundPicture: the picture shown before released, the new one loaded (the fallback
  // when the name cannot be read); true when a picture is shown now.
  bool SetBackgroundPicture(const std::string& name, LineOrigin origin = LineOrigin::User);
  // Menu 912 and CLEAR PICTURES: a picture shown is released, its name emptied, the terminal
  // area repainted.
  void Remove();
  // Menu 911: the picture released, a picture file asked for and, when one is chosen, shown.
  void Pick();

  // BackgroundPictureName: the name of the picture shown; empty when none is.
  const std::string& Name() const { return name_; }
  // The name the settings keep: the settings file's, until the user shows another or none.
  const std::string& SettingsName() const { return settingsName_; }
  void SetSettingsName(const std::string& name) { settingsName_ = name.substr(0, kMaxName); }
  const std::optional<Picture>& Shown() const { return picture_; }

  // ActionPicture: the action command for pictures (%P).
  bool HasPicture() const override { return picture_.has_value(); }
  void ReleasePicture() override;
  bool LoadPicture(const std::string& name) override;
  void SetPictureName(const std::string& name, LineOrigin origin) override;
  void Relayout() override;

 private:
  void Show(std::optional<Picture> picture);

  BackgroundPictureParts p_;
  PictureLoader loader_;
  std::optional<Picture> picture_;
  std::string name_;
  std::string settingsName_;
};

}  // namespace zel
