#include <gtest/gtest.h>
#include <QColor>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr double kTextContrast = 4.5;
constexpr double kGraphicContrast = 3.0;
// Measured from pixels: small type may have no fully covered pixel, so its strongest one falls a
// little short of the colour it is drawn in.
constexpr double kAntialiasing = 0.1;

// WCAG 2 relative luminance and contrast ratio.
double luminance(QRgb pixel) {
  const auto channel = [](int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) + 0.0722 * channel(qBlue(pixel));
}

double contrast(QRgb a, QRgb b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct DrawnText {
  QRgb background = 0;
  double contrast = 1;
  bool exact = false;  // measured from the text's own colour, not from its antialiased pixels
};

// The text drawn in `rect` in `colour`: its background is the colour most of the area has (the
// window, a group box's panel, a list, a card: whatever the text stands on). Where the picture
// shows the opaque colour itself (a glyph's stem, fully covered), its contrast is that colour's
// against the background; otherwise that of the pixel that stands out most from it.
DrawnText drawnText(const QImage& image, const QRect& rect, const QColor& colour) {
  QHash<QRgb, int> counts;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) ++counts[image.pixel(x, y) | 0xff000000];
  DrawnText text;
  int most = 0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    if (it.value() > most) std::tie(text.background, most) = std::pair(it.key(), it.value());
  }
  if (colour.alpha() == 255 && colour.rgb() != text.background && counts.contains(colour.rgb())) {
    text.contrast = contrast(colour.rgb(), text.background);
    text.exact = true;
    return text;
  }
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    text.contrast = std::max(text.contrast, contrast(it.key(), text.background));
  return text;
}

int distinctColours(const QImage& image) {
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
  return int(colours.size());
}

double averageLuminance(const QImage& image) {
  double sum = 0;
  int n = 0;
  for (int y = 0; y < image.height(); y += 8)
    for (int x = 0; x < image.width(); x += 8, ++n) sum += luminance(image.pixel(x, y));
  return sum / n;
}

struct TourRun {
  QString appearance;
  QString folder;
  QJsonObject manifest;
  QHash<QString, QImage> pictures;  // by file name
  QJsonObject picture(const QString& file) const {
    for (const auto& entry : manifest.value(QStringLiteral("pictures")).toArray())
      if (entry[QStringLiteral("file")].toString() == file) return entry.toObject();
    return {};
  }
};

QRect rectOf(const QJsonValue& value) {
  return QRect(value[QStringLiteral("x")].toInt(), value[QStringLiteral("y")].toInt(),
               value[QStringLiteral("width")].toInt(), value[QStringLiteral("height")].toInt());
}

const QStringList kDetailTabs{QStringLiteral("overview"), QStringLiteral("inventory"), QStringLiteral("parts")};

// The tour runs once per appearance and once at scale 2, all at once, for the whole suite, on a
// screen of 1600 x 1000.
class ScreenshotTour : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<QTemporaryDir>();
    QFile screen(folder_->filePath(QStringLiteral("screen.json")));
    if (screen.open(QIODevice::WriteOnly)) {
      screen.write(R"({"screens": [{"name": "tour", "x": 0, "y": 0, "width": 1600, "height": 1000,
                                     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
      screen.close();
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_SCALE_FACTOR"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screen.fileName());
    std::vector<std::pair<QString, std::unique_ptr<QProcess>>> processes;
    for (const QString& appearance :
         {QStringLiteral("light"), QStringLiteral("dark"), QStringLiteral("light-scale2")}) {
      auto process = std::make_unique<QProcess>();
      process->setProcessChannelMode(QProcess::ForwardedChannels);
      process->setProcessEnvironment(environment);
      QStringList arguments{folder_->filePath(appearance)};
      if (appearance == QLatin1String("dark")) arguments << QStringLiteral("--dark");
      if (appearance.endsWith(QLatin1String("-scale2"))) arguments << QStringLiteral("--scale") << QStringLiteral("2");
      process->start(QStringLiteral(PELLWORTH_SCREENSHOT_TOUR), arguments);
      processes.emplace_back(appearance, std::move(process));
    }
    for (auto& [appearance, process] : processes) {
      TourRun run;
      run.appearance = appearance;
      run.folder = folder_->filePath(appearance);
      const bool finished = process->waitForFinished(240000);
      exitCodes_[appearance] = finished && process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
      QFile manifest(run.folder + QStringLiteral("/tour.json"));
      if (manifest.open(QIODevice::ReadOnly)) run.manifest = QJsonDocument::fromJson(manifest.readAll()).object();
      for (const auto& entry : run.manifest.value(QStringLiteral("pictures")).toArray()) {
        const QString file = entry[QStringLiteral("file")].toString();
        run.pictures.insert(file, QImage(run.folder + '/' + file));
      }
      runs_.append(run);
    }
  }
  static void TearDownTestSuite() {
    runs_.clear();
    folder_.reset();
  }

  static inline std::unique_ptr<QTemporaryDir> folder_;
  static inline QList<TourRun> runs_;
  static inline QHash<QString, int> exitCodes_;
};

// The sizes of the main window's pictures: 1178 x 820 is the window as it first opens on a screen of
// 1400 x 900.
const QStringList kMainWindowSizes{QStringLiteral("1400x900"), QStringLiteral("1200x800"), QStringLiteral("1178x820"),
                                   QStringLiteral("1024x700")};

// The main window at each of those sizes, and as large as the screen at scale 2.
QStringList sizedPictures(const TourRun& run) {
  const QStringList sizes =
      run.appearance.endsWith(QLatin1String("-scale2")) ? QStringList{QStringLiteral("scale2")} : kMainWindowSizes;
  QStringList files;
  for (const QString& size : sizes) {
    files << QStringLiteral("collection-list-%1.png").arg(size) << QStringLiteral("catalog-set-%1.png").arg(size)
          << QStringLiteral("catalog-part-%1.png").arg(size);
    for (const QString& tab : kDetailTabs) files << QStringLiteral("owned-copy-%1-%2.png").arg(size, tab);
  }
  return files;
}

// The picture size a main-window picture must have: the size in its name, else 1600 x 1000. At
// scale 2 the window fills the 800 x 500 points of the screen, its frame included.
QSize mainWindowPictureSize(const QString& file) {
  for (const QString& size : kMainWindowSizes) {
    if (file.contains(size)) {
      const QStringList sides = size.split('x');
      return {sides[0].toInt(), sides[1].toInt()};
    }
  }
  return {1600, 1000};
}

TEST_F(ScreenshotTour, EveryStopLeavesAPictureOfItsWindowThatIsNotBlank) {
  for (const TourRun& run : runs_) {
    SCOPED_TRACE(run.appearance.toStdString());
    EXPECT_EQ(exitCodes_.value(run.appearance), 0);
    QStringList expected{"catalog-setup.png", "settings.png", "parts-checklist.png", "identify-set.png",
                         "listings-window.png"};
    if (!run.appearance.endsWith(QLatin1String("-scale2")))
      expected << QStringList{"collection-list.png", "collection-grid.png", "catalog-list.png", "catalog-grid.png",
                              "catalog-update-status-bar.png"};
    expected << sizedPictures(run);
    for (const QString& file : expected) EXPECT_FALSE(run.picture(file).isEmpty()) << file.toStdString();
    for (const auto& entry : run.manifest.value(QStringLiteral("pictures")).toArray()) {
      const QString file = entry[QStringLiteral("file")].toString();
      const QImage& image = run.pictures.value(file);
      ASSERT_FALSE(image.isNull()) << file.toStdString();
      EXPECT_EQ(image.size(), QSize(entry[QStringLiteral("width")].toInt(), entry[QStringLiteral("height")].toInt()))
          << file.toStdString();
      if (entry[QStringLiteral("window")].toString() == QLatin1String("pellworth::MainWindow")) {
        if (run.appearance.endsWith(QLatin1String("-scale2"))) {
          EXPECT_TRUE(QRect(0, 0, 1600, 1000).contains(image.rect())) << file.toStdString();
          EXPECT_GE(image.width(), 1580) << file.toStdString();
        } else {
          EXPECT_EQ(image.size(), mainWindowPictureSize(file)) << file.toStdString();
        }
      }
      EXPECT_GT(distinctColours(image), 16) << file.toStdString() << " looks blank";
    }
  }
}

TEST_F(ScreenshotTour, EachStopShowsItsOwnPlace) {
  for (const TourRun& run : runs_) {
    SCOPED_TRACE(run.appearance.toStdString());
    if (run.appearance.endsWith(QLatin1String("-scale2"))) continue;
    const QImage list = run.pictures.value(QStringLiteral("collection-list.png"));
    EXPECT_NE(list, run.pictures.value(QStringLiteral("collection-grid.png")));
    EXPECT_NE(list, run.pictures.value(QStringLiteral("catalog-list.png")));
    EXPECT_NE(run.pictures.value(QStringLiteral("catalog-list.png")),
              run.pictures.value(QStringLiteral("catalog-grid.png")));
    // The status bar takes space only while a build works.
    EXPECT_NE(list, run.pictures.value(QStringLiteral("catalog-update-status-bar.png")));
  }
}

TEST_F(ScreenshotTour, TheDarkRunIsDarkAndTheLightRunLight) {
  for (const TourRun& run : runs_) {
    if (run.appearance.endsWith(QLatin1String("-scale2"))) continue;
    const double brightness = averageLuminance(run.pictures.value(QStringLiteral("collection-list.png")));
    if (run.appearance == QLatin1String("dark")) {
      EXPECT_LT(brightness, 0.15);
    } else {
      EXPECT_GT(brightness, 0.5);
    }
  }
}

// At every size: no field, label, button or tab of the main window's detail column reaches past
// its window or a box that holds it, or into a part of its page that only a horizontal scroll bar
// shows, and none is drawn smaller than what it holds.
TEST_F(ScreenshotTour, NothingInTheDetailColumnIsCut) {
  for (const TourRun& run : runs_) {
    SCOPED_TRACE(run.appearance.toStdString());
    int checked = 0;
    for (const auto& entry : run.manifest.value(QStringLiteral("pictures")).toArray()) {
      if (!entry.toObject().contains(QStringLiteral("cut"))) continue;
      ++checked;
      QStringList cuts;
      for (const auto& cut : entry[QStringLiteral("cut")].toArray()) cuts << cut.toString();
      EXPECT_TRUE(cuts.isEmpty()) << entry[QStringLiteral("file")].toString().toStdString() << ":\n"
                                  << cuts.join('\n').toStdString();
    }
    EXPECT_GE(checked, sizedPictures(run).size());
  }
}

// In every picture every table shows its columns without a horizontal scroll bar, none past its
// edge, and only the names elided.
TEST_F(ScreenshotTour, NoColumnOfATableIsCut) {
  for (const TourRun& run : runs_) {
    SCOPED_TRACE(run.appearance.toStdString());
    for (const auto& entry : run.manifest.value(QStringLiteral("pictures")).toArray()) {
      const QString file = entry[QStringLiteral("file")].toString();
      ASSERT_TRUE(entry.toObject().contains(QStringLiteral("tableCut"))) << file.toStdString();
      QStringList cuts;
      for (const auto& cut : entry[QStringLiteral("tableCut")].toArray()) cuts << cut.toString();
      EXPECT_TRUE(cuts.isEmpty()) << file.toStdString() << ":\n" << cuts.join('\n').toStdString();
    }
  }
}

// A main window of its default width (1200), as it first opens on a screen of 1400 x 900 or as wide
// as a screen of 1600 x 1000 has the room for the lists' columns whole: the collection's table and a
// smart collection's elided their names beside an empty detail column.
TEST_F(ScreenshotTour, TheMainWindowsListsElideNoNamesWhereTheyHaveTheRoom) {
  for (const TourRun& run : runs_) {
    if (run.appearance.endsWith(QLatin1String("-scale2"))) continue;
    SCOPED_TRACE(run.appearance.toStdString());
    int checked = 0;
    for (const auto& entry : run.manifest.value(QStringLiteral("pictures")).toArray()) {
      const QString file = entry[QStringLiteral("file")].toString();
      if (!QStringList{"collection-list.png", "catalog-list.png", "collection-list-1200x800.png",
                       "collection-list-1178x820.png", "smart-collection-list-1178x820.png"}
               .contains(file))
        continue;
      ++checked;
      QStringList elided;
      for (const auto& name : entry[QStringLiteral("elidedNames")].toArray()) elided << name.toString();
      EXPECT_TRUE(elided.isEmpty()) << file.toStdString() << ":\n" << elided.join('\n').toStdString();
    }
    EXPECT_EQ(checked, 5);
  }
}

// Every secondary window, at scale 2 too, opens inside the screen's available area, and so does
// the main window where it fills the screen at scale 2.
TEST_F(ScreenshotTour, EveryWindowLiesInsideTheScreen) {
  for (const TourRun& run : runs_) {
    SCOPED_TRACE(run.appearance.toStdString());
    for (const auto& entry : run.manifest.value(QStringLiteral("pictures")).toArray()) {
      const bool scaled = run.appearance.endsWith(QLatin1String("-scale2"));
      if (!scaled && entry[QStringLiteral("window")].toString() == QLatin1String("pellworth::MainWindow")) continue;
      const QRect frame = rectOf(entry[QStringLiteral("frame")]);
      const QRect screen = rectOf(entry[QStringLiteral("screen")]);
      EXPECT_TRUE(screen.contains(frame))
          << entry[QStringLiteral("file")].toString().toStdString() << " at " << frame.x() << "," << frame.y() << " "
          << frame.width() << "x" << frame.height();
    }
  }
}

// WCAG AA: every text of every picture keeps 4.5:1 against the colour it is drawn on (measured
// from the colour it was drawn in where the picture shows it whole, so that a grey a little too
// faint for a group box's panel is not excused as antialiasing); a text on
// the selection colour as much as the palette's own selection pair gives; a glyph used as an icon
// 3:1, as for graphics; a field's prompt as much as the palette's own prompt colour gives. The
// texts of controls turned off are inactive and exempt.
TEST_F(ScreenshotTour, TextsStandOutFromTheirBackground) {
  for (const TourRun& run : runs_) {
    SCOPED_TRACE(run.appearance.toStdString());
    const QRgb highlight = QColor(run.manifest[QStringLiteral("highlight")].toString()).rgb();
    const QRgb highlightedText = QColor(run.manifest[QStringLiteral("highlightedText")].toString()).rgb();
    const double selectionFloor = std::min(kTextContrast, contrast(highlight, highlightedText));
    const QString placeholder = run.manifest[QStringLiteral("placeholderText")].toString();
    const QColor prompt(placeholder), base(run.manifest[QStringLiteral("base")].toString());
    const QColor promptOnBase = QColor::fromRgbF(
        prompt.redF() * prompt.alphaF() + base.redF() * (1 - prompt.alphaF()),
        prompt.greenF() * prompt.alphaF() + base.greenF() * (1 - prompt.alphaF()),
        prompt.blueF() * prompt.alphaF() + base.blueF() * (1 - prompt.alphaF()));
    const double promptFloor = std::min(kTextContrast, contrast(promptOnBase.rgb(), base.rgb()));
    QStringList inactive;
    for (const auto& colour : run.manifest[QStringLiteral("inactiveText")].toArray()) inactive << colour.toString();
    int sampled = 0;
    QStringList faint;
    for (const auto& entry : run.manifest.value(QStringLiteral("pictures")).toArray()) {
      const QString file = entry[QStringLiteral("file")].toString();
      const QImage& image = run.pictures.value(file);
      for (const auto& text : entry[QStringLiteral("texts")].toArray()) {
        if (inactive.contains(text[QStringLiteral("colour")].toString())) continue;
        const QRect rect = rectOf(text);
        ASSERT_TRUE(image.rect().contains(rect)) << file.toStdString();
        const DrawnText drawn = drawnText(image, rect, QColor(text[QStringLiteral("colour")].toString()));
        const double least = text[QStringLiteral("symbol")].toBool()                  ? kGraphicContrast
                             : drawn.background == highlight                          ? selectionFloor
                             : text[QStringLiteral("colour")].toString() == placeholder ? promptFloor
                                                                                      : kTextContrast;
        if (drawn.contrast < least - (drawn.exact ? 0 : kAntialiasing))
          faint.append(QStringLiteral("%1: %2 at %3:1")
                           .arg(file, text[QStringLiteral("what")].toString())
                           .arg(drawn.contrast, 0, 'f', 2));
        ++sampled;
      }
    }
    // The run at scale 2 visits a few windows only.
    EXPECT_GT(sampled, run.appearance.endsWith(QLatin1String("-scale2")) ? 300 : 1000);
    EXPECT_TRUE(faint.isEmpty()) << faint.size() << " faint texts:\n" << faint.join('\n').toStdString();
  }
}

// The tour has no network: a set page that asks for its booklets says the lookup failed, under
// the link to the toy maker's page; the 2015 set's page never asks and shows the link alone.
TEST_F(ScreenshotTour, TheSetPagesSayWhatTheirBookletLookupDid) {
  const QLatin1String failed("\"The booklets could not be looked up");
  for (const TourRun& run : runs_) {
    SCOPED_TRACE(run.appearance.toStdString());
    if (run.appearance.endsWith(QLatin1String("-scale2"))) continue;  // it visits a few windows only
    for (const auto& [file, saysFailed] :
         {std::pair{"catalog-set-booklets-failed.png", true}, std::pair{"catalog-set-selected.png", false}}) {
      const QJsonObject entry = run.picture(QLatin1String(file));
      ASSERT_FALSE(entry.isEmpty()) << file;
      QStringList shown;
      for (const auto& text : entry[QStringLiteral("texts")].toArray())
        shown << text[QStringLiteral("what")].toString();
      EXPECT_TRUE(shown.contains(QStringLiteral("\"View on LEGO.com\""))) << file;
      EXPECT_EQ(std::any_of(shown.cbegin(), shown.cend(), [&](const QString& what) { return what.startsWith(failed); }),
                saysFailed)
          << file;
    }
  }
}

// The checklist is taken with lines of every state, so that the contrast check meets the colour
// of each count (its fixture once had nothing counted, and orange counts at 2:1 went unseen): a
// line not started, one partly counted, one complete, and a percentage between none and all.
TEST_F(ScreenshotTour, TheChecklistPicturesShowCountsOfEveryState) {
  static const QRegularExpression count(QStringLiteral(R"re(^"(\d+)/(\d+)"$)re"));
  static const QRegularExpression percentage(QStringLiteral(R"re(^"(\d+)%"$)re"));
  for (const TourRun& run : runs_) {
    SCOPED_TRACE(run.appearance.toStdString());
    QStringList files{QStringLiteral("parts-checklist.png")};
    if (!run.appearance.endsWith(QLatin1String("-scale2"))) files << QStringLiteral("parts-checklist-grid.png");
    for (const QString& file : files) {
      QSet<QString> states;
      bool between = false;
      for (const auto& text : run.picture(file)[QStringLiteral("texts")].toArray()) {
        const QString what = text[QStringLiteral("what")].toString();
        if (const auto found = count.match(what); found.hasMatch()) {
          const int owned = found.captured(1).toInt(), required = found.captured(2).toInt();
          states.insert(owned == 0 ? QStringLiteral("none") : owned < required ? QStringLiteral("partly")
                                                                               : QStringLiteral("complete"));
        }
        if (const auto found = percentage.match(what); found.hasMatch())
          between = between || (found.captured(1).toInt() > 0 && found.captured(1).toInt() < 100);
      }
      EXPECT_EQ(states, (QSet<QString>{"none", "partly", "complete"})) << file.toStdString();
      EXPECT_TRUE(between) << file.toStdString();
    }
  }
}

// The parts tab of the owned set shows its lines, its spares and its minifigures' pieces.
TEST_F(ScreenshotTour, ThePartsPicturesShowASetsParts) {
  for (const TourRun& run : runs_) {
    SCOPED_TRACE(run.appearance.toStdString());
    for (const auto& entry : run.manifest.value(QStringLiteral("pictures")).toArray()) {
      const QString file = entry[QStringLiteral("file")].toString();
      if (!file.startsWith(QLatin1String("owned-copy")) || !file.endsWith(QLatin1String("-parts.png"))) continue;
      QStringList shown;
      for (const auto& text : entry[QStringLiteral("texts")].toArray()) shown << text[QStringLiteral("what")].toString();
      for (const char* expected : {"\"Plate 1 x 2\"", "spare piece", "minifigure pieces\""}) {
        EXPECT_TRUE(std::any_of(shown.cbegin(), shown.cend(),
                                [&](const QString& what) { return what.contains(QLatin1String(expected)); }))
            << file.toStdString() << " lacks " << expected;
      }
    }
  }
}

// The part page in the narrow detail column of the small windows and at scale 2 shows a long part
// name in its title's lines (the tallest texts of the picture), every word in order; whether any
// field of the page is cut is checked with the whole detail column's.
TEST_F(ScreenshotTour, ThePartPageShowsALongNameWhole) {
  const QString name = QStringLiteral("Arm Holder Brick 1 x 2 with 2 Horizontal Fingers");
  for (const TourRun& run : runs_) {
    SCOPED_TRACE(run.appearance.toStdString());
    int pages = 0;
    for (const auto& entry : run.manifest.value(QStringLiteral("pictures")).toArray()) {
      const QString file = entry[QStringLiteral("file")].toString();
      if (!sizedPictures(run).contains(file) || !file.startsWith(QLatin1String("catalog-part-"))) continue;
      ++pages;
      QList<QJsonObject> texts;
      int tallest = 0;
      for (const auto& text : entry[QStringLiteral("texts")].toArray()) {
        texts.append(text.toObject());
        tallest = std::max(tallest, text[QStringLiteral("height")].toInt());
      }
      texts.removeIf([&](const QJsonObject& text) { return text[QStringLiteral("height")].toInt() < tallest; });
      std::sort(texts.begin(), texts.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return std::pair(a[QStringLiteral("y")].toInt(), a[QStringLiteral("x")].toInt()) <
               std::pair(b[QStringLiteral("y")].toInt(), b[QStringLiteral("x")].toInt());
      });
      QStringList lines;
      for (const QJsonObject& text : texts) lines << text[QStringLiteral("what")].toString().chopped(1).mid(1).trimmed();
      EXPECT_EQ(lines.join(' ').simplified(), name) << file.toStdString();
    }
    EXPECT_EQ(pages, run.appearance.endsWith(QLatin1String("-scale2")) ? 1 : kMainWindowSizes.size());
  }
}

}  // namespace
