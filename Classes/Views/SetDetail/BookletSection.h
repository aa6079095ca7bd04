#pragma once

#include <QGroupBox>
#include <QList>
#include <QUrl>

#include <optional>

class QGridLayout;
class QLabel;
class QPushButton;

namespace pellworth {

// The building-instructions box of a set page: a heading with a link to the toy maker's page of
// the set, then the booklet tiles (up to four columns), a loading row while they are looked up, or
// a line that says the lookup failed.
class BookletSection : public QGroupBox {
  Q_OBJECT

 public:
  struct Tile {
    std::optional<QUrl> pdfURL;  // none or invalid: the tile is left out (it still counts for columns)
    std::optional<QString> coverURL;
    QString title;
  };

  static constexpr int kMaxColumns = 4;

  // The page's own words: its heading, the link's text, the loading row's and the failure's.
  struct Texts {
    QString title;
    QString link;
    QString loading;
    QString failed;
  };

  BookletSection(const Texts& texts, const QUrl& webPage, QWidget* parent = nullptr);

  void setTiles(const QList<Tile>& tiles);
  void setLoading(bool loading);
  // Says that the last lookup failed, while no tile is shown.
  void setFailed(bool failed);

  QPushButton* webLink() const { return link_; }
  int columnCount() const { return columns_; }
  // The tiles shown, in order (each a button that opens its booklet).
  QList<QPushButton*> tileButtons() const { return tileButtons_; }
  bool isLoadingShown() const;
  // The failure line; hidden unless the last lookup failed.
  QLabel* failureLabel() const { return failed_; }

 signals:
  // Each time the box comes on screen.
  void shown();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QPushButton* link_ = nullptr;
  QWidget* grid_;
  QGridLayout* gridLayout_;
  QWidget* loading_;
  QLabel* failed_;
  QList<QPushButton*> tileButtons_;
  int columns_ = 0;
};

}  // namespace pellworth
