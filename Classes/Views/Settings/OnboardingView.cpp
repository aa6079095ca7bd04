/*
 * Leads the user through a fixed series of pages in a stacked widget, with dots and buttons below.
 * currentStep_ is the shared state: goTo() changes it, showStep() brings page, buttons and dots in
 * line with it, and startTransition() slides the new page over a picture of the old one.
 * finishTransition() ends a slide, whether it ran out or another step interrupts it, and puts the
 * pages back at rest. Pages are created empty and filled when first shown.
 */
#include "Views/Settings/OnboardingView.h"

#include "Localization.h"
#include "Model/AppSettingsKeys.h"
#include "PlatformAdjustments.h"
#include "UserDefaults.h"
#include "Views/Shell/TolvanIconView.h"

#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <utility>

namespace pellworth {

namespace {
// Of the sheet's 440 points this leaves 80 for the divider and the footer.
constexpr int kPageHeight = 360;

// A simple drawn figure in the step's colour for each symbol step, so nothing depends on an
// icon theme.
QPixmap symbolPixmap(const QString& symbol, const QColor& color, qreal scale) {
  const int size = 64;
  QPixmap pixmap(QSize(size, size) * scale);
  // Set before the painter opens, so all drawing below uses a 64 by 64 grid whatever the scale; at
  // scale 2 the pixmap holds 128 by 128 pixels.
  pixmap.setDevicePixelRatio(scale);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  const QRectF box(4, 4, size - 8, size - 8);
  if (symbol == QLatin1String("plus.circle.fill")) {
    painter.drawEllipse(box);
    painter.setBrush(Qt::white);
    // The bars of the plus are 6 wide and centred on 32: this one spans 29 to 35 across and 16 to
    // 48 down, the next is the same turned on its side.
    painter.drawRoundedRect(QRectF(size / 2.0 - 3, 16, 6, size - 32), 2, 2);
    painter.drawRoundedRect(QRectF(16, size / 2.0 - 3, size - 32, 6), 2, 2);
  } else if (symbol == QLatin1String("checklist")) {
    for (int line = 0; line < 3; ++line) {
      // The rows start at 12, 28 and 44. Each bar sits 2 lower than its dot, so both share a
      // centre line: in the first row, dot 12 to 22 and bar 14 to 20 meet at 17.
      const qreal y = 12 + line * 16;
      painter.drawEllipse(QRectF(6, y, 10, 10));
      painter.drawRoundedRect(QRectF(22, y + 2, 36, 6), 3, 3);
    }
  } else if (symbol == QLatin1String("folder.badge.gearshape")) {
    QPainterPath folder;
    folder.addRoundedRect(QRectF(4, 16, 50, 38), 5, 5);
    folder.addRoundedRect(QRectF(4, 10, 22, 12), 4, 4);
    // Body and tab overlap between 16 and 22. The path's default odd-even rule would leave that
    // area empty, so simplified() joins them into one outline first.
    painter.drawPath(folder.simplified());
    painter.setBrush(color.darker(130));
    painter.drawEllipse(QRectF(40, 38, 20, 20));
  } else {
    // Several small stars.
    const auto star = [&](QPointF centre, qreal radius) {
      QPainterPath path;
      for (int point = 0; point < 10; ++point) {
        // Ten points, 36 degrees apart, begin straight up and alternate between the outer and the
        // inner radius. The sine is subtracted because y grows downwards: the star at (28, 34)
        // with radius 20 has its first tip at (28, 14).
        const qreal angle = M_PI / 2 + point * M_PI / 5;
        const qreal r = point % 2 == 0 ? radius : radius * 0.45;
        const QPointF at(centre.x() + r * std::cos(angle), centre.y() - r * std::sin(angle));
        point == 0 ? path.moveTo(at) : path.lineTo(at);
      }
      path.closeSubpath();
      painter.drawPath(path);
    };
    // A symbol name without a branch of its own also gets these stars.
    star({28, 34}, 20);
    star({52, 14}, 9);
    star({52, 50}, 7);
    star({10, 10}, 6);
  }
  return pixmap;
}
}  // namespace

// The position in this list is the page index used everywhere else. The names form the text keys:
// "addSets" reads onboarding.addSets.title and onboarding.addSets.description. Each call builds
// the list anew and looks the texts up again. The first step leaves symbol and colour empty
// because fillPage() does not read them for the app icon.
QList<OnboardingView::OnboardingStep> OnboardingView::steps() {
  using Icon = OnboardingStep::IconView;
  const auto step = [](Icon icon, const char* symbol, QColor color, const char* name) {
    const QString prefix = QStringLiteral("onboarding.") + QLatin1String(name);
    return OnboardingStep{icon, QString::fromLatin1(symbol), color, localized(prefix + QStringLiteral(".title")),
                          localized(prefix + QStringLiteral(".description"))};
  };
  return {step(Icon::appIcon, "", QColor(), "welcome"), step(Icon::symbol, "plus.circle.fill", systemBlue(), "addSets"),
          step(Icon::symbol, "checklist", systemOrange(), "trackParts"),
          step(Icon::symbol, "folder.badge.gearshape", QColor(0xaf, 0x52, 0xde), "smartCollections"),
          step(Icon::symbol, "sparkles", QColor(0xff, 0xcc, 0x00), "getStarted")};
}

// Only step 0 enters from the leading side; any other step enters from the trailing side, even
// when the user goes back. Left to right, step 0 comes from the left and step 2 from the right;
// right to left, the two are swapped.
Qt::Edge OnboardingView::incomingEdge(int step) {
  const bool rightToLeft = QGuiApplication::layoutDirection() == Qt::RightToLeft;
  const bool leading = step == 0;
  return leading != rightToLeft ? Qt::LeftEdge : Qt::RightEdge;
}

OnboardingView::OnboardingView(UserDefaults& defaults, QWidget* parent) : QDialog(parent), defaults_(defaults) {
  setWindowModality(Qt::WindowModal);
  setWindowTitle(localized(QStringLiteral("app.title")));
  setFixedSize(520, 440);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  pages_ = new QStackedWidget;
  pages_->setFixedHeight(kPageHeight);
  // A page's content is made when the page is first shown (showStep).
  for (qsizetype index = 0, count = steps().size(); index < count; ++index) pages_->addWidget(new QWidget);
  layout->addWidget(pages_);
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  layout->addWidget(divider);

  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(16, 12, 16, 12);
  // The sheet's own layout has no spacing; the buttons keep the style's gap between them.
  footer->setSpacing(style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
  auto* dotsRow = new QHBoxLayout;
  dotsRow->setSpacing(8);
  for (int index = 0; index < pages_->count(); ++index) {
    auto* dot = new QLabel;
    dot->setFixedSize(8, 8);
    dots_.append(dot);
    dotsRow->addWidget(dot);
  }
  footer->addLayout(dotsRow);
  footer->addStretch(1);
  backButton_ = new QPushButton(localized(QStringLiteral("onboarding.back")));
  nextButton_ = new QPushButton(localized(QStringLiteral("onboarding.next")));
  getStartedButton_ = new QPushButton(localized(QStringLiteral("onboarding.getStarted.button")));
  for (QPushButton* button : {backButton_, nextButton_, getStartedButton_}) {
    // Without auto-default a focused button cannot take the default role, which showStep()
    // assigns.
    button->setAutoDefault(false);
    footer->addWidget(button);
  }
  // Next and get-started are filled with the accent colour; the one shown is the page's default
  // button (showStep), so Return goes forward.
  // White text keeps 4.5:1 on the fill: a light accent is darkened until it does.
  QColor accent = accentColor();
  // Each pass divides the brightness by 1.1, so twelve passes leave about a third of it (1.1^12 is
  // about 3.1).
  for (int step = 0; step < 12 && contrastRatio(accent, Qt::white) < 4.5; ++step) accent = accent.darker(110);
  const QString filled = QStringLiteral(
                             "QPushButton { background: %1; color: white; border: none; border-radius: 5px;"
                             " padding: 4px 14px; } QPushButton:pressed { background: %2; }")
                             .arg(accent.name(), accent.darker(125).name());
  for (QPushButton* button : {nextButton_, getStartedButton_}) button->setStyleSheet(filled);
  layout->addLayout(footer);

  connect(backButton_, &QPushButton::clicked, this, [this] { goTo(currentStep_ - 1); });
  connect(nextButton_, &QPushButton::clicked, this, [this] { goTo(currentStep_ + 1); });
  connect(getStartedButton_, &QPushButton::clicked, this, [this] {
    // Stored before accept(), so whoever reacts to the closing already finds the flag set. Leaving
    // the sheet through reject() does not pass here.
    defaults_.set(AppSettingsKeys::kHasSeenOnboarding, true);
    accept();
  });
  showStep();
}

QWidget* OnboardingView::page(int step) const { return pages_->widget(step); }

// Must run once per page, since it installs the page's layout. The equal stretches above and below
// centre the content vertically.
void OnboardingView::fillPage(QWidget* page, const OnboardingStep& step) {
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(40, 0, 40, 0);
  column->setSpacing(20);
  column->addStretch(1);
  auto* icon = new QLabel;
  const qreal scale = devicePixelRatioF();
  icon->setPixmap(step.iconView == OnboardingStep::IconView::appIcon ? tolvanIconPixmap(80, scale)
                                                                     : symbolPixmap(step.symbol, step.color, scale));
  column->addWidget(icon, 0, Qt::AlignHCenter);
  auto* title = new QLabel(step.title);
  title->setFont(textStyleFont(TextStyle::title2, true));
  column->addWidget(title, 0, Qt::AlignHCenter);
  auto* description = new QLabel(step.description);
  description->setWordWrap(true);
  description->setAlignment(Qt::AlignHCenter);
  description->setFixedWidth(380);
  QPalette palette = description->palette();
  palette.setColor(QPalette::WindowText, secondaryForeground());
  description->setPalette(palette);
  column->addWidget(description, 0, Qt::AlignHCenter);
  column->addStretch(1);
}

// The order matters: a running slide is ended first so that the old page is at rest and opaque
// when grabbed, and the grab comes before showStep() makes another page current. Steps out of
// range and the current step are ignored.
void OnboardingView::goTo(int step) {
  if (step < 0 || step >= pages_->count() || step == currentStep_) return;
  finishTransition();
  const QPixmap leaving = pages_->currentWidget()->grab();
  currentStep_ = step;
  showStep();
  startTransition(leaving);
}

QWidget* OnboardingView::pageArea() const { return pages_; }

void OnboardingView::startTransition(const QPixmap& leaving) {
  QWidget* incoming = pages_->currentWidget();
  const QRect rest = incoming->geometry();
  // The stacked widget hides the old page as soon as another is current, so its picture stands in
  // for it during the slide.
  leaving_ = new QLabel(pages_);
  leaving_->setPixmap(leaving);
  leaving_->setGeometry(rest);
  auto* fadeOutEffect = new QGraphicsOpacityEffect(leaving_);
  leaving_->setGraphicsEffect(fadeOutEffect);
  leaving_->show();
  // Keeps the picture beneath, so the new page slides over it.
  leaving_->stackUnder(incoming);
  auto* fadeInEffect = new QGraphicsOpacityEffect(incoming);
  fadeInEffect->setOpacity(0);
  incoming->setGraphicsEffect(fadeInEffect);

  const auto animate = [this](QObject* target, const char* property, const QVariant& from, const QVariant& to) {
    auto* animation = new QPropertyAnimation(target, property);
    animation->setDuration(kAnimationMs);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(from);
    animation->setEndValue(to);
    transition_->addAnimation(animation);
  };
  // Has to exist before the first animate() call, which adds to it. The group owns the animations
  // it is given.
  transition_ = new QParallelAnimationGroup(this);
  // With a page 520 wide, the start lies at +520 when entering from the right and at -520 from the
  // left; the slide ends at the page's resting place.
  const int offset = incomingEdge(currentStep_) == Qt::LeftEdge ? -rest.width() : rest.width();
  animate(incoming, "pos", rest.topLeft() + QPoint(offset, 0), rest.topLeft());
  animate(fadeInEffect, "opacity", 0.0, 1.0);
  animate(fadeOutEffect, "opacity", 1.0, 0.0);
  connect(transition_, &QAbstractAnimation::finished, this, &OnboardingView::finishTransition);
  transition_->start();
}

void OnboardingView::finishTransition() {
  if (!transition_) return;
  // Clearing the member first makes null mean that no slide is running, so a further call returns
  // at once.
  QParallelAnimationGroup* transition = std::exchange(transition_, nullptr);
  transition->stop();
  transition->deleteLater();  // may be the sender of this call
  if (leaving_) {
    leaving_->hide();
    leaving_->deleteLater();
  }
  // Every page at rest and fully opaque (removing the effect deletes it).
  for (int index = 0; index < pages_->count(); ++index) {
    QWidget* page = pages_->widget(index);
    page->setGraphicsEffect(nullptr);
    // A slide stopped halfway leaves its page shifted; this puts it back at the stack's origin.
    page->move(pages_->contentsRect().topLeft());
  }
}

void OnboardingView::showStep() {
  // A missing layout marks a page that has not been filled yet, so a page visited again keeps its
  // widgets.
  if (QWidget* page = pages_->widget(currentStep_); page->layout() == nullptr) fillPage(page, steps()[currentStep_]);
  pages_->setCurrentIndex(currentStep_);
  const int last = pages_->count() - 1;
  backButton_->setVisible(currentStep_ > 0);
  nextButton_->setVisible(currentStep_ < last);
  getStartedButton_->setVisible(currentStep_ == last);
  // Return presses the page's forward button.
  nextButton_->setDefault(currentStep_ < last);
  getStartedButton_->setDefault(currentStep_ == last);
  for (int index = 0; index < dots_.size(); ++index) {
    QColor color = secondaryForeground();
    color.setAlphaF(0.3);
    if (index == currentStep_) color = accentColor();
    // The colour is written with its alpha, since the plain form of name() would drop the 0.3 of
    // the inactive dots. A radius of 4 turns the 8 by 8 label into a circle.
    dots_[index]->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border-radius: 4px; }").arg(color.name(QColor::HexArgb)));
    dots_[index]->setProperty("isCurrent", index == currentStep_);
  }
}

}  // namespace pellworth
