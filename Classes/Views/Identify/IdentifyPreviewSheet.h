#pragma once

#include "Images/BackgroundRemovalStrategy.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace pellworth {

class BrickImage;
class ImageCacheService;

// The preview of one candidate of an identify window, as a sheet over it: a large picture, the
// name, the number and a line of facts, and a button that shows the item in the main window's
// catalog. Revealing posts the navigation request, closes the sheet and, one turn of the event
// loop later, brings forward the first application window other than the sheet's own kind.
class IdentifyPreviewSheet : public QDialog {
  Q_OBJECT

 public:
  struct Content {
    QString titleKey;
    std::optional<QString> imageURL;
    BackgroundRemovalStrategy backgroundRemoval = BackgroundRemovalStrategy::floodFill;
    QString name;
    QString number;
    QString revealKey;
    // The identifier of the identify window the sheet belongs to.
    QString ownWindowIdentifier;
  };

  IdentifyPreviewSheet(const Content& content, QWidget* factsLine, std::function<void()> postReveal,
                       QWidget* parent = nullptr, ImageCacheService* images = nullptr);

  void revealInCatalog();

  QLabel* nameLabel() const { return name_; }
  QLabel* numberLabel() const { return number_; }
  QPushButton* closeButton() const { return close_; }
  QPushButton* revealButton() const { return reveal_; }
  BrickImage* image() const { return image_; }
  // The texts of the block under the picture, top to bottom.
  QStringList textLines() const;

 private:
  QString ownWindowIdentifier_;
  std::function<void()> postReveal_;
  QLabel* name_;
  QLabel* number_;
  QWidget* facts_;
  QPushButton* close_;
  QPushButton* reveal_;
  BrickImage* image_;
};

}  // namespace pellworth
