#pragma once

#include <QColor>
#include <QDialog>
#include <QList>
#include <QPointer>

class QLabel;
class QParallelAnimationGroup;
class QPushButton;
class QStackedWidget;

namespace pellworth {

class UserDefaults;

// The five-page welcome sheet. Back and Next page through it; only the last page's button
// records that the welcome has been seen. Escape closes it without recording anything.
class OnboardingView : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kAnimationMs = 300;

  struct OnboardingStep {
    enum class IconView { appIcon, symbol };
    IconView iconView = IconView::symbol;
    QString symbol;  // a symbol step: what it shows
    QColor color;
    QString title;
    QString description;
  };

  explicit OnboardingView(UserDefaults& defaults, QWidget* parent = nullptr);

  // Built afresh in the current language each time.
  static QList<OnboardingStep> steps();
  // The edge a page slides in from: page 0 from the leading edge, every other from the trailing.
  static Qt::Edge incomingEdge(int step);

  int currentStep() const { return currentStep_; }
  QPushButton* backButton() const { return backButton_; }
  QPushButton* nextButton() const { return nextButton_; }
  QPushButton* getStartedButton() const { return getStartedButton_; }
  QList<QLabel*> dots() const { return dots_; }
  QWidget* page(int step) const;
  // The clipped area the pages and the picture of a leaving page are shown in.
  QWidget* pageArea() const;
  bool isTransitionRunning() const { return transition_ != nullptr; }

 private:
  void goTo(int step);
  void showStep();
  // The leaving page (as a picture) fades out while the current one slides in from its edge and
  // fades in. A new step ends a running transition at once, so one opaque page is left.
  void startTransition(const QPixmap& leaving);
  void finishTransition();
  void fillPage(QWidget* page, const OnboardingStep& step);

  UserDefaults& defaults_;
  int currentStep_ = 0;
  QStackedWidget* pages_ = nullptr;
  QList<QLabel*> dots_;
  QPushButton* backButton_ = nullptr;
  QPushButton* nextButton_ = nullptr;
  QPushButton* getStartedButton_ = nullptr;
  QParallelAnimationGroup* transition_ = nullptr;
  QPointer<QLabel> leaving_;
};

}  // namespace pellworth
