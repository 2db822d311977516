#pragma once

#include <functional>
#include <string>

#include "comm/port_interfaces.h"

namespace zel {

class DialogRunner;

// The line dialogs SELECTPORT, GETHOSTPORT and GETSSHHOST, run through the dialog runner.
class RunnerPortDialogs final : public PortDialogs {
 public:
  explicit RunnerPortDialogs(DialogRunner& runner) : runner_(runner) {}

  int SelectPort() override;
  bool AskHostAndPort(std::string* host, std::string* port) override;
  bool AskSshDestination(std::string* destination) override;
  bool EditLineSettings() override { return editLineSettings && editLineSettings(); }

  // The settings window for "&Settings..." (the program binds it).
  std::function<bool()> editLineSettings;

 private:
  DialogRunner& runner_;
};

}  // namespace zel
