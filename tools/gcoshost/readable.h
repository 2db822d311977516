#pragma once

#include <string>
#include <string_view>

namespace zel::gcoshost {

// The bytes as one line of text for a log: control bytes by their names (<ESC>, <HT>,
// <EOT>, <US>, ...), bytes from 0x80 as <xHH>, everything else as it is.
std::string Readable(std::string_view bytes);

}  // namespace zel::gcoshost
