#include "Views/Shell/ContentView.h"

#include "ViewModels/Shell/CommandRouter.h"
#include "ViewModels/Shell/ContentViewModel.h"
#include "Views/Settings/CatalogUpdateStatusBar.h"

#include <QAction>
#include <QLabel>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace pellworth {

namespace {
const QString splitterKey = QStringLiteral("window.columns");

QWidget* column(QWidget* content, int minimum, int maximum) {
  content->setMinimumWidth(minimum);
  if (maximum > 0) content->setMaximumWidth(maximum);
  return content;
}
}  // namespace

ContentView::ContentView(ContentViewModel* model, CatalogDatabaseService& catalogService, QWidget* parent)
    : QWidget(parent), model_(model) {
  model_->setParent(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  splitter_ = new QSplitter(Qt::Horizontal);
  splitter_->setChildrenCollapsible(false);
  sidebarColumn_ = column(new QWidget, 200, 300);
  contentColumn_ = new QStackedWidget;
  column(contentColumn_, 300, 600);
  detailColumn_ = new QStackedWidget;
  splitter_->addWidget(sidebarColumn_);
  splitter_->addWidget(contentColumn_);
  splitter_->addWidget(detailColumn_);
  splitter_->setStretchFactor(2, 1);
  splitter_->setSizes({220, 450, 530});
  layout->addWidget(splitter_, 1);

  statusBar_ = new CatalogUpdateStatusBar(catalogService);
  layout->addWidget(statusBar_);

  // Command-F from any column: the set list focuses its search field.
  auto* find = new QAction(this);
  find->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
  find->setShortcutContext(Qt::WindowShortcut);
  connect(find, &QAction::triggered, model_, &ContentViewModel::toggleSearchFocusTrigger);
  addAction(find);
}

void ContentView::publishFocusedValues(CommandRouter& router, QObject* scene) {
  Q_UNUSED(router);
  Q_UNUSED(scene);
}

void ContentView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  restoreLayout();
  model_->restoreSelection();
}

void ContentView::storeLayout() { model_->scene().set(splitterKey, splitter_->saveState()); }

void ContentView::restoreLayout() {
  if (const QByteArray state = model_->scene().get<QByteArray>(splitterKey, {}); !state.isEmpty()) splitter_->restoreState(state);
}

}  // namespace pellworth
