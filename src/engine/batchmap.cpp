/*
 * Reads, writes and proposes column mappings that tell a batch run which form field each table
 * column fills. Text is parsed line by line into entries keyed by a column name or by a "第 N 列"
 * position, and find matches a column either by that position or by its trimmed name.
 * startingMapping builds a first mapping from the table's header row: it resolves each name
 * against the module and falls back to the usual seller-assistant captions. startingMappingText
 * renders that mapping with comment lines, and mappingOf renders the boxes a batch table already
 * uses. columnKey is shared by both, so the position keys they write are the ones find later
 * matches.
 */
#include "engine/batchmap.h"

#include "core/quoting.h"
#include "engine/engine.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

namespace lanqi {

namespace {

const QRegularExpression &columnByPosition()
{
    // Matches a position key such as "第 3 列", with optional blanks around the number; one to four
    // digits are allowed, so a position key reaches at most column 9999. Being static, the pattern
    // is compiled once for all lookups.
    static const QRegularExpression re(QStringLiteral("^第\\s*(\\d{1,4})\\s*列$"));
    return re;
}

// What the seller assistant's Chinese names mean, as captions of the forms
// use them; the first caption a module has wins.
const QList<std::pair<QString, QStringList>> &usualColumns()
{
    static const QList<std::pair<QString, QStringList>> columns{
        {QStringLiteral("宝贝名称"), {QStringLiteral("宝贝标题"), QStringLiteral("标题"), QStringLiteral("宝贝名称")}},
        {QStringLiteral("宝贝标题"), {QStringLiteral("宝贝标题"), QStringLiteral("标题")}},
        {QStringLiteral("宝贝价格"), {QStringLiteral("价格"), QStringLiteral("宝贝价格"), QStringLiteral("现价")}},
        {QStringLiteral("新图片"), {QStringLiteral("图片"), QStringLiteral("宝贝图片"), QStringLiteral("图片地址")}},
        {QStringLiteral("宝贝描述"), {QStringLiteral("宝贝描述"), QStringLiteral("描述")}},
    };
    return columns;
}

} // namespace

// Entries are tried in order. A position key matches by its 1-based number whatever the column's
// name, e.g. "第 3 列" matches index 2; any other key must equal the trimmed name exactly. A
// position key never falls back to name matching.
const ColumnMapping::Entry *ColumnMapping::find(int index, const QString &name) const
{
    for (const auto &e : entries) {
        const auto m = columnByPosition().match(e.column);
        if (m.hasMatch() ? m.captured(1).toInt() == index + 1 : e.column == name.trimmed())
            return &e;
    }
    return nullptr;
}

ColumnMapping parseColumnMapping(const QString &text)
{
    ColumnMapping mapping;
    // CRLF, CR and LF all end a line, so k + 1 is the line number a user sees in an editor and in
    // the error messages below.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (qsizetype k = 0; k < lines.size(); ++k) {
        QString line = lines.at(k);
        // A byte-order mark can only lead the first line; removing it keeps it out of the first
        // column name.
        if (k == 0 && line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        // Blank and # lines are skipped but still counted, so later line numbers stay right.
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#'))
            continue;
        // Only the first = splits the line; any later = goes into the field text. That is why
        // columnKey never writes a name holding =.
        const qsizetype eq = line.indexOf(u'=');
        // Parsing stops at the first bad line; the entries read before it stay in the returned
        // mapping next to error, so ok() must be checked before the entries are used.
        if (eq < 0) {
            mapping.error = QStringLiteral("列对应第 %1 行缺少“=”：%2").arg(QString::number(k + 1), quoteValue(line));
            return mapping;
        }
        const QString column = line.left(eq).trimmed();
        if (column.isEmpty()) {
            mapping.error = QStringLiteral("列对应第 %1 行“=”前面没有列名。").arg(k + 1);
            return mapping;
        }
        // A repeated column key is an error rather than last-wins; each line scans the entries
        // read so far.
        for (const auto &e : mapping.entries)
            if (e.column == column) {
                mapping.error = QStringLiteral("列对应第 %1 行：列%2已经写过了。")
                                    .arg(QString::number(k + 1), quoteValue(column));
                return mapping;
            }
        // An empty field after = is still kept as an entry, marking the column as deliberately
        // unused.
        mapping.entries.append({column, line.mid(eq + 1).trimmed()});
    }
    return mapping;
}

ColumnMapping readColumnMapping(const QString &path)
{
    QFile file(path);
    ColumnMapping mapping;
    if (!file.open(QIODevice::ReadOnly)) {
        mapping.error = QStringLiteral("无法读取列对应文件：%1").arg(path);
        return mapping;
    }
    // A mapping is a few dozen lines; anything far larger is no mapping.
    const QByteArray bytes = file.read(1 << 20);
    if (!file.atEnd()) {
        mapping.error = QStringLiteral("列对应文件太大：%1").arg(path);
        return mapping;
    }
    // decodeTableText chooses the encoding; parse errors come back in the returned mapping's
    // error.
    return parseColumnMapping(decodeTableText(bytes));
}

QString columnMappingText(const ColumnMapping &mapping, const QString &comment)
{
    // The comment is prepended as given and needs its own trailing newline. Each entry becomes
    // "column = field", which parseColumnMapping reads back because it trims both sides.
    QString text = comment;
    for (const auto &e : mapping.entries)
        text += e.column + QStringLiteral(" = ") + e.field + u'\n';
    return text;
}

QString tableLayoutKey(const QStringList &names)
{
    QStringList trimmed;
    // Names are trimmed and joined with tabs before hashing, so blanks around a name leave the key
    // unchanged; the key is the first 16 hex digits of the SHA-1.
    for (const auto &n : names)
        trimmed << n.trimmed();
    return QString::fromLatin1(
        QCryptographicHash::hash(trimmed.join(u'\t').toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

QString columnKey(const QStringList &names, qsizetype index)
{
    // value gives an empty name for an index past the list, which then goes by position. A name
    // holding = or starting with # could not survive the mapping text, where = splits the line and
    // # starts a comment, so those go by position too.
    const QString name = names.value(index).trimmed();
    // A name the table does not give, or gives twice, goes by position.
    if (name.isEmpty() || name.contains(u'=') || name.startsWith(u'#') || names.count(names.at(index)) > 1)
        return QStringLiteral("第 %1 列").arg(index + 1);
    return name;
}

ColumnMapping startingMapping(const Module &module, const TableFile &table, QStringList *notes)
{
    ColumnMapping mapping;
    // The header row is the table's first record; a table with no records gives an empty mapping.
    const QStringList names = table.records.value(0);
    QStringList used;
    for (qsizetype c = 0; c < names.size(); ++c) {
        const QString name = names.at(c).trimmed();
        QString field;
        QString note;
        if (!name.isEmpty()) {
            // A name that already resolves to one of the module's fields maps to that field, with
            // no note.
            if (const ColumnName own = resolveColumn(module, name); own.error.isEmpty()) {
                field = fieldColumnName(module, own.box);
            } else {
                // Otherwise only an exact match among the usual columns is tried. Its captions,
                // prefixed with "第 1 个", are resolved in order; the first that resolves wins, and
                // if none does the column stays unused.
                for (const auto &[usual, captions] : usualColumns()) {
                    if (name != usual)
                        continue;
                    // The first field of the caption: a table row is one product.
                    for (const auto &caption : captions)
                        if (const ColumnName guess = resolveColumn(module, QStringLiteral("第 1 个") + caption);
                            guess.error.isEmpty()) {
                            field = fieldColumnName(module, guess.box);
                            note = QStringLiteral("按列名猜的，请核对");
                            break;
                        }
                    // At most one usual-column entry can match a name, so the search ends here
                    // whether or not a caption resolved.
                    break;
                }
            }
        }
        // When two columns resolve to the same field, the leftmost keeps it and later ones are
        // left unused. used never holds an empty field, so unused columns never collide.
        if (used.contains(field)) {
            field.clear(); // one field, one column
            note.clear();
        }
        if (!field.isEmpty())
            used << field;
        // An entry, and a note when notes is given, is added for every column, so notes stays
        // index-aligned with entries; startingMappingText relies on this.
        mapping.entries.append({columnKey(names, c), field});
        if (notes)
            *notes << note;
    }
    return mapping;
}

QString startingMappingText(const Module &module, const TableFile &table)
{
    QString text
        = QStringLiteral("# “%1”（%2）的列对应。每行：表格的列名 = 字段。\n"
                         "# 字段写表单上的标签（几个字段同名时写“第 2 个产品地址”）、输入框的名称或数据文件的行号；\n"
                         "# “=”后面空着表示这一列不用。列名也可以写成“第 3 列”。\n")
              .arg(module.caption, module.id);
    QStringList notes;
    const ColumnMapping mapping = startingMapping(module, table, &notes);
    for (qsizetype c = 0; c < mapping.entries.size(); ++c) {
        // otherNames may have fewer items than there are columns; value gives an empty name for
        // the rest.
        const QString english = table.otherNames.value(c).trimmed();
        const QString &note = notes.at(c);
        // Both present gives "English：note"; either alone is written by itself; with neither, no
        // comment line is written.
        if (!english.isEmpty() && !note.isEmpty())
            text += QStringLiteral("# %1：%2\n").arg(english, note);
        else if (!english.isEmpty() || !note.isEmpty())
            text += QStringLiteral("# %1\n").arg(english + note);
        // Entries are written here rather than through columnMappingText, so each column's comment
        // line sits directly above its own entry.
        text += mapping.entries.at(c).column + QStringLiteral(" = ") + mapping.entries.at(c).field + u'\n';
    }
    return text;
}

ColumnMapping mappingOf(const Module &module, const BatchTable &table)
{
    ColumnMapping mapping;
    for (qsizetype c = 0; c < table.names.size(); ++c) {
        const QString box = table.boxes.value(c);
        // A column with no box is written with an empty field, meaning unused; otherwise the box
        // is named as a table column would name its field.
        mapping.entries.append({columnKey(table.names, c), box.isEmpty() ? QString() : fieldColumnName(module, box)});
    }
    return mapping;
}

} // namespace lanqi
