#include "crypto/authoring.h"

#include "core/textcodec.h"
#include "crypto/rc4.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace lanqi::diy {

namespace {

struct SourceLines {
    QStringList lines;
    bool terminated = false; // the last line ends with a line break
};

// Authors write with any editor, so LF and CR end a line as well as CR LF.
SourceLines sourceLines(const QString &source)
{
    QString text = source;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // CR LF must be folded first; replacing lone CR first would turn each CR LF into two line
    // breaks.
    text.replace(u'\r', u'\n');
    SourceLines s;
    // An empty source gives no lines rather than one empty line, so the refusal reports 0 lines.
    if (text.isEmpty())
        return s;
    s.lines = text.split(u'\n');
    s.terminated = text.endsWith(u'\n');
    // A trailing break makes split end with an empty item, for example "a\nb\n" gives a, b and an
    // empty item. That item is dropped here, and terminated puts the break back when the lines are
    // joined.
    if (s.terminated)
        s.lines.removeLast();
    return s;
}

// Line 5 is read by containment, so spaces between the codes do no harm; any
// other text is a misspelt code that would show nothing.
QString unknownSwitchText(QString line5)
{
    for (const QString &code : switchCodes())
        line5.remove(code);
    // Only spaces and tabs are removed, so "[BJ] [SCB]" leaves nothing, while a stray letter
    // survives and gets reported.
    line5.remove(QRegularExpression(QStringLiteral("[ \\t]")));
    return line5;
}

PackResult refuse(const QString &why)
{
    PackResult r;
    r.error = why;
    return r;
}

} // namespace

PackResult pack(const QString &source, const Secrets &secrets)
{
    if (secrets.key.isEmpty())
        return refuse(QStringLiteral("模块包密钥为空：请在设置 diy/packageKey 中填写密钥。"));
    if (secrets.marker.isEmpty())
        return refuse(QStringLiteral("标记词为空：请在设置 diy/markerWord 中填写标记词。"));

    SourceLines s = sourceLines(source);
    QStringList &lines = s.lines;
    if (lines.size() < HeaderLineCount)
        return refuse(
            QStringLiteral(
                "模板只有 %1 "
                "行：前五行是文件头（行数、宝贝个数、标题开关、价格已售开关、颜色素材开关），其后是模板正文。")
                .arg(lines.size()));

    QString line1 = lines.at(0);
    line1.remove(secrets.marker);
    static const QRegularExpression countCode(QStringLiteral("^\\[[A-J]+\\]$"));
    if (!line1.isEmpty() && !countCode.match(line1).hasMatch())
        return refuse(
            QStringLiteral(
                "第1行“%1”不是行数代码：第1行应为空行或 [BCD] 这样的行数代码（打包时自动重写）。可能少写了一行文件头。")
                .arg(lines.at(0)));
    if (!productCount(lines.at(1)))
        return refuse(
            QStringLiteral("第2行的宝贝个数代码“%1”无效：应为 [AB]（1个）…[AJ]（9个）、[BA]（10个）…[BF]（15个），"
                           "或空行（不用宝贝）。")
                .arg(lines.at(1)));
    if (!titlesEnabled(lines.at(2)))
        return refuse(QStringLiteral("第3行的标题开关“%1”无效：应为 [BT]（使用标题）或空行。").arg(lines.at(2)));
    if (!priceSoldEnabled(lines.at(3)))
        return refuse(
            QStringLiteral(
                "第4行的价格已售开关“%1”无效：应为 [JS]（价格和已售）、[JG]（只有价格）、[YS]（只有已售）或空行。")
                .arg(lines.at(3)));
    QString line5 = lines.at(4);
    line5.remove(secrets.marker);
    if (const QString unknown = unknownSwitchText(line5); !unknown.isEmpty())
        return refuse(
            QStringLiteral(
                "第5行的颜色素材开关里有无法识别的文字“%1”：第5行只能由 %2 连写而成（如 [BJ][SCB]），或为空行。")
                .arg(unknown, switchCodes().join(u' ')));

    // The marker goes onto line 1 beside the count: the loader only ever cuts
    // line 1 out, so neither leaves a trace in the template.
    lines[0] = letterCode(int(lines.size())) + secrets.marker;

    // The body is joined with CR LF just as the final text is, so the containment check sees the
    // same text the loader will see.
    const QStringList bodyLines = lines.mid(HeaderLineCount);
    const QString body = bodyLines.join(QStringLiteral("\r\n"));
    if (body.trimmed().isEmpty())
        return refuse(QStringLiteral("文件头后面没有模板正文。"));
    for (int i = 0; i < HeaderLineCount; ++i) {
        const QString &line = lines.at(i);
        if (!line.isEmpty() && body.contains(line))
            return refuse(
                QStringLiteral("模板正文里含有第%1行的文字“%2”：载入时它会从模板中被删掉。请改动正文或文件头。")
                    .arg(i + 1)
                    .arg(line));
    }

    QString text = lines.join(QStringLiteral("\r\n"));
    if (s.terminated)
        text += QStringLiteral("\r\n");
    PackResult r;
    r.plain = encodeGb18030(text);
    // The size limit applies to the GB18030 plain text before rc4.
    if (r.plain.size() > MaxPackageBytes)
        return refuse(QStringLiteral("模块包超过 %1 MB，程序不会载入。").arg(MaxPackageBytes / (1024 * 1024)));
    r.package = rc4(encodeGb18030(secrets.key), r.plain);
    return r;
}

QString decodeTemplateFile(const QByteArray &bytes)
{
    static const QByteArray bom("\xEF\xBB\xBF");
    // With a BOM, the three BOM bytes are cut and the rest is decoded as UTF-8; files without one
    // are taken as GB18030.
    if (bytes.startsWith(bom)) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        return utf8.decode(bytes.mid(bom.size()));
    }
    return decodeGb18030(bytes);
}

} // namespace lanqi::diy
