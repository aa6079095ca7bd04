#pragma once

#include "Concurrency/BackgroundWork.h"
#include "Model/BrickSet.h"
#include "ObjectStore/ObjectID.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace pellworth {

class ManagedObjectContext;
struct ObjectChanges;

// The model of an owned copy's page, shared by the page and its overview tab: the copy, the
// selected tab and a counter the overview raises after storing booklet links, so that what reads
// it is drawn again. Main thread only.
class SetDetailViewModel : public QObject {
  Q_OBJECT

 public:
  enum class DetailTab { overview, inventory, parts };

  static QString rawValue(DetailTab tab);
  // Exactly "Overview", "Inventory" or "Parts".
  static std::optional<DetailTab> tabFromRawValue(const QString& raw);
  static QList<DetailTab> allTabs() { return {DetailTab::overview, DetailTab::inventory, DetailTab::parts}; }

  SetDetailViewModel(std::shared_ptr<BrickSet> brickSet, ManagedObjectContext* viewContext, QObject* parent = nullptr);

  const std::shared_ptr<BrickSet>& brickSet() const { return brickSet_; }
  void setBrickSet(std::shared_ptr<BrickSet> brickSet);
  DetailTab selectedTab() const { return selectedTab_; }
  void setSelectedTab(DetailTab tab);
  qint64 refreshToken() const { return refreshToken_; }
  void setRefreshToken(qint64 token);
  ManagedObjectContext* viewContext() const { return viewContext_; }
  // Flips the copy's favourite flag and saves; the failure to read or save the copy, with the
  // context rolled back to the store (nothing left for a later save), none when it was saved.
  // A copy in the Trash is refused: only the trash restores or deletes it.
  std::optional<QString> toggleFavorite();
  // Whether the copy is in the Trash (moved there here or elsewhere since the page opened).
  bool isTrashed() const;
  // Whether the copy was deleted (Reset Collection, the trash emptied) since the page opened.
  bool isGone() const { return gone_; }
  // How many copies of the copy's set the collection holds outside the Trash, this one among them,
  // as last counted on a worker (heldCopyCountChanged); 1 until counted, without a set, or when the
  // count cannot be read.
  int heldCopyCount() const { return heldCopyCount_; }

 signals:
  // The copy changed in the store, here or elsewhere (its favourite flag among its values).
  void storedCopyChanged();
  void heldCopyCountChanged();
  // The copy was deleted.
  void gone();
  void brickSetChanged();
  void selectedTabChanged(pellworth::SetDetailViewModel::DetailTab tab);
  void refreshTokenChanged(qint64 token);

 private:
  std::shared_ptr<BrickSet> brickSet_;
  DetailTab selectedTab_ = DetailTab::overview;
  qint64 refreshToken_ = 0;
  ManagedObjectContext* viewContext_;
  bool gone_ = false;
  std::optional<ObjectID> heldSet_;  // the copy's catalog set
  int heldCopyCount_ = 1;
  RequestSlot copyCount_{this};

  void storeChanged(const ObjectChanges& changes);
  void noteHeldSet();
  void countHeldCopies();
};

}  // namespace pellworth
