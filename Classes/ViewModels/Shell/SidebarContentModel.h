#pragma once

#include "Concurrency/BackgroundWork.h"
#include "ViewModels/Shell/SidebarRows.h"

#include <QObject>
#include <QTimer>

namespace pellworth {

class ManagedObjectContext;
class SidebarViewModel;
class UserDefaults;

// Keeps what the sidebar draws current: the counts and smart collections follow the collection
// store's change signal (recounted once per turn of the event loop, however many saves came, on
// a worker: a save of thousands of rows must not hold the window while they are counted), the
// newly-added row follows its user-defaults list, the catalog groups the view model's tree.
class SidebarContentModel : public QObject {
  Q_OBJECT

 public:
  SidebarContentModel(SidebarViewModel* sidebar, ManagedObjectContext* viewContext, UserDefaults& defaults,
                      QObject* parent = nullptr);

  const SidebarContent& content() const { return content_; }
  // Reads everything again now, the store too: as the window opens, so it shows its counts at once.
  void refresh();
  // Whether a recount of the store runs whose result has not been shown yet.
  bool isRecounting() const { return recounts_.isPending(); }

 signals:
  void contentChanged(const pellworth::SidebarContent& content);

 private:
  struct StoreContent {
    SidebarCounts counts;
    QList<SidebarSmartCollection> smartCollections;
  };
  // What cannot be read keeps its value in `last`.
  static StoreContent readStore(ManagedObjectContext& context, const StoreContent& last);
  void recount();
  void publish();

  SidebarViewModel* sidebar_;
  ManagedObjectContext* viewContext_;
  UserDefaults& defaults_;
  StoreContent store_;
  SidebarContent content_;
  QTimer refreshTimer_;
  RequestSlot recounts_{this};
};

}  // namespace pellworth
