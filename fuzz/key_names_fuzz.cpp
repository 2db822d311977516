// Key names from scripts and buttons through SendKeyName, for every terminal type and state.
// No name may crash or hang, nor send more than the repeat count allows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "emulation/keyboard_mapping.h"
#include "support/emulation_fixture.h"

namespace {

class CountingOutput final : public zel::KeyOutput {
 public:
  void WriteChar(std::uint8_t) override { ++bytes; }
  void InjectChar(std::uint8_t) override { ++bytes; }
  void AppendPendingKeys(std::string_view text) override { bytes += text.size(); }
  std::size_t bytes = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t config = data[0];
  const std::uint8_t flags = data[1];
  const std::string_view name(reinterpret_cast<const char*>(data + 2), size - 2);
  zel::test::EmulationRig rig(config % 13, 80, 24);
  zel::EmulationState& state = rig.em.state;
  state.blockState = (config >> 4) & 3;
  state.localEcho = (flags & 1) != 0;
  zel::DecModes& dec = rig.receive.families().Dec();
  dec.cursorKeysApplication = (flags & 2) != 0;
  dec.keypadApplication = (flags & 4) != 0;
  dec.returnSendsCrLf = (flags & 8) != 0;
  CountingOutput out;
  std::string scriptLine;
  zel::KeyboardMapping keys(rig.em, out, scriptLine);
  keys.sendAltSequences = (flags & 16) != 0;
  if ((flags & 32) != 0) keys.KeyAction(0x01);
  if ((flags & 64) != 0) {
    keys.texts.SetText(zel::KeyGroup::Pf, 1, "pf1");
    keys.texts.SetText(zel::KeyGroup::Special, zel::special_keys::kTab, "tab");
    keys.texts.SetText(zel::KeyGroup::Alt, 1, "alt a");
  }
  keys.SendKeyName(name);
  // One press sends at most a text's 80 bytes (twice over with local echo; a byte for the host
  // that waits takes three in the pending keys, and no key sends more than a few).
  const std::size_t most = 2 * zel::KeyboardMapping::kMaxRepeat * zel::KeyboardMapping::kMaxKeyText;
  if (out.bytes > most || scriptLine.size() > zel::ProgrammableTexts::kMaxText) std::abort();
  return 0;
}
