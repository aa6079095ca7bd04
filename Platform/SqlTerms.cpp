/*
 * Regroups a long list of SQL terms level by level until one plain join suffices: 300 terms become
 * 19 groups, then 2.
 */
#include "SqlTerms.h"

namespace pellworth {

QString joinSqlTerms(QStringList terms, const QString& separator) {
  while (terms.size() > kSqlTermsPerLevel) {
    QStringList groups;
    for (qsizetype at = 0; at < terms.size(); at += kSqlTermsPerLevel) {
      const QStringList group = terms.mid(at, kSqlTermsPerLevel);
      groups.append(group.size() == 1 ? group.first() : u'(' + group.join(separator) + u')');
    }
    terms = std::move(groups);
  }
  return terms.join(separator);
}

}  // namespace pellworth
