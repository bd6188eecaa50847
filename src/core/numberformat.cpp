// Numbers of a workbook as the spreadsheet shows them. Only the parts of a
// format code that a product table uses are honoured: decimals, grouping,
// percent, literal text around the number, and dates and times; anything
// else shows the number as General does.
#include "core/workbook.h"

#include <QDate>
#include <QTime>
#include <cmath>

namespace lanqi {

namespace {

// Whole numbers below 1e15 print without a point, so 42.0 gives "42". Other values get 15
// significant digits and an upper-case exponent, so 1e20 gives "1E+20".
QString general(double value)
{
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    QString text = QString::number(value, 'g', 15);
    return text.replace(u'e', u'E');
}

// A comma goes before each digit that has a multiple of three digits after it, so "1234567" gives
// "1,234,567".
QString grouped(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits.at(i);
    }
    return out;
}

// The first section of the code with its brackets, quotes and escapes read:
// [Red] and [>100] dropped, [$¥-804] giving ¥.
struct Section {
    QString before;
    QString after;
    int decimals = 0;
    bool grouping = false;
    bool percent = false;
    bool scientific = false;
    bool date = false;
    bool time = false;
    bool seconds = false;
    // Set when the code holds a 0, # or ? placeholder. Without one the number shows as General
    // between the literals.
    bool digits = false;
};

// Reads the code one character at a time and stops at the first ';', so only the first section
// counts. Each recognised token either sets a flag or adds literal text.
Section parseSection(const QString &code)
{
    Section s;
    bool afterPoint = false;
    bool sawDigit = false;
    // Literal text goes to before until the first digit placeholder is seen, and to after from
    // then on.
    auto literal = [&](const QString &text) { (sawDigit ? s.after : s.before) += text; };
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == u';')
            break;
        // A quoted run is literal text. An unclosed quote takes the rest of the code.
        if (c == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            literal(code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1));
            i = end < 0 ? code.size() : end;
        } else if (c == u'\\' && i + 1 < code.size()) {
            literal(code.at(++i));
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i + 1);
            const QString inside = code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1);
            // [$¥-804] keeps the text between the '$' and the first '-'. A bracket starting with
            // h, m or s marks a time. Any other bracket is dropped.
            if (inside.startsWith(u'$'))
                literal(inside.mid(1).section(u'-', 0, 0));
            else if (inside.startsWith(u'h', Qt::CaseInsensitive) || inside.startsWith(u'm', Qt::CaseInsensitive)
                     || inside.startsWith(u's', Qt::CaseInsensitive))
                s.time = true;
            i = end < 0 ? code.size() : end;
        } else if (c == u'_' || c == u'*') {
            ++i; // a space as wide as the next character, or a fill
        } else if (c == u'0' || c == u'#' || c == u'?') {
            s.digits = sawDigit = true;
            if (afterPoint)
                ++s.decimals;
        } else if (c == u'.' && !s.date && !s.time) {
            afterPoint = true;
        } else if (c == u',') {
            // A comma sets grouping only after a digit placeholder, as in "#,##0". A comma before
            // any placeholder adds nothing.
            s.grouping = s.grouping || sawDigit;
        } else if (c == u'%') {
            s.percent = true;
            literal(QStringLiteral("%"));
        } else if ((c == u'E' || c == u'e') && i + 1 < code.size()
                   && (code.at(i + 1) == u'+' || code.at(i + 1) == u'-')) {
            s.scientific = true;
            i += 1;
            while (i + 1 < code.size() && (code.at(i + 1) == u'0' || code.at(i + 1) == u'#'))
                ++i;
        } else if (QStringLiteral("yYdD").contains(c)) {
            s.date = true;
        } else if (QStringLiteral("hH").contains(c)) {
            s.time = true;
        } else if (QStringLiteral("sS").contains(c)) {
            s.time = s.seconds = true;
        } else if (c == u'm' || c == u'M') {
            // Minutes beside hours or seconds, months otherwise; either way a
            // date or a time.
            if (!s.time)
                s.date = true;
        } else if (c == u'@' || c == u'G' || c == u'g') {
            if (code.mid(i, 7).compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                i += 6;
        } else {
            literal(c);
        }
    }
    return s;
}

QString dateTime(double serial, const Section &s)
{
    // Day 0 is 1899-12-30 once the spreadsheet's 29 February 1900, a day that
    // never was, is behind: days 1 to 59 sit one day later.
    const double days = std::floor(serial);
    // Serial 61 gives 1899-12-30 plus 61 days, which is 1900-03-01. Serial 1 gets an extra day and
    // gives 1900-01-01.
    QDate date = QDate(1899, 12, 30).addDays(qint64(days) + (serial < 60 && serial >= 1 ? 1 : 0));
    QString text;
    if (s.date && date.isValid())
        text = QStringLiteral("%1/%2/%3").arg(date.year()).arg(date.month()).arg(date.day());
    if (s.time) {
        // The fraction of the day is rounded to whole seconds. The modulo turns a fraction that
        // rounds up to a full day into 0:00 on the same date.
        const qint64 secondsOfDay = qint64(std::llround((serial - days) * 86400.0)) % 86400;
        const QTime time = QTime(0, 0).addSecs(int(secondsOfDay));
        const QString t = s.seconds ? time.toString(QStringLiteral("H:mm:ss")) : time.toString(QStringLiteral("H:mm"));
        text = text.isEmpty() ? t : text + u' ' + t;
    }
    return text;
}

} // namespace

// Gives the format code for a built-in id. An unknown id gives an empty code, which numberAsShown
// shows as General.
QString builtinNumberFormat(int id)
{
    switch (id) {
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 14:
    case 15:
    case 16:
    case 17: return QStringLiteral("yyyy/m/d");
    case 18:
    case 20: return QStringLiteral("h:mm");
    case 19:
    case 21:
    case 45:
    case 46: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("yyyy/m/d h:mm");
    case 37:
    case 38: return QStringLiteral("#,##0");
    case 39:
    case 40: return QStringLiteral("#,##0.00");
    case 48: return QStringLiteral("##0.0E+0");
    default: break;
    }
    // The Chinese built-in dates and times (年月日, 上午/下午).
    if ((id >= 27 && id <= 31) || (id >= 50 && id <= 58) || id == 36)
        return QStringLiteral("yyyy/m/d");
    if (id >= 32 && id <= 35)
        return QStringLiteral("h:mm");
    return {};
}

QString numberAsShown(double value, const QString &formatCode)
{
    if (!std::isfinite(value))
        return general(value);
    const Section s = parseSection(formatCode);
    // A date or time code applies only to serials from 0 below 2958466. Negative or larger values
    // fall through to the number paths.
    if ((s.date || s.time) && value >= 0 && value < 2958466) // up to 9999-12-31
        return dateTime(value, s);
    if (!s.digits)
        return s.before + general(value) + s.after;
    // 0.125 with "0.0%" gives 12.5 here, one decimal and an after text of "%", so the result is
    // "12.5%".
    double shown = s.percent ? value * 100 : value;
    if (s.scientific)
        return s.before + QString::number(shown, 'E', s.decimals) + s.after;
    if (std::fabs(shown) >= 1e15)
        return s.before + general(shown) + s.after;
    // The digits come from the magnitude, so the sign can go before the literal prefix. Grouping
    // touches only the part before the point.
    QString number = QString::number(std::fabs(shown), 'f', s.decimals);
    if (s.grouping) {
        const qsizetype point = number.indexOf(u'.');
        number = grouped(number.left(point < 0 ? number.size() : point)) + (point < 0 ? QString() : number.mid(point));
    }
    bool negative = false; // -0.00 shows as 0.00
    // -0.004 with "0.00" formats as "0.00". That has no nonzero digit, so no minus is added.
    for (const QChar c : number)
        negative = negative || (shown < 0 && c >= u'1' && c <= u'9');
    return (negative ? QStringLiteral("-") : QString()) + s.before + number + s.after;
}

} // namespace lanqi
