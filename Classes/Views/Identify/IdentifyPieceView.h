#pragma once

#include "Identify/IdentifyPieceCriteria.h"
#include "Identify/IdentifyTriState.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLineEdit;
class QToolButton;
class QPushButton;

namespace pellworth {

class ColorGroupChipGrid;
class IdentifyCandidatesSection;
class IdentifyShapeChip;
class IdentifyPieceViewModel;
class ImageCacheService;
class TriStateChipRow;

// The identify-a-piece form: colours, transparency, shape, stud measures, six yes/no traits and
// words of the name, and below them the matching catalog parts. Every control writes one
// criterion of the model, which runs the query; the form only shows what the model publishes.
class IdentifyPieceView : public QWidget {
  Q_OBJECT

 public:
  // Does not take `model`; the window that shows the form owns it. `images`: the picture cache of
  // the candidates; the shared one when none is given.
  explicit IdentifyPieceView(IdentifyPieceViewModel* model, QWidget* parent = nullptr,
                             ImageCacheService* images = nullptr);

  // One measure as typed: an optional sign and digits, spaces and tabs around them allowed.
  static std::optional<qint64> readAxis(const QString& text);

  IdentifyPieceViewModel* model() const { return model_; }
  const std::optional<IdentifyPieceResult>& previewedPart() const { return previewedPart_; }
  // Opens the preview sheet of `part` (as a click on its card does).
  void preview(const IdentifyPieceResult& part);

  // Parts of the form, for tests and the screenshot tour.
  QPushButton* clearFiltersButton() const { return clearFilters_; }
  ColorGroupChipGrid* colorChips() const { return colorChips_; }
  IdentifyShapeChip* shapeChip(ShapeFamily shape) const;
  QWidget* dimensionsSection() const { return dimensions_; }
  QList<QLineEdit*> axisFields() const { return axisFields_; }
  QCheckBox* exactAxisCountBox() const { return exactAxisCount_; }
  QToolButton* clearDimensionsButton() const { return clearDimensions_; }
  // The rows of transparency, technic, curved, sloped and studs on top, side and bottom.
  QList<TriStateChipRow*> answerRows() const { return answerRows_; }
  QLineEdit* nameField() const { return nameField_; }
  IdentifyCandidatesSection* candidates() const { return candidates_; }
  // The preview sheet while it is open.
  QDialog* previewSheet() const { return previewedPart_ ? sheet_.data() : nullptr; }

 signals:
  void previewedPartChanged();

 private:
  QWidget* makeIntro();
  QWidget* makeColors();
  QWidget* makeShapes();
  QWidget* makeDimensions();
  QWidget* makeTraits();
  QWidget* makeName();
  QWidget* makeCandidates();
  TriStateChipRow* answerRow(const char* captionKey, IdentifyTriState (IdentifyPieceViewModel::*get)() const,
                             void (IdentifyPieceViewModel::*set)(IdentifyTriState));
  void commitDimensionFields();
  void clearAxisField(QLineEdit* field);
  void clearDimensionFields();
  void resetHiddenAxisFields();
  void showCriteria();
  // What the candidates ask for when too many match: the criteria not given yet.
  QString tooManyText() const;
  void showCandidates();

  IdentifyPieceViewModel* model_;
  ImageCacheService* images_;
  std::optional<IdentifyPieceResult> previewedPart_;
  std::optional<ShapeFamily> shownShape_;
  QPushButton* clearFilters_ = nullptr;
  ColorGroupChipGrid* colorChips_ = nullptr;
  QList<IdentifyShapeChip*> shapeChips_;
  QWidget* dimensions_ = nullptr;
  QList<QLineEdit*> axisFields_;
  QList<QWidget*> axisSeparators_;
  QCheckBox* exactAxisCount_ = nullptr;
  QToolButton* clearDimensions_ = nullptr;
  QList<TriStateChipRow*> answerRows_;
  QList<IdentifyTriState (IdentifyPieceViewModel::*)() const> answerGetters_;
  QLineEdit* nameField_ = nullptr;
  IdentifyCandidatesSection* candidates_ = nullptr;
  QPointer<QDialog> sheet_;
};

}  // namespace pellworth
