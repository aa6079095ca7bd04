// Measures the first showing of each alert, sheet and dialog over the real main window, in a real
// X window (xcb): how long the main thread is kept from its event loop from the opening until the
// new window has painted itself. What only a window system costs counts here and in no offscreen
// benchmark: the native window's creation and mapping, and the window icon's pixels sent to the X
// server for each new window. The information alert and the save panel (which is kept once made)
// are shown a second time as well, so their one-time costs stand apart from those of every showing.
// Usage: dialogs_benchmark <rebrickable.sqlite>. Needs a display (scripts/bench.sh starts Xvfb
// when there is none); nothing touches the user's profile.

#include "BenchmarkApplication.h"
#include "Concurrency/ServiceThreads.h"
#include "Model/PersistenceController.h"
#include "PaintsSeen.h"
#include "PlatformStyle.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "StepTiming.h"
#include "TolvanMacApp.h"
#include "UserDefaults.h"
#include "ViewModels/Shell/LaunchChecks.h"
#include "Views/Settings/SettingsViews.h"
#include "Views/Shell/AppCommands.h"
#include "Views/Shell/ContentView.h"
#include "Views/Shell/FilePanels.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/ShellAlerts.h"
#include "Views/Shell/ShellViews.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace pellworth;

namespace {

struct Opening {
  const char* label;
  std::function<void()> open;
};

// The window the opening showed: a visible top-level window that was not shown before it (a kept
// panel is there, hidden, between showings).
QWidget* newWindow(const QSet<QWidget*>& before) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    const Qt::WindowType type = widget->windowType();
    if (widget->isVisible() && type != Qt::Popup && type != Qt::ToolTip && !before.contains(widget)) return widget;
  }
  return nullptr;
}

// Opens one window on a later turn of the event loop, as a click would, and measures until it has
// painted itself; then closes it. The check runs on a timer of its own, so a window that runs its
// own event loop (exec) is measured and closed inside that loop.
void measureFirstShowing(const Opening& opening, benchmark::PaintsSeen& paints) {
  QSet<QWidget*> before;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible()) before.insert(widget);
  }
  QPointer<QWidget> opened;
  auto painted = paints.painted(nullptr, [&] {
    if (!opened) opened = newWindow(before);
    return opened != nullptr;
  });
  QString kind = QStringLiteral("no window");
  bool done = false;
  QTimer check;
  check.setInterval(1);
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (done || !painted()) return;
    done = true;
    check.stop();
    kind = QString::fromLatin1(opened->metaObject()->className());
    // Closed on a later turn: the step's last beat is counted first, and the window's own loop
    // (if any) ends only then.
    postToMainThread([window = QPointer<QWidget>(opened)] {
      if (auto* dialog = qobject_cast<QDialog*>(window.data()))
        dialog->done(QDialog::Rejected);
      else if (window)
        window->close();
    });
  });
  check.start();
  const benchmark::StepTiming timing =
      benchmark::timeStep([&] { postToMainThread(opening.open); }, [&] { return done; });
  benchmark::reportStep(QString::fromUtf8(opening.label), timing, kind);
  benchmark::turnLoopFor(300);  // closed and deleted before the next opening
}

// A documents folder as a user's might be, where the panels open: a few folders and files of the
// kinds the panels list.
void fillDocuments() {
  QDir documents(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  (void)documents.mkpath(QStringLiteral("."));
  for (int i = 1; i <= 8; ++i) (void)documents.mkdir(QStringLiteral("Folder %1").arg(i));
  const QStringList kinds{QStringLiteral("csv"), QStringLiteral("pdf"), QStringLiteral("txt"), QStringLiteral("jpg")};
  for (int i = 1; i <= 40; ++i) {
    QFile file(documents.filePath(QStringLiteral("Collection %1.%2").arg(i).arg(kinds[i % kinds.size()])));
    if (file.open(QIODevice::WriteOnly)) file.write("Set Number,Quantity\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir profile;
  benchmark::isolateProcess(profile.path().toUtf8(), "xcb");
  if (qEnvironmentVariableIsEmpty("DISPLAY")) {
    std::fprintf(stderr, "no display: run under xvfb-run\n");
    return 2;
  }
  QApplication app(argc, argv);
  fillDocuments();
  const benchmark::PoolsDrainedAtExit poolsDrained;
  installPlatformStyle();
  TolvanMacApp::describeApplication(QStringLiteral("1.0"));
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <rebrickable.sqlite>\n", argv[0]);
    return 2;
  }
  const auto catalog = RebrickableCatalog::openDefault({QString::fromLocal8Bit(argv[1])});
  if (!catalog) {
    std::fprintf(stderr, "the catalog does not open\n");
    return 1;
  }
  RebrickableCatalog::replaceShared(catalog);
  UserDefaults::setStandardFilePath(profile.filePath(QStringLiteral("UserDefaults.json")));
  // The application's own store (in the temporary profile), opened before the window as the
  // application opens it at start: sheets that reach for it find it open.
  PersistenceController& store = PersistenceController::shared();
  benchmark::BenchmarkApplication services(profile.path(), store.viewContext(), catalog);
  services.installCollectionFileCommands(store);
  installSettingsViews(ShellViews::shared());
  TolvanMacApp application(services.services);
  application.start();
  MainWindow* window = application.mainWindows().first();
  (void)benchmark::turnLoopUntil([&] { return window->isVisible(); }, 30000);
  // The window's first lists and counts, and the idle warm-up it starts once shown.
  benchmark::turnLoopFor(3000);

  AppFlags& flags = *application.flags();
  const QList<Opening> openings{
      {"alert: information (Import Complete)",
       [window] {
         showInformation(window, QStringLiteral("Import Complete"), QStringLiteral("2,000 sets were imported."));
       }},
      {"alert: information again",
       [window] {
         showInformation(window, QStringLiteral("Import Complete"), QStringLiteral("2,000 sets were imported."));
       }},
      {"alert: confirmation",
       [window] {
         showConfirmation(window, QStringLiteral("Import Smart Collections?"), QStringLiteral("3 collections."),
                          QStringLiteral("Import"), false, [] {});
       }},
      {"alert: destructive confirmation",
       [window] {
         showConfirmation(window, QStringLiteral("Empty Trash?"), QStringLiteral("12 copies are deleted for good."),
                          QStringLiteral("Empty Trash"), true, [] {});
       }},
      {"about box", [&application] { application.commands()->about->trigger(); }},
      {"sheet: catalog setup", [&flags] { flags.setShowCatalogSetup(true); }},
      {"sheet: new smart collection", [&flags] { flags.setShowNewSmartCollection(true); }},
      {"sheet: welcome", [&flags] { flags.setShowOnboarding(true); }},
      {"sheet: export options", [window] { ShellViews::shared().exportInventory(*window->contentView()); }},
      {"file panel: save",
       [window] { (void)FilePanels::savePanel()(window, QStringLiteral("Collection.csv"), QStringLiteral("*.csv")); }},
      {"file panel: save again",
       [window] { (void)FilePanels::savePanel()(window, QStringLiteral("Wishlist.csv"), QStringLiteral("*.csv")); }},
      {"window: settings", [&application] { application.commands()->preferences->trigger(); }},
  };
  benchmark::PaintsSeen paints;
  for (const Opening& opening : openings) measureFirstShowing(opening, paints);
  std::printf("peak resident %.1f MiB\n", benchmark::peakResidentMiB());
  return 0;
}
