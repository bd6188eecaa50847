#include "core/substitution.h"

namespace lanqi {

void replaceAll(QString &text, const QString &search, const QString &value)
{
    if (search.isEmpty())
        return; // QString::replace would insert the value between every character
    text.replace(search, value, Qt::CaseSensitive);
}

QString substitute(QString text, const QList<Replacement> &steps)
{
    for (const auto &step : steps)
        replaceAll(text, step.search, step.value);
    return text;
}

} // namespace lanqi
