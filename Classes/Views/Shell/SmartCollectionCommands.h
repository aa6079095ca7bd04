#pragma once

#include "Concurrency/BackgroundWork.h"
#include "ViewModels/Shell/SmartCollectionFiles.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <optional>

class QWidget;

namespace pellworth {

class ContentViewModel;

// The main window's smart-collection commands: the sidebar section's edit, duplicate, export,
// delete and reorder, the export of every collection, and the import of a chosen or dropped file
// through its preview and confirmation. Every failure is shown in an alert over the window.
class SmartCollectionCommands : public QObject {
  Q_OBJECT

 public:
  SmartCollectionCommands(ContentViewModel* model, QWidget* window, QObject* parent = nullptr);

  void newCollection();
  void edit(const QUuid& id);
  void duplicate(const QUuid& id);
  void exportOne(const QUuid& id);
  // Asks first; deletes when confirmed.
  void confirmDelete(const QUuid& id);
  void move(const QSet<int>& sources, int destination);

  // Every stored collection in sidebar order into one file; nothing when none is stored.
  void exportAll();
  // An open panel, then importFile.
  void chooseImport();
  // The preview of `path` and, when it has new collections, the confirmation that imports them.
  // The file is read off the main thread; the preview follows when it has been read.
  void importFile(const QString& path);

  // The preview waiting for the user's answer, if any.
  const std::optional<SmartCollectionFiles::ImportPreview>& pendingImport() const { return pending_; }

 private:
  void reportSaveFailure(const std::optional<QString>& failure);
  void exportCollections(const QList<ObjectPtr>& collections, const QString& baseName);
  void showImportPreview(std::variant<QList<SmartCollectionCodec::CollectionTransfer>, QString> decoded);
  void commit(const SmartCollectionFiles::ImportPreview& preview);

  ContentViewModel* model_;
  QPointer<QWidget> window_;
  std::optional<SmartCollectionFiles::ImportPreview> pending_;
  int importGeneration_ = 0;
  RequestSlot reading_{this};
};

}  // namespace pellworth
