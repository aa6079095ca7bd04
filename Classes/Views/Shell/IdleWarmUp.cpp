#include "Views/Shell/IdleWarmUp.h"

#include "AppSymbol.h"
#include "Concurrency/ServiceThreads.h"
#include "PlatformAdjustments.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

#include <memory>

namespace pellworth {

namespace {

using Step = std::function<void()>;

// Draws a sample text in the font, so its engine is loaded and its common glyphs are cached.
void drawSample(const QFont& font,
                const QString& sample = QStringLiteral("0123456789-/ of parts pieces % ABCabc xyz")) {
  QImage image(480, 48, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setFont(font);
  painter.drawText(image.rect(), sample);
}

// The rest of the letters a table's first rows draw (set names, dates, prices), in a turn of their
// own. Texts laid out once stand at fractions of a pixel, and a glyph is kept per quarter pixel.
void drawLetters(const QFont& font) {
  QImage image(480, 96, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setFont(font);
  for (int quarter = 0; quarter < 4; ++quarter) {
    painter.drawText(QPointF(quarter / 4.0, 20.0 * (quarter + 1)),
                     QStringLiteral("0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz-/.,:'&()$"));
  }
}

// Polishes and draws one hidden control.
void drawHidden(QWidget& control) {
  control.ensurePolished();
  control.resize(control.sizeHint().expandedTo(QSize(120, 24)));
  QImage image(control.size(), QImage::Format_ARGB32_Premultiplied);
  control.render(&image);
}

// Makes, polishes and draws one hidden control of the kind, then lets it go.
template <typename Control>
void drawControl() {
  Control control;
  drawHidden(control);
}

QList<Step> warmUpSteps() {
  QList<Step> steps;
  // Each weight is an engine of its own: labels and footers set some in medium.
  for (const TextStyle style :
       {TextStyle::largeTitle, TextStyle::title2, TextStyle::body, TextStyle::caption, TextStyle::caption2}) {
    for (const QFont::Weight weight : {QFont::Normal, QFont::Medium, QFont::Bold}) {
      steps.append([style, weight] {
        QFont font = textStyleFont(style);
        font.setWeight(weight);
        drawSample(font);
      });
    }
  }
  for (const TextStyle style : {TextStyle::body, TextStyle::caption})
    steps.append([style] { drawLetters(textStyleFont(style)); });
  // Numbers in lists are set in a fixed-width face, whose first use also finds and loads it.
  steps.append([] { drawSample(QFontDatabase::systemFont(QFontDatabase::FixedFont)); });
  const auto monospace = [](TextStyle style) {
    QFont font = textStyleFont(style);
    font.setStyleHint(QFont::Monospace);
    font.setFamily(QStringLiteral("monospace"));
    return font;
  };
  for (const TextStyle style : {TextStyle::body, TextStyle::caption}) {
    steps.append([=] { drawSample(monospace(style)); });
    steps.append([=] { drawLetters(monospace(style)); });
  }
  steps.append([] { (void)iconImage(QStringLiteral("checkmark.circle")).pixmap(18, 18); });
  // A search field's clear button reads its picture from the style's files the first time.
  steps.append([] {
    QLineEdit field;
    field.setClearButtonEnabled(true);
    drawHidden(field);
  });
  // The standard icons of the alerts, the file panels and Settings: the style decodes each one's
  // pictures the first time it is asked for, a few milliseconds apiece, and keeps it.
  for (const QStyle::StandardPixmap icon : {QStyle::SP_MessageBoxInformation,
                                            QStyle::SP_MessageBoxWarning,
                                            QStyle::SP_MessageBoxQuestion,
                                            QStyle::SP_MessageBoxCritical,
                                            QStyle::SP_DialogOkButton,
                                            QStyle::SP_DialogCancelButton,
                                            QStyle::SP_DialogOpenButton,
                                            QStyle::SP_DialogSaveButton,
                                            QStyle::SP_DialogApplyButton,
                                            QStyle::SP_ComputerIcon,
                                            QStyle::SP_DriveHDIcon,
                                            QStyle::SP_DirHomeIcon,
                                            QStyle::SP_DirIcon,
                                            QStyle::SP_FileIcon,
                                            QStyle::SP_ArrowBack,
                                            QStyle::SP_ArrowForward,
                                            QStyle::SP_FileDialogToParent,
                                            QStyle::SP_FileDialogNewFolder,
                                            QStyle::SP_FileDialogListView,
                                            QStyle::SP_FileDialogDetailedView})
    steps.append([icon] { (void)QApplication::style()->standardIcon(icon); });
  steps.append(drawControl<QComboBox>);
  steps.append(drawControl<QToolButton>);
  steps.append(drawControl<QPushButton>);
  steps.append(drawControl<QProgressBar>);
  steps.append(drawControl<QTableView>);
  return steps;
}

void runStep(QPointer<QObject> owner, std::shared_ptr<QList<Step>> steps, qsizetype next,
             std::shared_ptr<std::function<void()>> done) {
  postToMainThread(owner.data(), [owner, steps, next, done] {
    if (!owner) return;
    if (next == steps->size()) {
      if (*done) (*done)();
      return;
    }
    (*steps)[next]();
    runStep(owner, steps, next + 1, done);
  });
}

}  // namespace

void warmUpFirstOpenings(QObject* owner, std::function<void()> done) {
  runStep(owner, std::make_shared<QList<Step>>(warmUpSteps()), 0,
          std::make_shared<std::function<void()>>(std::move(done)));
}

}  // namespace pellworth
