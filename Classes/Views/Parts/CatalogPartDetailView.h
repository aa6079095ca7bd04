#pragma once

#include "ViewModels/Parts/PartContainersWindowHandle.h"
#include "ViewModels/Shell/CatalogLoad.h"

#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <optional>

class QBoxLayout;
class QGroupBox;
class QLabel;
class QPushButton;

namespace pellworth {

class AdaptiveGridLayout;
class BrickImage;
class ImagePreviewPopover;

// The page of one catalog part in one colour: its picture and facts, the colours the part comes
// in, and how many sets and minifigures hold it in this colour, each with a button that opens
// the window listing them.
class CatalogPartDetailView : public QScrollArea {
  Q_OBJECT

 public:
  using CatalogBrowsePartResult = RebrickableCatalog::CatalogBrowsePartResult;
  using CatalogColorResult = RebrickableCatalog::CatalogColorResult;
  static constexpr int kNoColorID = 9999;
  static constexpr int kImageSide = 180;
  // The least width the facts keep beside the picture; in less they stand under it.
  static constexpr int kFactsLeastWidth = 240;

  // `openWindow`: opens the containers window for a handle (the shared window manager when unset).
  CatalogPartDetailView(CatalogBrowsePartResult part, CatalogSource catalog,
                        std::function<void(const PartContainersWindowHandle&)> openWindow = {},
                        QWidget* parent = nullptr);

  const CatalogBrowsePartResult& part() const { return part_; }
  bool colorsLoaded() const { return colorsLoaded_; }
  const QList<CatalogColorResult>& availableColors() const { return availableColors_; }
  std::optional<int> containingSetsTotal() const { return containingSetsTotal_; }
  std::optional<int> containingMinifigsTotal() const { return containingMinifigsTotal_; }
  // The handle the view-all button of the sets or the minifigures row opens.
  PartContainersWindowHandle handle(PartContainersWindowHandle::Kind kind) const;
  void viewAll(PartContainersWindowHandle::Kind kind);
  BrickImage* headerImage() const { return image_; }
  // What a click on the header image does: the larger preview, when the part has a picture.
  void openImagePreview();
  bool isImagePreviewShown() const { return !preview_.isNull(); }
  QWidget* imagePreview() const;
  // Whether the facts stand under the picture.
  bool isHeaderStacked() const;
  // The colours block's grid, while it is shown.
  AdaptiveGridLayout* colorGrid() const { return colorGrid_; }

 signals:
  void detailsLoaded();

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Details {
    QList<CatalogColorResult> colors;
    int sets = 0;
    int minifigs = 0;
  };
  void loadDetails();
  void applyDetails(const Details& details);
  void updateBlocks();
  QGroupBox* loadingBox();
  QGroupBox* countBox(int count, const QString& countKey, const QString& buttonKey, const QString& symbol,
                      PartContainersWindowHandle::Kind kind);

  CatalogBrowsePartResult part_;
  CatalogSource catalog_;
  std::function<void(const PartContainersWindowHandle&)> openWindow_;
  QList<CatalogColorResult> availableColors_;
  bool colorsLoaded_ = false;
  std::optional<int> containingSetsTotal_;
  std::optional<int> containingMinifigsTotal_;
  bool started_ = false;
  QWidget* blocks_ = nullptr;
  BrickImage* image_ = nullptr;
  QPointer<ImagePreviewPopover> preview_;
  AdaptiveGridLayout* colorGrid_ = nullptr;
  QBoxLayout* header_ = nullptr;
};

}  // namespace pellworth
