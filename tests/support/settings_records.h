#pragma once

// Settings records with every item away from its default, for the tests of the settings
// file and the settings table.

#include "settings/settings_record.h"

namespace zel::test {

// Every item set away from its default, with the first of each pair of keywords chosen, so
// that every keyword the writer knows is written.
inline SettingsRecord FullRecord() {
  SettingsRecord r;
  r.lineSpeed = 11;
  r.buttonType = 3;
  r.buttonFrame = true;
  r.statusDirection = -1;
  r.terminalLines = 25;
  r.terminalColumns = 132;
  r.lineStopBits = 1;
  r.lineDataBits = 2;
  r.lineParity = 2;
  r.textColours = {255, 16711680};
  r.highColours = {65280, 8421504};
  r.frameColours = {12632256, 128};
  r.colours = {16777215, 8388608, 3};
  r.fontPoints = 12;
  r.fontSize = 14;
  r.fontChoice = 7;
  r.windowOrigin = {15, 30};
  r.margins = {1, 2, 3, 4};
  r.newLineMode = true;
  r.returnSendsCrLf = true;
  r.currentPort = 3;
  r.hostName = "Host.Example";
  r.hostPort = 2323;
  r.winsockPath = "/usr/lib/WinSock";
  r.m1 = true;
  r.maxSaveScreens = 5;
  r.maxDiskScreens = 6;
  r.memLow = true;
  r.lineXon = 1;
  r.dispScreenCopy = true;
  r.autoScreenCopy = true;
  r.saveScreenCopy = true;
  r.intelligentCopy = true;
  r.singleClick = true;
  r.twoColour = true;
  r.buttonTwoColour = true;
  r.softScroll = true;
  r.cursorBlock = true;
  r.cursorWait = 2000;
  r.md = 9;
  r.terminalType = 2;
  r.terminalSubtype = 1;
  r.saveButtons = true;
  r.buttonsFile = "Mine.but";
  r.argumentsFile = "Args.arg";
  r.phonebookFile = "Phones.phn";
  r.pictureFile = "Back.bmp";
  r.screenTableNumber = 4;
  r.printerTableNumber = 5;
  r.printToFile = true;
  r.printToLst = true;
  r.printerAlwaysOn = true;
  r.printerFont = 2;
  r.printerOrientation = 2;
  r.buttonFont = 3;
  r.scrollBars = true;
  r.scrollBack = {true, 500, 10, 20, 300, 400, true};
  r.historyLines = 2500;
  r.maximised = true;
  r.minimised = true;
  r.keyClick = true;
  r.buttonClick = true;
  r.autoTab = true;
  r.singleInstance = true;
  r.useColourAttributes = true;
  r.menuStyle = kMenuStyleAlt;
  r.sendAltSequences = true;
  r.backspace = kBackspaceDel;
  r.exitWhenPortClosed = true;
  r.hostMaxFiles = 50;
  r.hostMaxMegabytes = 20;
  r.hostClipboard = true;
  r.telnetRefuseAll = true;
  r.frameStyle = 3;
  r.inqThreshold = 900;
  r.lfThreshold = 20;
  r.windowSize = {640, 480};
  r.pfKeys[0] = "pf one";
  r.pfKeys[11] = "pf twelve";
  r.sfKeys[0] = "sf one";
  r.sfKeys[5] = "sf six";
  r.specialKeys[0] = "spec one";
  r.specialKeys[8] = "spec nine";
  r.altKeys[0] = "alt a";
  r.altKeys[25] = "alt z";
  r.cursorColumn = 17;
  r.cursorLine = 9;
  return r;
}

// The full record with the second keyword of each pair and the tables chosen by name.
inline SettingsRecord AlternativeRecord() {
  SettingsRecord r = FullRecord();
  r.currentPort = 0;
  r.m1 = false;
  r.memLow = false;
  r.cursorBlock = false;
  r.scrollBars = false;
  r.autoTab = false;
  r.singleInstance = false;
  r.useColourAttributes = false;
  r.menuStyle = kMenuStyleShort;
  r.backspace = kBackspaceBs;
  r.screenTableNumber = 0;
  r.screenTableName = "German";
  r.printerTableNumber = 0;
  r.printerTableName = "Danish";
  return r;
}

inline SettingsRecord ThirdRecord() {
  SettingsRecord r = FullRecord();
  r.currentPort = 4;
  r.menuStyle = kMenuStyleNoAlt;
  return r;
}

}  // namespace zel::test
