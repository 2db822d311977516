#include "tools/background_picture.h"

#include "terminal/dialog_runner.h"
#include "terminal/file_names.h"
#include "terminal/painter.h"
#include "terminal/terminal_window.h"
#include "terminal/text_helpers.h"
#include "tools/bmp_reader.h"
#include "tools/built_in_pictures.h"
#include "tools/raw_lines.h"

namespace zel {
namespace {

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::optional<Picture> PictureLoader::Made(PictureImage image, const std::string& name,
                                           bool fromFile) {
  const auto pixels = static_cast<std::int64_t>(image.width) * image.height;
  if (image.Empty() || pixels > PictureReader::kMaxPixels ||
      image.pixels.size() != static_cast<std::size_t>(pixels)) {
    return std::nullopt;
  }
  image.serial = nextSerial_++;
  Picture picture;
  picture.fromFile = fromFile;
  picture.name = name;
  // A built-in picture counts as 64 by 64, whatever it is drawn from.
  picture.width = fromFile ? image.width : kBuiltInPictureSize;
  picture.height = fromFile ? image.height : kBuiltInPictureSize;
  picture.image = std::make_shared<const PictureImage>(std::move(image));
  return picture;
}

std::optional<Picture> PictureLoader::LoadOne(const std::string& given) {
  const std::string name = Trimmed(given);
  if (name.empty()) return std::nullopt;
  if (std::optional<PictureImage> builtIn = BuiltInPicture(name)) {
    return Made(std::move(*builtIn), name, false);
  }
  const std::optional<std::vector<std::uint8_t>> bytes =
      ReadPlainFileBytes(NativeFileName(name), static_cast<std::size_t>(PictureReader::kMaxFileBytes));
  if (!bytes) return std::nullopt;
  if (ClassifyBmp(*bytes) == BmpKind::Indexed) {
    if (std::optional<PictureImage> indexed = ReadIndexedBmp(*bytes)) {
      return Made(std::move(*indexed), name, true);
    }
  }
  // Every other picture (and an indexed bitmap this reader does not take: a compressed one)
  // is the toolkit's to read.
  if (reader_ == nullptr) return std::nullopt;
  std::optional<PictureImage> decoded = reader_->DecodePicture(*bytes);
  if (!decoded) return std::nullopt;
  return Made(std::move(*decoded), name, true);
}

std::optional<Picture> PictureLoader::Load(const std::string& name) {
  for (const std::string& part : SplitAt(name, ';')) {
    if (std::optional<Picture> picture = LoadOne(part)) return picture;
  }
  return LoadOne(kFallbackPicture);
}

BackgroundPicture::BackgroundPicture(const BackgroundPictureParts& parts)
    : p_(parts), loader_(parts.reader) {}

void BackgroundPicture::Show(std::optional<Picture> picture) {
  picture_ = std::move(picture);
  p_.painter.SetBackground(picture_ ? picture_->image.get() : nullptr);
}

void BackgroundPicture::ReleasePicture() { Show(std::nullopt); }

bool BackgroundPicture::LoadPicture(const std::string& name) {
  Show(loader_.Load(Clipped(name, kMaxGivenName)));
  // A picture that replaces another is shown too (not only the first one).
  Relayout();
  return HasPicture();
}

void BackgroundPicture::SetPictureName(const std::string& name, LineOrigin origin) {
  name_ = Clipped(name, kMaxName);
  // What the host shows is not what the next start shows.
  if (origin == LineOrigin::User) settingsName_ = name_;
}

void BackgroundPicture::Relayout() {
  if (p_.window.Created()) p_.window.RepaintClient();
}

bool BackgroundPicture::SetBackgroundPicture(const std::string& name, LineOrigin origin) {
  const bool had = HasPicture();
  ReleasePicture();
  if (LoadPicture(name)) {
    SetPictureName(name, origin);
  } else {
    SetPictureName({}, origin);
    if (had) Relayout();
  }
  return HasPicture();
}

void BackgroundPicture::Remove() {
  if (!HasPicture()) return;
  ReleasePicture();
  SetPictureName({}, LineOrigin::User);
  Relayout();
}

void BackgroundPicture::Pick() {
  const FileChoice choice =
      AskInputFile(p_.dialogs, p_.files, kPickTitle, settingsName_, {"*.BMP", "*.PNG"});
  // A choice left without a file leaves the picture shown as it is.
  if (!choice.chosen || choice.name.empty()) return;
  SetBackgroundPicture(choice.name);
}

}  // namespace zel
