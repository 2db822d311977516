#include "app/port_dialogs.h"

#include "terminal/dialog_runner.h"

namespace zel {

int RunnerPortDialogs::SelectPort() {
  // Every button of the dialog ends it; Cancel is the default.
  for (int button = kCom1Button; button <= kCom4Button; ++button) runner_.AddEndControl(button);
  runner_.AddEndControl(kNetworkButton);
  runner_.AddEndControl(kSettingsButton);
  runner_.AddEndControl(kLocalButton);
  runner_.AddEndControl(kSshButton);
  return runner_.RunDialog("SELECTPORT", kCancelButton, kCancelButton);
}

bool RunnerPortDialogs::AskHostAndPort(std::string* host, std::string* port) {
  runner_.PresetItemText(kHostEdit, *host);
  runner_.PresetItemText(kPortEdit, *port);
  // Both strings stay as the caller gave them unless OK closed the dialog.
  if (runner_.RunDialog("GETHOSTPORT", kOkButton, kOkButton) != kOkButton) return false;
  *host = runner_.GetItemText(kHostEdit);
  *port = runner_.GetItemText(kPortEdit);
  return true;
}

bool RunnerPortDialogs::AskSshDestination(std::string* destination) {
  runner_.PresetItemText(kHostEdit, *destination);
  if (runner_.RunDialog("GETSSHHOST", kOkButton, kOkButton) != kOkButton) return false;
  *destination = runner_.GetItemText(kHostEdit);
  return true;
}

}  // namespace zel
