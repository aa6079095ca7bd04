#pragma once

#include "Images/BackgroundRemovalStrategy.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;

namespace pellworth {

class BrickImage;
class ImagePreviewPopover;

// The top of a set or minifigure page: the picture (a click opens a larger preview when there is
// a picture), the number, the name and a row of facts (empty facts are left out).
class SetHeroHeader : public QWidget {
  Q_OBJECT

 public:
  struct Facts {
    std::optional<QString> imageURL;
    QString setNumber;  // as shown
    QString name;
    QString year;
    QString pieces;
    std::optional<QString> theme;
    QString accessibleName;
    BackgroundRemovalStrategy backgroundRemoval = BackgroundRemovalStrategy::floodFill;
  };

  explicit SetHeroHeader(const Facts& facts, QWidget* parent = nullptr);

  void setTheme(const std::optional<QString>& theme);
  void setYear(const QString& year);
  BrickImage* heroImage() const { return hero_; }
  QLabel* factsLabel() const { return facts_; }
  bool isPreviewOpen() const;
  // What the click on the picture does.
  void openPreview();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void updateFacts();

  Facts values_;
  BrickImage* hero_;
  QLabel* facts_;
  QPointer<ImagePreviewPopover> preview_;
};

}  // namespace pellworth
