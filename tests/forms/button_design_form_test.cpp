// The "Button design" form: its controls and texts, the fields it hands to its handlers, and
// which of its buttons close it.

#include "forms/button_design_form.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QKeyEvent>
#include <string>
#include <vector>

namespace zel {
namespace {

struct Calls {
  std::vector<std::string> pressed;
  ButtonFormFields okFields;
  bool okCloses = true;
  bool eraseCloses = false;
  bool moved = true;
};

ButtonFormRequest Request(Calls& calls, bool existing = true, bool selection = true) {
  ButtonFormRequest request;
  request.fields = ButtonFormFields{"Send file", "F", true, false};
  request.colour = 0x00FFFF;
  request.existing = existing;
  request.selectionExists = selection;
  request.ok = [&calls](const ButtonFormFields& fields) {
    calls.pressed.push_back("ok");
    calls.okFields = fields;
    return calls.okCloses;
  };
  request.chooseColour = [&calls]() -> std::optional<Rgb> {
    calls.pressed.push_back("colour");
    return 0x0000FF;
  };
  request.editScript = [&calls] { calls.pressed.push_back("script"); };
  request.moveToSelection = [&calls] {
    calls.pressed.push_back("move");
    return calls.moved;
  };
  request.copyToSelection = [&calls] {
    calls.pressed.push_back("copy");
    return true;
  };
  request.erase = [&calls] {
    calls.pressed.push_back("erase");
    return calls.eraseCloses;
  };
  return request;
}

TEST(ButtonDesignForm, ShowsTheFieldsUnderItsNames) {
  Calls calls;
  ButtonDesignForm form(Request(calls));
  EXPECT_EQ(form.objectName(), QStringLiteral("TFormButton"));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Button design"));
  EXPECT_EQ(form.TextEdit()->objectName(), QStringLiteral("EButtCaption"));
  EXPECT_EQ(form.TextEdit()->text(), QStringLiteral("Send file"));
  EXPECT_EQ(form.AltKeyEdit()->objectName(), QStringLiteral("EAltKey"));
  EXPECT_EQ(form.AltKeyEdit()->text(), QStringLiteral("F"));
  EXPECT_EQ(form.AltKeyEdit()->maxLength(), 1);
  EXPECT_EQ(form.ExecuteAtLoad()->objectName(), QStringLiteral("cExecAtLoad"));
  EXPECT_TRUE(form.ExecuteAtLoad()->isChecked());
  EXPECT_EQ(form.KeepSelecting()->objectName(), QStringLiteral("CKeepSelect"));
  EXPECT_FALSE(form.KeepSelecting()->isChecked());
  struct Button {
    QPushButton* button;
    const char* name;
    const char* text;
  };
  for (const Button& b : {Button{form.MoveButton(), "BMove", "&Move to selection"},
                          Button{form.CopyButton(), "BCopy", "Cop&y to selection"},
                          Button{form.OkButton(), "BOk", "OK"},
                          Button{form.CancelButton(), "BCancel", "Cancel"},
                          Button{form.EraseButton(), "BErase", "Erase"},
                          Button{form.ColourButton(), "BColor", "&Color"},
                          Button{form.ScriptButton(), "BScript", "&Script..."}}) {
    EXPECT_EQ(b.button->objectName(), QString::fromLatin1(b.name));
    EXPECT_EQ(b.button->text(), QString::fromLatin1(b.text));
  }
  EXPECT_TRUE(form.OkButton()->isDefault());
  EXPECT_EQ(form.Swatch()->palette().color(QPalette::Window), QColor(255, 255, 0));
}

TEST(ButtonDesignForm, WhatIsDisabledWithoutAButtonOrASelection) {
  Calls calls;
  ButtonDesignForm fresh(Request(calls, false, false));
  EXPECT_FALSE(fresh.EraseButton()->isEnabled());
  EXPECT_FALSE(fresh.MoveButton()->isEnabled());
  EXPECT_FALSE(fresh.CopyButton()->isEnabled());
  EXPECT_TRUE(fresh.KeepSelecting()->isEnabled());  // the mode is switched without a selection
  ButtonDesignForm existing(Request(calls, true, true));
  EXPECT_TRUE(existing.EraseButton()->isEnabled());
  EXPECT_TRUE(existing.MoveButton()->isEnabled());
}

TEST(ButtonDesignForm, OkHandsOverTheFieldsAsTypedTheAltKeyInUpperCase) {
  Calls calls;
  ButtonDesignForm form(Request(calls));
  form.show();
  form.TextEdit()->setText(QStringLiteral("Receive"));
  form.AltKeyEdit()->clear();
  for (const char c : {'r', 'x'}) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_R + (c - 'r'), Qt::NoModifier, QString(QChar(c)));
    QApplication::sendEvent(form.AltKeyEdit(), &press);
  }
  form.ExecuteAtLoad()->setChecked(false);
  form.KeepSelecting()->setChecked(true);
  form.OkButton()->click();
  EXPECT_EQ(calls.okFields, (ButtonFormFields{"Receive", "R", false, true}));
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(ButtonDesignForm, OnlyAHandlerThatSaysSoClosesTheForm) {
  Calls calls;
  calls.okCloses = false;
  ButtonDesignForm form(Request(calls));
  form.show();
  form.OkButton()->click();           // creating failed: the form stays
  form.EraseButton()->click();        // AREYOUSURE cancelled: the form stays
  form.ColourButton()->click();
  form.ScriptButton()->click();
  form.MoveButton()->click();         // moved: the selection buttons go grey
  EXPECT_TRUE(form.isVisible());
  EXPECT_FALSE(form.MoveButton()->isEnabled());
  EXPECT_FALSE(form.CopyButton()->isEnabled());
  EXPECT_EQ(form.Swatch()->palette().color(QPalette::Window), QColor(255, 0, 0));
  EXPECT_EQ(calls.pressed,
            (std::vector<std::string>{"ok", "erase", "colour", "script", "move"}));

  ButtonDesignForm copying(Request(calls));
  copying.show();
  copying.CopyButton()->click();
  EXPECT_FALSE(copying.isVisible());
  ButtonDesignForm cancelled(Request(calls));
  cancelled.show();
  cancelled.CancelButton()->click();
  EXPECT_EQ(cancelled.result(), QDialog::Rejected);
  EXPECT_EQ(calls.pressed.back(), "copy");
}

}  // namespace
}  // namespace zel
