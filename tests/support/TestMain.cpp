#include "TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QApplication>

int main(int argc, char** argv) {
  pellworth::test::enterTemporaryProfile();
  QApplication app(argc, argv);
  QApplication::setApplicationName("Pellworth");
  QApplication::setOrganizationDomain("tolvan.app");
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
