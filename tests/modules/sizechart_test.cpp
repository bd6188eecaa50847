// 规格表生成: the chart its defaults give, its 52-line data file, its own
// fixed-size preview, the material buttons and the centred cells.
#include "core/datafile.h"
#include "core/settings.h"
#include "engine/registry.h"
#include "framework/modulepage.h"
#include "framework/previewwindow.h"
#include "support/testmain.h"
#include "support/testsupport.h"
#include "support/urlrecorder.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextOption>
#include <QUrl>
#include <QtTest>
#include <memory>

using namespace lanqi;
using lanqi::test::Sandbox;
using lanqi::test::ScriptedDialogs;

namespace {

// Looks the module up in the registry on every call. A missing registration ends the whole test
// run through qFatal instead of failing one slot, since init and every slot depend on it.
const Module &chart()
{
    const Module *m = findModule(QStringLiteral("sizechart"));
    if (!m)
        qFatal("sizechart is not registered");
    return *m;
}

// Builds the object name of one box in the RichTextBox11 array, e.g. rtb11(14) gives
// "RichTextBox11(14)".
QString rtb11(int i) { return QStringLiteral("RichTextBox11(%1)").arg(i); }

// Collects the addresses the page hands to the desktop instead of opening them.
} // namespace

// Each slot runs on a fresh sandbox, dialog script and module page that init builds and cleanup
// destroys, so no field value, file or queued dialog answer carries over from one slot to the
// next.
class SizeChartTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void defaultsGiveTheMeasurementsInOrder();
    void exportImportRoundTrip();
    void otherLineCountsAreRefused_data();
    void otherLineCountsAreRefused();
    void previewUsesTheFixedWindowAtItsOwnSize();
    void materialButtons();
    void tableCellsStayCentred();

private:
    std::unique_ptr<Sandbox> m_sandbox;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<ModulePage> m_page;
};

void SizeChartTest::init()
{
    // The sandbox and the dialog script are made before the page and released after it in cleanup,
    // so both exist for the page's whole life.
    m_sandbox = std::make_unique<Sandbox>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_page = std::make_unique<ModulePage>(chart());
}

void SizeChartTest::cleanup()
{
    // Preview windows are closed before the page goes. The page is then released before the
    // dialogs and the sandbox, the reverse of the order init built them in.
    closePreviewWindows();
    m_page.reset();
    m_dialogs.reset();
    m_sandbox.reset();
}

void SizeChartTest::defaultsGiveTheMeasurementsInOrder()
{
    m_page->button(1)->click();
    const QString code = m_page->codeBox()->toPlainText();
    // Every replace step's search text must be gone from the default output, so no placeholder
    // survives generation. On a miss the leftover text is printed.
    for (const auto &step : chart().steps)
        QVERIFY2(!code.contains(step.search), qPrintable(step.search));
    // The cells read 1 to 24 row by row, S to XL.
    qsizetype at = 0;
    // Each number is searched for from the previous match and must lie strictly past it, which
    // proves the row-by-row order. The leading ">" keeps ">1</td>" from matching inside
    // ">11</td>".
    for (int n = 1; n <= 24; ++n) {
        const qsizetype next = code.indexOf(QStringLiteral(">%1</td>").arg(n), at);
        QVERIFY2(next > at, qPrintable(QString::number(n)));
        at = next;
    }
    QVERIFY(code.startsWith(QStringLiteral("<style>BODY{ border:0px; overflow:hidden; }</style>")));
    QVERIFY(code.contains(QStringLiteral("岫云斋 ┊ 产品尺寸")));
    QVERIFY(code.contains(QStringLiteral("#F491D9")));

    // A cell holding a later placeholder gets that field's text.
    m_page->setText(rtb11(14), QStringLiteral("[XL6]"));
    m_page->button(1)->click();
    // Cell 14 held the value shown as 1. A later step replaces its [XL6] with the text shown as
    // 24, so 1 disappears and 24 is counted twice: once in its own cell and once in cell 14.
    QVERIFY(!m_page->codeBox()->toPlainText().contains(QStringLiteral(">1</td>")));
    QCOMPARE(m_page->codeBox()->toPlainText().count(QStringLiteral(">24</td>")), 2);
}

void SizeChartTest::exportImportRoundTrip()
{
    const QStringList lines = chart().lines;
    // The module lists its 52 field names in file-line order. The next test shows that any other
    // count is refused.
    QCOMPARE(lines.size(), 52);
    QStringList written;
    for (int k = 0; k < lines.size(); ++k) {
        // The last line gets a decimal colour, 255. The other lines carry a multibyte character
        // and an HTML entity, to show that both pass through the file unchanged.
        const QString value = k == 51 ? QStringLiteral("255") : QStringLiteral("格%1 &nbsp;").arg(k + 1);
        m_page->setText(lines.at(k), value);
        written << value;
    }
    const QString file = m_sandbox->path(QStringLiteral("chart.clc"));
    m_dialogs->files.push_back(file);
    // Button 3 writes the file to the path the scripted dialog returns. readDataFile must give
    // back the 52 values in the same order.
    m_page->button(3)->click();
    QCOMPARE(readDataFile(file).value(), written);

    ModulePage fresh(chart());
    m_dialogs->files.push_back(file);
    // A second page built from the same module imports the file through button 4, using the same
    // dialog script.
    fresh.button(4)->click();
    for (int k = 0; k < lines.size(); ++k)
        QCOMPARE(fresh.text(lines.at(k)), written.at(k));
    // Text18(66) is derived from the imported decimal colour. 255 has red in its low byte, so it
    // shows as "#FF0000".
    QCOMPARE(fresh.text(QStringLiteral("Text18(66)")), QStringLiteral("#FF0000"));
    QVERIFY(m_dialogs->messages().isEmpty());
}

void SizeChartTest::otherLineCountsAreRefused_data()
{
    QTest::addColumn<int>("count");
    // One line short and one line too many, on either side of the 52 the module needs.
    QTest::newRow("51") << 51;
    QTest::newRow("53") << 53;
}

void SizeChartTest::otherLineCountsAreRefused()
{
    QFETCH(int, count);
    QStringList lines;
    for (int k = 0; k < count; ++k)
        lines << QStringLiteral("9");
    const QString file = m_sandbox->path(QStringLiteral("bad.clc"));
    QVERIFY(writeDataFile(file, lines));
    // The snapshot shows that a refused import leaves every field as it was rather than partly
    // filled.
    const Values before = m_page->values();
    m_dialogs->files.push_back(file);
    m_page->button(4)->click();
    QCOMPARE(m_dialogs->messages(), QStringList{QStringLiteral("你导入的数据非规格表生成数据或数据已损坏！")});
    QCOMPARE(m_dialogs->shown.last().title, QStringLiteral("温馨提示！"));
    QVERIFY(m_page->values() == before);
}

void SizeChartTest::previewUsesTheFixedWindowAtItsOwnSize()
{
    // A Form3 left open by 描述一 goes.
    previewWindow(PreviewWindowKind::Form3)->show();
    m_page->button(0)->click();
    // QTRY_VERIFY keeps polling, so the old Form3 is allowed to unload only after events have been
    // processed.
    QTRY_VERIFY(!loadedPreviewWindow(PreviewWindowKind::Form3));
    PreviewWindow *form7 = loadedPreviewWindow(PreviewWindowKind::Form7);
    QVERIFY(form7 && form7->isVisible());
    // Form7 is shown at a fixed 733 by 523 whatever the page holds.
    QCOMPARE(form7->size(), QSize(733, 523));
    // The chart is a page of its own: no skeleton around it.
    const auto page = readTextFile(previewFilePath());
    QVERIFY(page && page->startsWith(QStringLiteral("<style>BODY{ border:0px; overflow:hidden; }</style>")));
    QVERIFY(!page->contains(QStringLiteral("g_config")));
    // A preview does not enable button 2.
    QVERIFY(!m_page->button(2)->isEnabled());
}

void SizeChartTest::materialButtons()
{
    // All three addresses point at a loopback port.
    const QString page = QStringLiteral("http://127.0.0.1:9/webshow/down.asp");
    const QString search = QStringLiteral("http://127.0.0.1:9/search?q=1");
    Settings::setText(keys::MaterialPage, page);
    Settings::setText(keys::TutorialSearch, search);
    Settings::setText(keys::MaterialPack, QStringLiteral("http://127.0.0.1:9/uplink/pack.rar"));

    test::UrlRecorder recorder;
    m_page->button(6)->click();
    // Button 6 opens the material page first and the tutorial search second. The pack address is
    // not among them.
    QCOMPARE(recorder.opened, (QList<QUrl>{QUrl(page), QUrl(search)}));

    // The pack goes through the save dialog first; cancelling it ends there.
    m_page->button(5)->click();
    QCOMPARE(m_dialogs->shown.last().kind, QStringLiteral("save"));
    QCOMPARE(m_dialogs->shown.last().title, QStringLiteral("保存文件"));
    // With no file scripted the save dialog returns nothing. The button is left enabled with its
    // caption unchanged.
    QVERIFY(m_page->button(5)->isEnabled());
    QCOMPARE(m_page->button(5)->text(), QStringLiteral("素下载材"));
}

void SizeChartTest::tableCellsStayCentred()
{
    // A sample of cell indices. For each one, selectAll followed by typing replaces the content,
    // and the document's default text option must still centre it after the edit.
    for (int i : {5, 12, 13, 27, 40, 41}) {
        auto *cell = qobject_cast<QPlainTextEdit *>(m_page->box(rtb11(i)));
        QVERIFY(cell);
        cell->setFocus();
        cell->selectAll();
        QTest::keyClicks(cell, QStringLiteral("36.5"));
        QCOMPARE(cell->toPlainText(), QStringLiteral("36.5"));
        QVERIFY(cell->document()->defaultTextOption().alignment().testFlag(Qt::AlignHCenter));
    }
    // The title, the tip and the addresses read from the left.
    auto *tip = qobject_cast<QPlainTextEdit *>(m_page->box(rtb11(42)));
    QVERIFY(!(tip->document()->defaultTextOption().alignment() & Qt::AlignHCenter));
}

LANQI_WIDGET_TEST_MAIN(SizeChartTest)

#include "sizechart_test.moc"
