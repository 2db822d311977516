// Random host bytes through the receive path into the VIP emulation: a VIP7800 when the second
// byte is odd, else a VIP7200. Half the inputs start in FORM state on a form with fields, so
// that the field editing and the transmit see fields of every shape; some of those transmit
// the form and ask for the cursor first, and the window may close while the transmit waits.
#include "emulation_fuzz.h"
#include "support/vip_forms.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace tt = zel::terminal_types;
  namespace vip = zel::test::vip;
  if (size < zel::fuzz::kConfigBytes + 1) return 0;
  const int type = (data[1] & 1) != 0 ? tt::kVip7800 : tt::kVip7200;
  if ((data[1] & 2) == 0) return zel::fuzz::RunEmulation(type, data, size);
  // The same bytes after a form: fields plain and dim, one running to the last column.
  std::string form = std::string(vip::kFormState) + vip::Field(10, 2, 6, "UD") +
                     vip::Field(16, 2, 4, "UJ") + vip::Field(75, 3, 6) + vip::Field(1, 4, 3) +
                     vip::Text(10, 2, "ABC") + vip::Text(75, 3, "XYZ");
  // The form, and a transmit of it to a host that may be slow to read.
  std::string input(reinterpret_cast<const char*>(data), zel::fuzz::kConfigBytes);
  input += form;
  if ((data[1] & 4) != 0) input += std::string(vip::kTransmit) + "\x1bn";
  input.append(reinterpret_cast<const char*>(data + zel::fuzz::kConfigBytes),
               size - zel::fuzz::kConfigBytes);
  return zel::fuzz::RunEmulation(type, reinterpret_cast<const std::uint8_t*>(input.data()),
                                 input.size());
}
