// Getting a form back from its code, over every module with a data file:
// random inputs go out as code and come back as the same inputs.
#include "core/codematch.h"
#include "core/colour.h"
#include "engine/engine.h"
#include "engine/recover.h"
#include "engine/registry.h"
#include "support/forms.h"
#include "support/testmain.h"
#include "modules/other/diy.h"
#include "support/testsupport.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>
#include <ctime>

using namespace lanqi;

namespace {

CodePattern patternOf(const Module &m, const Values &values) { return recoveryPattern(m, values); }

// CPU time of this thread: what the work costs, however busy the machine.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// A form as it starts: the defaults, and for the DIY module a package's
// template (before one is loaded there is nothing to read code by).
// Recovery from a form that holds the given texts.
Recovery recoverFrom(const Module &m, const QString &code, const Values &start)
{
    FormModel form(m);
    test::holdTexts(form, start);
    return recover(form, code);
}

Values startValues(const Module &m)
{
    Values values = defaultValues(m);
    if (m.id == QString::fromUtf16(diy::ModuleId))
        values.insert(diy::templateBox(),
                      QStringLiteral("<div style=\"background:[背景颜色];color:[字体颜色]\">\r\n"
                                     "<a href=\"\"[连接一]\"\"><img src=\"\"[图片一]\"\"></a><p>[标题一]</p>"
                                     "<b style=\"color:[价售颜色]\">[价格一]</b> <i>[已售一]</i>\r\n"
                                     "<a href=\"\"[连接二]\"\"><img src=\"\"[图片二]\"\"></a><p>[标题二]</p>\r\n"
                                     "<img src=\"\"[素材一]\"\"><hr style=\"color:[其他颜色]\"></div>"));
    return values;
}

bool follows(const Module &m, const QString &name)
{
    for (const auto &d : m.derived)
        if (d.target == name)
            return true;
    return false;
}

// Boxes whose text shapes the template rather than fills it: a template a
// choice sets, a position a search text ends in.
bool shapes(const Module &m, const QString &name)
{
    if (m.templateInBox && m.templateBox == name)
        return true;
    for (const auto &s : m.steps)
        if (s.searchBox == name)
            return true;
    return false;
}

// Random field texts: Chinese, characters outside the BMP, quotes and markup,
// never a line break. A text is redrawn while it could not come back as it
// went out: it holds a placeholder (a later step would rewrite it), or the
// template text next to one of its places could be found inside it (the code
// could then be read two ways, which recovering rightly refuses).
class Inputs {
public:
    Inputs(const Module &m, quint32 seed)
        : m_module(m)
        , m_random(seed)
    { }

    // The pattern the drawn values were laid out by.
    const CodePattern &pattern() const { return m_pattern; }

    Values draw()
    {
        for (int attempt = 0; attempt < 50; ++attempt) {
            // The boxes that shape the template keep the form's setting (a
            // test of their own covers them); the others fill its pattern.
            Values values = startValues(m_module);
            m_pattern = patternOf(m_module, values);
            // A box that follows another gets its text from it.
            for (const auto &f : m_module.fields)
                if (!shapes(m_module, f.name) && !follows(m_module, f.name)
                    && (f.kind != FieldKind::Hidden || m_pattern.slots.contains(f.name)))
                    test::typeIn(m_module, values, f.name, drawFor(f));
            if (laidOutAsPattern(values))
                return values;
        }
        qFatal("no usable inputs for %s", qPrintable(m_module.id));
    }

private:
    QString drawFor(const Field &f)
    {
        if (f.kind == FieldKind::Colour)
            return QString::number(m_random.bounded(16777216));
        if (f.kind == FieldKind::Combo)
            return f.items.at(m_random.bounded(int(f.items.size())));
        if (f.kind == FieldKind::Choice) {
            const QStringList &texts = f.choiceValues.isEmpty() ? f.items : f.choiceValues;
            return texts.at(m_random.bounded(int(texts.size())));
        }
        for (int attempt = 0; attempt < 1000; ++attempt) {
            const QString text = f.digitsOnly ? digits(f.maxLength > 0 ? f.maxLength : 4) : words();
            if (fits(f.name, text))
                return text;
        }
        // Only where a placeholder stands right beside another: no text can
        // come back from there, and the module needs a look.
        qFatal("no text fits %s of %s", qPrintable(f.name), qPrintable(m_module.id));
    }

    QString digits(int longest)
    {
        QString text;
        const int length = 1 + m_random.bounded(longest);
        for (int i = 0; i < length; ++i)
            text += QChar(u'0' + m_random.bounded(10));
        return text;
    }

    QString words()
    {
        static const QStringList alphabet = [] {
            QStringList a;
            for (QChar c : QStringLiteral("春夏秋冬裙衫裤鞋包男女款新品热卖元折abcXYZ019 \"'<>&/=;:#%?!，。“”（）é"))
                a << QString(c);
            a << QStringLiteral("😀") << QStringLiteral("𠀀") << QStringLiteral("<b>") << QStringLiteral("</b>");
            return a;
        }();
        QString text;
        const int length = 1 + m_random.bounded(12);
        for (int i = 0; i < length; ++i)
            text += alphabet.at(m_random.bounded(int(alphabet.size())));
        return text;
    }

    bool fits(const QString &field, const QString &text) const
    {
        for (const auto &s : m_module.steps)
            if (text.contains(s.search))
                return false;
        for (qsizetype i = 0; i < m_pattern.slots.size(); ++i) {
            if (m_pattern.slots.at(i) != field)
                continue;
            const QString &before = m_pattern.pieces.at(i);
            const QString &after = m_pattern.pieces.at(i + 1);
            if ((text + after).indexOf(after) != text.size() || (before + text).lastIndexOf(before) != 0)
                return false;
        }
        return true;
    }

    // The code is the template's pieces with the texts between them: no text
    // met a placeholder across its edges either.
    bool laidOutAsPattern(const Values &values) const
    {
        QString expected = m_pattern.pieces.first();
        for (qsizetype i = 0; i < m_pattern.slots.size(); ++i)
            expected += values.value(m_pattern.slots.at(i)) + m_pattern.pieces.at(i + 1);
        return generateCode(m_module, values).text == expected;
    }

    const Module &m_module;
    CodePattern m_pattern;
    QRandomGenerator m_random;
};

QList<const Module *> modulesWithDataFiles()
{
    QList<const Module *> list;
    for (const Module *m : allModules())
        if (!m->lines.isEmpty())
            list.append(m);
    return list;
}

// The box a slot of the code fills stands for this field.
bool carried(const Module &m, const CodePattern &pattern, const Field &f)
{
    for (const auto &d : m.derived)
        if (d.source == f.name && d.inverse && pattern.slots.contains(d.target))
            return true;
    return pattern.slots.contains(f.name) || (!f.hexName.isEmpty() && pattern.slots.contains(f.hexName));
}

} // namespace

class RecoverTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void randomInputsComeBackFromTheirCode_data()
    {
        QTest::addColumn<QString>("id");
        for (const Module *m : modulesWithDataFiles())
            QTest::newRow(qPrintable(m->id)) << m->id;
    }

    void randomInputsComeBackFromTheirCode()
    {
        QFETCH(QString, id);
        test::Sandbox sandbox;
        const Module &m = *findModule(id);
        const Values defaults = startValues(m);
        Inputs inputs(m, qHash(id));
        for (int round = 0; round < 8; ++round) {
            const Values values = inputs.draw();
            const CodePattern &pattern = inputs.pattern();
            const Outcome code = generateCode(m, values);
            QVERIFY2(code.ok(), qPrintable(code.error));
            const Recovery r = recoverFrom(m, code.text, defaults);
            QVERIFY2(r.ok(), qPrintable(r.error));
            for (const auto &f : m.fields) {
                const QString want = carried(m, pattern, f) ? values.value(f.name) : defaults.value(f.name);
                QVERIFY2(r.values.value(f.name) == want,
                         qPrintable(QStringLiteral("%1: %2 instead of %3").arg(f.name, r.values.value(f.name), want)));
            }
            QCOMPARE(generateCode(m, r.values).text, code.text);
        }
    }

    void stripPlaces_comeBackOnlyWhenOneReadingFits()
    {
        test::Sandbox sandbox;
        const Module &m = *findModule(QStringLiteral("service"));
        Values values = defaultValues(m);
        test::typeIn(m, values, QStringLiteral("售前排名"), QStringLiteral("2"));
        const QString twoOne = generateCode(m, values).text;
        // One strip moved: no other setting reads the code the same way.
        Recovery r = recover(m, twoOne);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.values.value(QStringLiteral("售前排名")), QStringLiteral("2"));

        // Strips keep their own headings: moved about, each is known by them.
        test::typeIn(m, values, QStringLiteral("售后排名"), QStringLiteral("4"));
        test::typeIn(m, values, QStringLiteral("投诉建议排名"), QStringLiteral("6"));
        const QString moved = generateCode(m, values).text;
        r = recover(m, moved);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(generateCode(m, r.values).text, moved);

        // Two strips alike in every text at swapped places: either reading
        // fits, and the code is reported as open to both.
        test::typeIn(m, values, QStringLiteral("标题客服中心(2)"), values.value(QStringLiteral("标题客服中心(1)")));
        const QString alike = generateCode(m, values).text;
        r = recover(m, alike);
        QVERIFY(!r.ok());
        QVERIFY2(r.error.startsWith(QStringLiteral("无法确定")), qPrintable(r.error));
        // The form's own setting reads it.
        FormModel form(m);
        test::holdTexts(form, values);
        r = recover(form, alike);
        QVERIFY2(r.ok(), qPrintable(r.error));
    }

    void theDefaultsSurviveAnEditorsChangesToBlanksAndQuotes_data() { randomInputsComeBackFromTheirCode_data(); }

    void theDefaultsSurviveAnEditorsChangesToBlanksAndQuotes()
    {
        QFETCH(QString, id);
        test::Sandbox sandbox;
        const Module &m = *findModule(id);
        const Values defaults = startValues(m);
        QString code = generateCode(m, defaults).text;
        // Line ends changed, tags put on lines of their own and indented, and
        // attribute values in single quotes.
        code.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        code.replace(QRegularExpression(QStringLiteral(">\\s*<")), QStringLiteral(">\n    <"));
        code.replace(QRegularExpression(QStringLiteral("=\"([^\"<>']*)\"")), QStringLiteral("='\\1'"));
        code = QStringLiteral("\n") + code + QStringLiteral("\n\n");
        const Recovery r = recoverFrom(m, code, defaults);
        QVERIFY2(r.ok(), qPrintable(r.error));
        const CodePattern pattern = patternOf(m, defaults);
        for (const auto &f : m.fields) {
            // A colour as the template has it: 描述一's decimal boxes start on
            // another colour than their #RRGGBB boxes.
            const QString box = f.kind == FieldKind::Colour ? f.hexName : f.name;
            if (carried(m, pattern, f))
                QCOMPARE(r.values.value(box), defaults.value(box));
        }
    }

    void anotherModulesCodeIsRefusedSayingWhereItStopped()
    {
        test::Sandbox sandbox;
        const Module &switch3 = *findModule(QStringLiteral("switch3"));
        const Module &hot8 = *findModule(QStringLiteral("hot8"));
        const Recovery r = recover(switch3, generateCode(hot8, defaultValues(hot8)).text);
        QVERIFY(!r.ok());
        QVERIFY(r.recovered.isEmpty());
        QCOMPARE(r.values, defaultValues(switch3));
        QVERIFY2(r.error.startsWith(QStringLiteral("代码与“3图切换”的模板对不上")), qPrintable(r.error));
        // The start of the template, where it stopped.
        const QString start = templateText(switch3).left(12).simplified();
        QVERIFY2(r.error.contains(start.left(5)), qPrintable(r.error));

        // A product block cut out of the middle stops after the last field it had.
        const QString code = generateCode(switch3, defaultValues(switch3)).text;
        const Recovery cut = recover(switch3, code.left(code.size() / 2));
        QVERIFY(!cut.ok());
        QVERIFY2(cut.error.contains(QStringLiteral("字段“")), qPrintable(cut.error));
    }

    void fieldsSideBySideOrHoldingTheTextAfterThemAreAmbiguous()
    {
        test::Sandbox sandbox;
        const Module &groupbuy = *findModule(QStringLiteral("groupbuy"));
        const CodePattern pattern = patternOf(groupbuy, defaultValues(groupbuy));
        // A title holding the template text that follows it.
        Values values = defaultValues(groupbuy);
        const QString title = pattern.slots.first();
        test::typeIn(groupbuy, values, title, QStringLiteral("夏装") + pattern.pieces.at(1) + QStringLiteral("新品"));
        const Recovery r = recover(groupbuy, generateCode(groupbuy, values).text);
        QVERIFY(!r.ok());
        QVERIFY2(r.error.startsWith(QStringLiteral("无法确定字段")), qPrintable(r.error));
        QVERIFY2(r.error.contains(describeField(groupbuy, title)), qPrintable(r.error));
    }

    void colourComesBackThroughItsDecimalBox()
    {
        test::Sandbox sandbox;
        // 描述一 starts with its boxes disagreeing: decimal #F491D9, template black.
        const Module &desc1 = *findModule(QStringLiteral("desc1"));
        Values values = defaultValues(desc1);
        values.insert(QStringLiteral("Text18(68)"), QStringLiteral("#0a0B0c"));
        const Recovery r = recover(desc1, generateCode(desc1, values).text);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.values.value(QStringLiteral("Text18(67)")), QString::number(0x0C0B0A));
        QCOMPARE(r.values.value(QStringLiteral("Text18(68)")), QStringLiteral("#0a0B0c"));
        // A form sets the decimal box first, so the chooser's reaction runs,
        // then the #RRGGBB text as the code has it.
        QVERIFY(r.recovered.indexOf(QStringLiteral("Text18(67)")) >= 0);
        QVERIFY(r.recovered.indexOf(QStringLiteral("Text18(67)")) < r.recovered.indexOf(QStringLiteral("Text18(68)")));
        // Black comes back as black, not as the decimal default.
        QCOMPARE(r.values.value(QStringLiteral("Text18(69)")), QStringLiteral("0"));
    }

    // What the messages quote of the template is short enough to read, and
    // never nothing: a piece of the template that is all blanks or empty is
    // told without a quote.
    void messagesQuoteAtMostFortyCharactersAndNeverNothing()
    {
        test::Sandbox sandbox;
        const QRegularExpression quote(QStringLiteral("“([^”]*)”"));
        const QList<const Module *> modules = modulesWithDataFiles();
        for (qsizetype i = 0; i < modules.size(); ++i) {
            const Module &m = *modules.at(i);
            const Module &other = *modules.at((i + 1) % modules.size());
            const Values start = startValues(m);
            const QString code = generateCode(m, start).text;
            const QStringList codes = {
                generateCode(other, startValues(other)).text,
                code.left(code.size() / 2),
                code + QStringLiteral("<p>多出来的</p>"),
                code.left(code.size() - 1),
                QString(),
                QStringLiteral("   \n  "),
                QString(100, u'<'),
            };
            for (const QString &text : codes) {
                const Recovery r = recoverFrom(m, text, start);
                if (r.ok())
                    continue;
                for (auto it = quote.globalMatch(r.error); it.hasNext();) {
                    const QString quoted = it.next().captured(1);
                    QVERIFY2(!quoted.trimmed().isEmpty() && quoted != QStringLiteral("…"), qPrintable(r.error));
                    QVERIFY2(quoted.size() <= 40, qPrintable(r.error));
                }
            }
        }
        // The DIY module before a package has no template to quote at all.
        const Module &diy = *findModule(QStringLiteral("diy"));
        const Recovery r = recover(diy, QStringLiteral("<div>代码</div>"));
        QVERIFY(!r.ok());
        QVERIFY2(r.error.contains(QStringLiteral("请先载入模块包")), qPrintable(r.error));
    }

    // Hostile code of a megabyte, over every module, in CPU time: a machine
    // busy with other work does not count. The bound is generous; the bench
    // (bench/recover_bench.sh) measures the real figures.
    void hostileCodeCostsTimeInProportionToItsLength_data() { randomInputsComeBackFromTheirCode_data(); }

    void hostileCodeCostsTimeInProportionToItsLength()
    {
        QFETCH(QString, id);
        test::Sandbox sandbox;
        const Module &m = *findModule(id);
        const Values defaults = startValues(m);
        const QString code = generateCode(m, defaults).text;
        const CodePattern pattern = patternOf(m, defaults);
        const qsizetype size = 1 << 20;
        const QStringList hostile = {
            QString(size, u'<'),
            code.left(2000).repeated(size / 2000),
            pattern.pieces.join(QString()).repeated(size / pattern.pieces.join(QString()).size() + 1),
            // Right up to the end, where a megabyte of blanks stands before
            // the last character.
            code.chopped(10) + QString(size, u' ') + QStringLiteral("<"),
        };
        for (const auto &text : hostile) {
            const double start = cpuMs();
            const Recovery r = recoverFrom(m, text, defaults);
            QVERIFY(!r.ok());
            const double spent = cpuMs() - start;
            QVERIFY2(spent < 2000 * LANQI_TIME_FACTOR, qPrintable(QString::number(spent)));
        }
    }
};

LANQI_WIDGET_TEST_MAIN(RecoverTest)
#include "recover_test.moc"
