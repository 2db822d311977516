// The settings window in its real widgets: the controls the settings table declares, named
// and filled as the request says, the port list enabling one line's controls, and answers
// played into them as a user works them.

#include "forms/settings_form.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <string>

#include "app/settings_window.h"
#include "comm/port_types.h"
#include "platform/qt/qt_dialogs.h"
#include "support/emulation_fixture.h"
#include "terminal/string_resources.h"

namespace zel {
namespace {

const SettingsWindowControl* Find(const SettingsWindowAnswer& answer, const std::string& name) {
  for (const SettingsWindowControl& c : answer.controls) {
    if (c.objectName == name) return &c;
  }
  return nullptr;
}

SettingsWindowRequest Request() {
  SettingsRecord settings;
  settings.currentPort = 1;
  settings.hostName = "old.example";
  const StringResources strings;
  SerialDevicePaths devices;
  devices.settings[0] = "/dev/ttyUSB0";
  const test::EmulationRig rig;  // the terminal types' profiles
  return SettingsWindowRequestFor(settings, {strings, devices, rig.em.Families()});
}

TEST(SettingsForm, EveryControlIsNamedAndFilledFromTheRequest) {
  const SettingsWindowRequest request = Request();
  SettingsForm form(request);
  EXPECT_EQ(form.objectName(), "TFormZelSet1");
  EXPECT_EQ(form.windowTitle(), "Zel settings");
  ASSERT_EQ(form.Pages()->count(), 3);
  EXPECT_EQ(form.Pages()->tabText(1), "&Communications line");
  for (const SettingsWindowControl& control : request.controls) {
    QWidget* widget = form.findChild<QWidget*>(QString::fromStdString(control.objectName));
    ASSERT_NE(widget, nullptr) << control.objectName;
  }
  auto* ports = form.findChild<QComboBox*>("CBPort");
  ASSERT_NE(ports, nullptr);
  EXPECT_EQ(ports->currentIndex(), 1);
  EXPECT_EQ(ports->itemText(1), "Com1 (/dev/ttyUSB0)");
  EXPECT_EQ(form.findChild<QLineEdit*>("EHostName")->text(), "old.example");
  EXPECT_TRUE(form.findChild<QRadioButton*>("RGDataBits2")->isChecked());
  // A COM port: the serial line's controls are enabled, the network's are not.
  EXPECT_TRUE(form.findChild<QComboBox*>("CBSpeed")->isEnabled());
  EXPECT_FALSE(form.findChild<QLineEdit*>("EHostName")->isEnabled());
  ports->setCurrentIndex(0);
  EXPECT_FALSE(form.findChild<QComboBox*>("CBSpeed")->isEnabled());
  EXPECT_TRUE(form.findChild<QLineEdit*>("EHostName")->isEnabled());
  EXPECT_FALSE(form.findChild<QLineEdit*>("ELocalCommand")->isEnabled());
  // The local shell: its command and the exit on close, nothing of the network or SSH.
  ports->setCurrentIndex(kPortLocal);
  EXPECT_TRUE(form.findChild<QLineEdit*>("ELocalCommand")->isEnabled());
  EXPECT_TRUE(form.findChild<QCheckBox*>("CBExitOnClose")->isEnabled());
  EXPECT_FALSE(form.findChild<QLineEdit*>("EHostName")->isEnabled());
  EXPECT_FALSE(form.findChild<QLineEdit*>("ESshHost")->isEnabled());
  EXPECT_FALSE(form.findChild<QComboBox*>("CBSpeed")->isEnabled());
  ports->setCurrentIndex(kPortSsh);
  EXPECT_TRUE(form.findChild<QLineEdit*>("ESshHost")->isEnabled());
  EXPECT_FALSE(form.findChild<QLineEdit*>("ELocalCommand")->isEnabled());
  // "max lines" is editable only while "scroll back active" is ticked.
  EXPECT_FALSE(form.findChild<QLineEdit*>("EScrollBackLines")->isEnabled());
  form.findChild<QCheckBox*>("CBScrollBack")->click();
  EXPECT_TRUE(form.findChild<QLineEdit*>("EScrollBackLines")->isEnabled());
}

TEST(SettingsForm, AnAnswerPlayedIntoTheWidgetsComesBackChanged) {
  QtDialogs dialogs(false);
  ScriptedDialogAnswer answer;
  // The data bits first: once the network is chosen, the serial line's controls are disabled.
  answer.picks = {{203, "&7-bits"}, {201, "Network"}, {209, "Telnet"}};
  answer.texts = {{207, "new.example"}, {208, "2323"}, {105, "30"}};
  answer.checks = {{103, true}};
  bool networkEnabled = false;
  answer.inspect = [&](QDialog& d) {
    networkEnabled = d.findChild<QLineEdit*>("EHostName")->isEnabled();
  };
  dialogs.ScriptAnswers({answer});
  const SettingsWindowAnswer result = dialogs.RunSettingsWindow(Request());
  EXPECT_TRUE(networkEnabled);
  ASSERT_EQ(result.end, SettingsWindowEnd::Ok);
  EXPECT_EQ(Find(result, "CBPort")->index, 0);
  EXPECT_EQ(Find(result, "CBProtocol")->index, 1);
  EXPECT_EQ(Find(result, "RGDataBits")->index, 0);
  EXPECT_EQ(Find(result, "EHostName")->text, "new.example");
  EXPECT_EQ(Find(result, "CBHostPort")->text, "2323");
  EXPECT_EQ(Find(result, "ELines")->text, "30");
  EXPECT_TRUE(Find(result, "CBKeyClick")->checked);
}

TEST(SettingsForm, SaveAsCancelAndTheCloseBox) {
  const struct {
    int end;
    SettingsWindowEnd expected;
  } kCases[] = {{SettingsForm::kSaveAsEnd, SettingsWindowEnd::SaveAs},
                {2, SettingsWindowEnd::Cancel},
                {ScriptedDialogAnswer::kCloseBox, SettingsWindowEnd::Cancel}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.end);
    QtDialogs dialogs(false);
    ScriptedDialogAnswer answer;
    answer.texts = {{207, "changed"}};
    answer.end = c.end;
    dialogs.ScriptAnswers({answer});
    const SettingsWindowAnswer result = dialogs.RunSettingsWindow(Request());
    EXPECT_EQ(result.end, c.expected);
    EXPECT_EQ(result.controls.empty(), c.expected == SettingsWindowEnd::Cancel);
  }
}

TEST(SettingsForm, AHeadlessRunPrintsTheCaptionAndCancels) {
  QtDialogs dialogs(true);
  testing::internal::CaptureStderr();
  const SettingsWindowAnswer result = dialogs.RunSettingsWindow(Request());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Zel settings\n");
  EXPECT_EQ(result.end, SettingsWindowEnd::Cancel);
}

}  // namespace
}  // namespace zel
