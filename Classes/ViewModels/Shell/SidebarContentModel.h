#pragma once

#include "ViewModels/Shell/SidebarRows.h"

#include <QObject>
#include <QTimer>

namespace pellworth {

class ManagedObjectContext;
class SidebarViewModel;
class UserDefaults;

// Keeps what the sidebar draws current: the counts and smart collections follow the collection
// store's change signal (recounted once per turn of the event loop, however many saves came),
// the newly-added row follows its user-defaults list, the catalog groups the view model's tree.
class SidebarContentModel : public QObject {
  Q_OBJECT

 public:
  SidebarContentModel(SidebarViewModel* sidebar, ManagedObjectContext* viewContext, UserDefaults& defaults,
                      QObject* parent = nullptr);

  const SidebarContent& content() const { return content_; }
  // Reads everything again now.
  void refresh();

 signals:
  void contentChanged(const pellworth::SidebarContent& content);

 private:
  void scheduleRefresh();

  SidebarViewModel* sidebar_;
  ManagedObjectContext* viewContext_;
  UserDefaults& defaults_;
  SidebarContent content_;
  QTimer refreshTimer_;
};

}  // namespace pellworth
