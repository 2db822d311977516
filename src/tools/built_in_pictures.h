#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pictures.h"

namespace zel {

// The pictures built into the program, 64 by 64 pixels each, by name in any case: "WHAT" (a
// question mark on a tile, what a picture that cannot be read shows instead), "SKY" (a pale
// blue sky) and "PAPER" (ruled writing paper). nullopt for any other name.
std::optional<PictureImage> BuiltInPicture(std::string_view name);
// Their names.
std::vector<std::string> BuiltInPictureNames();

inline constexpr int kBuiltInPictureSize = 64;
inline constexpr const char* kFallbackPicture = "WHAT";

}  // namespace zel
