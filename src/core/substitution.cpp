#include "core/substitution.h"

#include <QStringMatcher>

namespace lanqi {

bool replaceAll(QString &text, const QString &search, const QString &value, qsizetype limit)
{
    if (search.isEmpty())
        return text.size() <= limit; // QString::replace would put the value between every character
    const QStringMatcher matcher(search, Qt::CaseSensitive);
    qsizetype at = matcher.indexIn(text, 0);
    if (at < 0)
        return text.size() <= limit;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0; // the first character not yet copied
    const qsizetype grows = value.size() - search.size();
    qsizetype length = text.size(); // the result's length so far, counting the tail not yet copied
    while (at >= 0) {
        length += grows;
        if (grows > 0 && length > limit)
            return false; // stop as soon as the result is sure to be too long
        out.append(QStringView(text).mid(from, at - from));
        out.append(value);
        from = at + search.size();
        at = matcher.indexIn(text, from);
    }
    if (length > limit)
        return false;
    out.append(QStringView(text).mid(from));
    text = std::move(out);
    return true;
}

std::optional<QString> substitute(QString text, const QList<Replacement> &steps)
{
    for (const auto &step : steps)
        if (!replaceAll(text, step.search, step.value))
            return std::nullopt;
    return text;
}

} // namespace lanqi
