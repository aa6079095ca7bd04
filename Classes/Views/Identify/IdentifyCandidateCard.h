#pragma once

#include "Images/BackgroundRemovalStrategy.h"

#include <QAbstractButton>

#include <optional>

namespace pellworth {

class BrickImage;
class ImageCacheService;

// One candidate of an identify form: its picture (at most 110 points high), its name on at most
// two lines and a caption line, centred on a lightly filled rounded card. A click announces it.
class IdentifyCandidateCard : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kMinimumWidth = 140;
  static constexpr int kImageHeight = 110;

  struct Content {
    std::optional<QString> imageURL;
    BackgroundRemovalStrategy backgroundRemoval = BackgroundRemovalStrategy::floodFill;
    QString name;
    QString caption;
    friend bool operator==(const Content&, const Content&) = default;
  };

  explicit IdentifyCandidateCard(Content content, QWidget* parent = nullptr, ImageCacheService* images = nullptr);

  const Content& content() const { return content_; }
  // The name as drawn at the card's width.
  QStringList nameLines() const;
  BrickImage* image() const { return image_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int innerWidth() const;
  void placeImage();

  Content content_;
  BrickImage* image_;
};

}  // namespace pellworth
