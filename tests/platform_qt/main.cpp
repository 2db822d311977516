// Runs the Qt platform tests on the off-screen platform unless another one is asked for, in a
// working directory of their own: a whole program session writes its settings file there.

#include <gtest/gtest.h>

#include <QApplication>

#include "support/temporary_directory.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  const zel::test::TemporaryDirectory workingDirectory(zel::test::TemporaryDirectory::Enter::Yes);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
