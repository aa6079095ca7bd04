/*
 * Carries out the commands on smart collections: create, edit, duplicate, reorder, delete, export
 * and import. Each command asks the model for its context when it runs and does nothing if there
 * is none where it needs one. The stored changes and file work are left to helpers that hand back
 * an optional failure text, which is shown in an alert over the window. Alerts do not block, so
 * work that needs an answer continues in a callback. Import goes in stages: read the file, preview
 * it against the store, ask, then commit.
 */
#include "Views/Shell/SmartCollectionCommands.h"

#include "Localization.h"
#include "SmartCollections/SmartCollectionCodec.h"
#include "ViewModels/Shell/ContentViewModel.h"
#include "ViewModels/Shell/ShellStore.h"
#include "ViewModels/Shell/SmartCollectionActions.h"
#include "Views/Shell/FilePanels.h"
#include "Views/Shell/ShellAlerts.h"
#include "Views/Shell/ShellViews.h"

#include <QDialog>
#include <QMessageBox>

namespace pellworth {

SmartCollectionCommands::SmartCollectionCommands(ContentViewModel* model, QWidget* window, QObject* parent)
    : QObject(parent), model_(model), window_(window) {}

void SmartCollectionCommands::reportSaveFailure(const std::optional<QString>& failure) {
  // No text means the save succeeded, which passes without a message.
  if (failure) showFailure(window_, localized(QStringLiteral("save.failed.title")), *failure);
}

void SmartCollectionCommands::newCollection() {
  const auto& editor = ShellViews::shared().smartCollectionEditor;
  // Without an editor factory, or when it returns no dialog, nothing opens. The empty id asks for
  // a new collection, and open() shows the sheet without blocking.
  if (QDialog* sheet = editor ? editor(window_, std::nullopt) : nullptr) sheet->open();
}

void SmartCollectionCommands::edit(const QUuid& id) {
  ManagedObjectContext* context = model_->viewContext();
  const ObjectPtr record = context ? ShellStore::smartCollection(*context, id) : nullptr;
  const auto& editor = ShellViews::shared().smartCollectionEditor;
  // The collection may be gone by the time the command arrives, so a missing record ends it
  // quietly.
  if (!record || !editor) return;
  if (QDialog* sheet = editor(window_, record->objectID())) sheet->open();
}

void SmartCollectionCommands::duplicate(const QUuid& id) {
  if (ManagedObjectContext* context = model_->viewContext())
    reportSaveFailure(SmartCollectionActions::duplicate(*context, id));
}

void SmartCollectionCommands::move(const QSet<int>& sources, int destination) {
  // The sources and the destination are positions within the smart-collection section, handed on
  // unchanged.
  if (ManagedObjectContext* context = model_->viewContext())
    reportSaveFailure(SmartCollectionActions::move(*context, sources, destination));
}

// The record is read now only for the wording of the question; the deletion itself waits for the
// answer.
void SmartCollectionCommands::confirmDelete(const QUuid& id) {
  ManagedObjectContext* context = model_->viewContext();
  const ObjectPtr record = context ? ShellStore::smartCollection(*context, id) : nullptr;
  if (!record) return;
  showConfirmation(window_, localized(QStringLiteral("sidebar.smartCollection.deleteConfirm.title")),
                   SmartCollectionActions::deleteConfirmationMessage(*record),
                   localized(QStringLiteral("sidebar.smartCollection.delete")), true, [this, id] {
                     // The alert does not block, so the context is asked for again and the
                     // collection is named by its id rather than by the record read earlier.
                     if (ManagedObjectContext* context = model_->viewContext()) {
                       reportSaveFailure(SmartCollectionActions::remove(*context, id, model_->sidebarVM()));
                     }
                   });
}

// Exports the given collections to one file the user picks. Of 5 collections with 2 unreadable,
// the file is still written and the closing alert names those 2; with all 5 unreadable the export
// fails before any file is asked for.
void SmartCollectionCommands::exportCollections(const QList<ObjectPtr>& collections, const QString& baseName) {
  if (collections.isEmpty()) return;
  const QStringList leftOut = SmartCollectionFiles::unreadableCollectionNames(collections);
  // Checked ahead of the save panel, so nobody picks a place for a file that would hold nothing.
  if (leftOut.size() == collections.size()) {
    showFailure(window_, localized(QStringLiteral("export.failed.title")), SmartCollectionFiles::leftOutText(leftOut));
    return;
  }
  const QString path = FilePanels::savePanel()(window_, baseName + QLatin1String(SmartCollectionCodec::kFileExtension),
                                               SmartCollectionFiles::fileFilter());
  // An empty path means the panel was cancelled, which ends the export without a message.
  if (path.isEmpty()) return;
  // The failure is tested first, so the names left out are mentioned only for a file that was
  // really written.
  if (const auto failure = SmartCollectionFiles::exportToFile(collections, path)) {
    showFailure(window_, localized(QStringLiteral("export.failed.title")), *failure);
  } else if (!leftOut.isEmpty()) {
    showWrittenFile(window_, localized(QStringLiteral("smartCollection.export.leftOut.title")), path,
                    SmartCollectionFiles::leftOutText(leftOut));
  } else {
    showWrittenFile(window_, localized(QStringLiteral("export.complete.title")), path);
  }
}

void SmartCollectionCommands::exportOne(const QUuid& id) {
  ManagedObjectContext* context = model_->viewContext();
  const ObjectPtr record = context ? ShellStore::smartCollection(*context, id) : nullptr;
  if (!record) return;
  const QString name = ShellStore::text(*record, QStringLiteral("name")).value_or(QString());
  // A missing name and an empty one both fall back to the fixed name, since the file would
  // otherwise be called by its extension alone.
  exportCollections({record}, name.isEmpty() ? QStringLiteral("Smart Collection") : name);
}

void SmartCollectionCommands::exportAll() {
  ManagedObjectContext* context = model_->viewContext();
  if (!context) return;
  const QList<ObjectPtr> collections = ShellStore::smartCollectionsInOrder(*context);
  // Answered here with an explanation, because exportCollections returns silently on an empty
  // list.
  if (collections.isEmpty()) {
    showInformation(window_, localized(QStringLiteral("smartCollection.export.none.title")),
                    localized(QStringLiteral("smartCollection.export.none.message")));
    return;
  }
  exportCollections(collections, localized(QStringLiteral("smartCollection.export.defaultName")));
}

void SmartCollectionCommands::chooseImport() {
  const QString path = FilePanels::openPanel()(window_, SmartCollectionFiles::fileFilter());
  if (!path.isEmpty()) importFile(path);
}

void SmartCollectionCommands::importFile(const QString& path) {
  // A large file is read and decoded off the main thread; a newer file supersedes it.
  reading_.run([path] { return SmartCollectionFiles::readFile(path); },
               [this](std::variant<QList<SmartCollectionCodec::CollectionTransfer>, QString> decoded) {
                 showImportPreview(std::move(decoded));
               });
}

void SmartCollectionCommands::showImportPreview(
    std::variant<QList<SmartCollectionCodec::CollectionTransfer>, QString> decoded) {
  // Reading ran in the background, so the context is fetched only now and may have gone in the
  // meantime, in which case the result is dropped.
  ManagedObjectContext* context = model_->viewContext();
  if (!context) return;
  // A text in the variant is a failure. One from reading is carried over as it is, and otherwise
  // the preview may produce its own, so a single branch below reports both.
  auto prepared = std::holds_alternative<QString>(decoded)
                      ? std::variant<SmartCollectionFiles::ImportPreview, QString>(std::get<QString>(decoded))
                      : SmartCollectionFiles::previewImport(
                            *context, std::get<QList<SmartCollectionCodec::CollectionTransfer>>(decoded));
  if (const QString* failure = std::get_if<QString>(&prepared)) {
    pending_.reset();
    showFailure(window_, localized(QStringLiteral("import.failed.title")), *failure);
    return;
  }
  const auto preview = std::get<SmartCollectionFiles::ImportPreview>(std::move(prepared));
  // A file whose collections are all duplicates, say 3 of 3, leaves nothing to confirm, so the
  // outcome is told straight away.
  if (preview.toImport < 1) {
    pending_.reset();
    showInformation(window_, localized(QStringLiteral("smartCollection.import.complete.title")),
                    SmartCollectionFiles::nothingImportedText(preview.duplicates));
    return;
  }
  const QString message = SmartCollectionFiles::previewText(preview.toImport, preview.duplicates);
  // A newer file replaces the preview that waits for an answer.
  pending_ = preview;
  // Ties this alert to its preview. If alert 1 is still open when a second file brings alert 2,
  // closing alert 1 compares 1 with 2 and leaves the newer pending preview alone.
  const int generation = ++importGeneration_;
  QMessageBox* box = showConfirmation(window_, localized(QStringLiteral("smartCollection.import.confirm.title")),
                                      message, localized(QStringLiteral("smartCollection.import.confirm.import")),
                                      false, [this, preview] { commit(preview); });
  // The alert deletes itself when closed, so its destruction covers confirming, cancelling and
  // closing alike.
  connect(box, &QObject::destroyed, this, [this, generation] {
    if (generation == importGeneration_) pending_.reset();
  });
}

// Works on the copy of the preview that the alert's callback carries, so it does not depend on
// pending_, which is cleared when the alert goes away.
void SmartCollectionCommands::commit(const SmartCollectionFiles::ImportPreview& preview) {
  ManagedObjectContext* context = model_->viewContext();
  if (!context) return;
  // The success message follows only when no failure came back, and its counts are those of the
  // preview the user confirmed.
  if (const auto failure = SmartCollectionFiles::commitImport(*context, preview)) {
    showFailure(window_, localized(QStringLiteral("import.failed.title")), *failure);
    return;
  }
  showInformation(window_, localized(QStringLiteral("smartCollection.import.complete.title")),
                  SmartCollectionFiles::resultText(preview.toImport, preview.duplicates));
}

}  // namespace pellworth
