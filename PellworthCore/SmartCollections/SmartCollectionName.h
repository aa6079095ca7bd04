#pragma once

#include <QSet>
#include <QString>

namespace pellworth::SmartCollectionName {

// A sidebar row shows a few dozen characters; a name beyond this is pasted by mistake or comes
// from a damaged file, and would be carried whole into every list and title that shows it.
inline constexpr qsizetype kMaxLength = 100;

// Without spaces and tabs at either end (a line break is part of the name), cut to kMaxLength
// characters, never inside one.
QString cleaned(const QString& name);

// The name itself when no collection has it, else the first of "name 2", "name 3", … that is
// free (the name cut so the number still fits kMaxLength): two rows of one name cannot be told
// apart in the sidebar.
QString unused(const QString& name, const QSet<QString>& taken);

}  // namespace pellworth::SmartCollectionName
