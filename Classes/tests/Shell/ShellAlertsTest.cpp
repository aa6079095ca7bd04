#include "Views/Shell/ShellAlerts.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTest>

#include <memory>

using namespace pellworth;

namespace {

// A window manager writes an alert's title in a bold face beside the window's icon and its close,
// maximise and minimise buttons (about 150 pixels together). An alert with a short message was
// narrower than that, and its title bar showed "Imp… lete".
TEST(ShellAlerts, AnAlertIsWideEnoughForItsTitleInTheTitleBar) {
  QWidget parent;
  parent.resize(800, 600);
  parent.show();
  QFont bold = QApplication::font();
  bold.setBold(true);
  for (const QString& title : {QStringLiteral("Import Complete"), QStringLiteral("Smart Collections Imported"),
                               QStringLiteral("Delete Copy?")}) {
    QMessageBox* alert = title.endsWith('?') ? showConfirmation(&parent, title, QStringLiteral("Sure?"),
                                                                QStringLiteral("Delete"), true, [] {})
                                             : showInformation(&parent, title, QStringLiteral("3 sets imported."));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
    EXPECT_GE(alert->width(), QFontMetrics(bold).horizontalAdvance(title) + 150) << title.toStdString();
    alert->close();
  }
}

}  // namespace
