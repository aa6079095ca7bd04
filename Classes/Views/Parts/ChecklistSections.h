#pragma once

#include "ViewModels/Parts/PartsChecklistViewModel.h"
#include "Views/Parts/PartLinesView.h"

namespace pellworth {

// The visible checklist lines (positions in `items`) split into the sections of the list or the
// grid: one per colour (ordered by colour name) or per category (in plain text order), or one for
// all. Only the ungrouped list has a title, the number of lines; the ungrouped grid has no header.
QList<PartLineSection> checklistSections(const QList<PartLine>& items, const QList<qsizetype>& visible,
                                         PartsChecklistViewModel::GroupMode groupBy, PartLinesView::Form form);

}  // namespace pellworth
