// 描述一: its generated code, its 65-line data file, the colour pairs that
// start out disagreeing, the picture pickers and the batch import of numbered
// picture files.
#include "core/datafile.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "framework/modulepage.h"
#include "support/testmain.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace lanqi;
using lanqi::test::Sandbox;
using lanqi::test::ScriptedDialogs;

namespace {

// Looks up the module registered as "desc1" and stops the whole run with qFatal if it is absent,
// so every test below can use the reference without a null check.
const Module &desc1()
{
    const Module *m = findModule(QStringLiteral("desc1"));
    if (!m)
        qFatal("desc1 is not registered");
    return *m;
}

// Builds the control name for index i, so rtb11(53) is "RichTextBox11(53)".
QString rtb11(int i) { return QStringLiteral("RichTextBox11(%1)").arg(i); }

// The fourteen picture fields in the order of the numbered files.
QStringList pictureFields()
{
    // The fourteen names come from 53 to 60 (eight) and then the odd numbers 61, 63, 65, 67, 69
    // and 71 (six). File k.<ext> therefore belongs to fields.at(k - 1). The even numbers from 62
    // on are not picture fields; batchImport checks that 72 keeps its own text.
    QStringList names;
    for (int i = 53; i <= 60; ++i)
        names << rtb11(i);
    for (int i = 61; i <= 71; i += 2)
        names << rtb11(i);
    return names;
}

// Creates or truncates the file and writes a single byte. On failure QVERIFY2 returns only from
// this helper, and the failure is still recorded against the running test.
void touch(const QString &path)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write("x");
}

// A folder holding 1.<ext> ... n.<ext>.
void numberedFiles(const QString &folder, int n, const QString &extension)
{
    // mkpath also succeeds when the folder already exists, so two calls may fill one folder with
    // two extensions. With n = 0 no file is written.
    QDir().mkpath(folder);
    for (int k = 1; k <= n; ++k)
        touch(QStringLiteral("%1/%2.%3").arg(folder).arg(k).arg(extension));
}

} // namespace

// init builds a fresh sandbox, scripted dialogs and page before each slot, and cleanup drops them
// after it, so no test sees another's edits or queued dialog answers.
class Desc1Test : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void defaultsLeaveOnlyTheLiteralHighlights();
    void exportImportRestoresAllButTheProductHeading();
    void otherLineCountsAreRefused_data();
    void otherLineCountsAreRefused();
    void untouchedDesignComesBackBlack();
    void pickersFillTheirOwnRow();
    void batchImport_data();
    void batchImport();
    void batchImportCancelledClearsTheFolder();
    void extensionChangeNamesThePicturesAgain();

private:
    // Forwards to the page's numbered buttons. As used below, 1 generates code, 2 copies, 3
    // exports, 4 imports, 6 to 19 are the fourteen picture pickers and 20 is the batch import.
    QPushButton *button(int i) { return m_page->button(i); }

    std::unique_ptr<Sandbox> m_sandbox;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Declared last, so the page is destroyed before the dialogs and sandbox it used.
    std::unique_ptr<ModulePage> m_page;
};

// The page is built after the scripted dialogs exist, so every dialog it opens is answered from
// m_dialogs.
void Desc1Test::init()
{
    m_sandbox = std::make_unique<Sandbox>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_page = std::make_unique<ModulePage>(desc1());
}

void Desc1Test::cleanup()
{
    // Tears down in the reverse order of init.
    m_page.reset();
    m_dialogs.reset();
    m_sandbox.reset();
}

void Desc1Test::defaultsLeaveOnlyTheLiteralHighlights()
{
    // A name text holding a later placeholder has it replaced as well.
    m_page->setText(rtb11(73), QStringLiteral("名字[图片十]"));
    // Generates from the defaults plus the one edited name text.
    button(1)->click();
    const QString code = m_page->codeBox()->toPlainText();
    // No search string of any step may survive in the output.
    for (const auto &step : desc1().steps)
        QVERIFY2(!code.contains(step.search), qPrintable(step.search));
    // The two highlight texts are not search strings of any step, so they pass through as written.
    // The second one keeps its inner space.
    QVERIFY(code.contains(QStringLiteral("[亮点一]")));
    QVERIFY(code.contains(QStringLiteral("[亮 点二]")));
    // "名字[图片十]" comes out with its placeholder replaced by the text of rtb11(63). A value is
    // therefore still open to the steps that run after it is inserted.
    QVERIFY(code.contains(QStringLiteral("名字") + m_page->text(rtb11(63))));
    // Both colours reach the template as the #RRGGBB boxes' black.
    QCOMPARE(code.count(QStringLiteral("#000000")), 72 + 46);
    QVERIFY(!code.contains(QStringLiteral("#F491D9")));
    QVERIFY(button(2)->isEnabled());
    QCOMPARE(m_dialogs->messages(), QStringList{QStringLiteral("成功生成网页代码")});
}

void Desc1Test::exportImportRestoresAllButTheProductHeading()
{
    // The data file has exactly 65 lines, in the order given by desc1().lines.
    const QStringList lines = desc1().lines;
    QCOMPARE(lines.size(), 65);
    QStringList written;
    for (int k = 0; k < lines.size(); ++k) {
        // Indices 63 and 64 are the two colour lines, so they get colour numbers. Every other line
        // gets markup and quotes, which the file must store unchanged.
        const QString value = k == 63   ? QStringLiteral("255")
                              : k == 64 ? QStringLiteral("65280")
                                        : QStringLiteral("值%1 <b>\"x\"</b>").arg(k + 1);
        m_page->setText(lines.at(k), value);
        written << value;
    }
    // This heading box is not among the stored lines, so its edit must not survive the round trip.
    m_page->setText(QStringLiteral("RichTextBox1(13)"), QStringLiteral("改过的标题"));
    const QString file = m_sandbox->path(QStringLiteral("d1.clc"));
    // The export dialog takes the next queued file name as the save target.
    m_dialogs->files.push_back(file);
    button(3)->click();
    QCOMPARE(readDataFile(file).value(), written);

    // A second page starts from the defaults, so every value that matches after import came from
    // the file.
    ModulePage fresh(desc1());
    m_dialogs->files.push_back(file);
    fresh.button(4)->click();
    for (int k = 0; k < lines.size(); ++k)
        QCOMPARE(fresh.text(lines.at(k)), written.at(k));
    // The heading comes back as its default, not as the edited text.
    QCOMPARE(fresh.text(QStringLiteral("RichTextBox1(13)")), QStringLiteral("宝贝展示/show details"));
    // The colour number keeps red in its low byte. 255 = 0x0000FF becomes #FF0000, and 65280 =
    // 0x00FF00 becomes #00FF00.
    QCOMPARE(fresh.text(QStringLiteral("Text18(68)")), QStringLiteral("#FF0000"));
    QCOMPARE(fresh.text(QStringLiteral("Text18(70)")), QStringLiteral("#00FF00"));
    // Neither a successful export nor a successful import shows a message.
    QVERIFY(m_dialogs->messages().isEmpty());
}

void Desc1Test::otherLineCountsAreRefused_data()
{
    QTest::addColumn<int>("count");
    // One line fewer and one line more than the 65 that are accepted.
    QTest::newRow("64") << 64;
    QTest::newRow("66") << 66;
}

void Desc1Test::otherLineCountsAreRefused()
{
    QFETCH(int, count);
    QStringList lines;
    for (int k = 0; k < count; ++k)
        lines << QStringLiteral("行%1").arg(k);
    const QString file = m_sandbox->path(QStringLiteral("bad.clc"));
    QVERIFY(writeDataFile(file, lines));
    const Values before = m_page->values();
    m_dialogs->files.push_back(file);
    button(4)->click();
    // A refused import shows this notice and then leaves every value as it was.
    QCOMPARE(m_dialogs->shown.last().text, QStringLiteral("你导入的数据非描述一数据或数据已损坏！"));
    QCOMPARE(m_dialogs->shown.last().title, QStringLiteral("温馨提示！"));
    QCOMPARE(m_page->values(), before);
}

void Desc1Test::untouchedDesignComesBackBlack()
{
    const QString file = m_sandbox->path(QStringLiteral("defaults.clc"));
    m_dialogs->files.push_back(file);
    button(3)->click();
    // An untouched design exports both colour lines as "0".
    QCOMPARE(readDataFile(file).value().mid(63), (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
    button(1)->click();
    const QString before = m_page->codeBox()->toPlainText();

    m_dialogs->files.push_back(file);
    button(4)->click();
    // "0" reads back as #000000 in both colour text boxes.
    QCOMPARE(m_page->text(QStringLiteral("Text18(68)")), QStringLiteral("#000000"));
    QCOMPARE(m_page->text(QStringLiteral("Text18(70)")), QStringLiteral("#000000"));
    button(1)->click();
    // Re-importing the defaults must reproduce the first generated code exactly.
    QCOMPARE(m_page->codeBox()->toPlainText(), before);

    // A file from before holds the pink number; it still brings pink back.
    QVERIFY(writeDataFile(file, readDataFile(file).value().mid(0, 63)
                                    + QStringList{QStringLiteral("14258676"), QStringLiteral("14258676")}));
    m_dialogs->files.push_back(file);
    button(4)->click();
    button(1)->click();
    // Both colours turn pink, at all 72 + 46 places.
    QCOMPARE(m_page->codeBox()->toPlainText().count(QStringLiteral("#F491D9")), 72 + 46);
}

void Desc1Test::pickersFillTheirOwnRow()
{
    const QStringList fields = pictureFields();
    for (int k = 0; k < fields.size(); ++k) {
        // The file need not exist: the picker only stores the path that the dialog hands back,
        // converted to native separators.
        const QString path = QStringLiteral("/pictures/%1.png").arg(k + 1);
        m_dialogs->files.push_back(path);
        // Picker buttons 6 to 19 line up with the fourteen fields in pictureFields() order.
        button(6 + k)->click();
        QCOMPARE(m_page->text(fields.at(k)), QDir::toNativeSeparators(path));
        QCOMPARE(m_dialogs->shown.last().kind, QStringLiteral("open"));
        QCOMPARE(m_dialogs->shown.last().title, QStringLiteral("打开文件"));
    }
    // A cancelled dialog changes nothing.
    button(6)->click();
    QCOMPARE(m_page->text(fields.first()), QDir::toNativeSeparators(QStringLiteral("/pictures/1.png")));
}

void Desc1Test::batchImport_data()
{
    QTest::addColumn<int>("files");      // 1.jpg ... n.jpg in the folder
    QTest::addColumn<QString>("suffix"); // appended to the folder the browser hands back
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    const QString done = QStringLiteral("成功导入所有图片！");
    const QString check = QStringLiteral("请检查是否成功导入所有图片！");
    QTest::newRow("all fourteen") << 14 << QString() << done << QStringLiteral("恭喜！");
    QTest::newRow("14 missing") << 13 << QString() << check << QStringLiteral("温馨提示！");
    QTest::newRow("trailing separator") << 14 << QStringLiteral("/") << done << QStringLiteral("恭喜！");
    QTest::newRow("doubled separator") << 14 << QStringLiteral("//") << done << QStringLiteral("恭喜！");
}

void Desc1Test::batchImport()
{
    QFETCH(int, files);
    QFETCH(QString, suffix);
    QFETCH(QString, message);
    QFETCH(QString, title);
    const QString folder = m_sandbox->path(QStringLiteral("pics"));
    // With files = 13, the file 14.jpg is missing.
    numberedFiles(folder, files, QStringLiteral("jpg"));
    m_dialogs->files.push_back(folder + suffix);
    // The batch import runs a notice, then a folder browser, then a result message, as the three
    // checks below show.
    button(20)->click();

    QCOMPARE(m_dialogs->shown.size(), 3);
    QCOMPARE(m_dialogs->shown.at(0).text,
             QStringLiteral("批量导入只能识别文件名：1-14 的图片文件，如：1.JPG，以此推类！"));
    QCOMPARE(m_dialogs->shown.at(0).title, QStringLiteral("温馨提示！"));
    QCOMPARE(m_dialogs->shown.at(1).kind, QStringLiteral("folder"));
    QCOMPARE(m_dialogs->shown.at(1).title, QStringLiteral("请选择软件安装路径："));
    QCOMPARE(m_dialogs->shown.at(2).text, message);
    QCOMPARE(m_dialogs->shown.at(2).title, title);

    // The folder is stored in native form with exactly one trailing separator, whether the browser
    // returned no separator, "/" or "//".
    const QString stored = QDir::toNativeSeparators(folder) + QDir::separator();
    QCOMPARE(m_page->text(QStringLiteral("Text18(72)")), stored);
    const QStringList fields = pictureFields();
    for (int k = 1; k <= fields.size(); ++k)
        QCOMPARE(m_page->text(fields.at(k - 1)), k <= files ? stored + QStringLiteral("%1.jpg").arg(k) : QString());
    // The detail texts between the pictures are left alone.
    QCOMPARE(m_page->text(rtb11(72)), QStringLiteral("图片六文字介绍！"));
}

void Desc1Test::batchImportCancelledClearsTheFolder()
{
    // With no folder queued, the browser acts as cancelled.
    m_page->setText(QStringLiteral("Text18(72)"), QStringLiteral("/old/"));
    const QString before = m_page->text(rtb11(53));
    button(20)->click();
    // Cancelling the browser empties the stored folder but leaves the picture fields alone.
    QCOMPARE(m_page->text(QStringLiteral("Text18(72)")), QString());
    QCOMPARE(m_page->text(rtb11(53)), before);
    QCOMPARE(m_dialogs->messages().size(), 1); // the notice only

    // A root folder already ends in its separator; none is doubled.
    m_dialogs->files.push_back(QDir::rootPath());
    button(20)->click();
    const QString root = QDir::toNativeSeparators(QDir::rootPath());
    QCOMPARE(m_page->text(QStringLiteral("Text18(72)")), root);
    // A doubled separator at the end would mean one was appended to the root path.
    QVERIFY(!m_page->text(QStringLiteral("Text18(72)")).endsWith(QString(QDir::separator()).repeated(2)));
}

void Desc1Test::extensionChangeNamesThePicturesAgain()
{
    // The extension list whose current entry names the picture files.
    auto *list = qobject_cast<QComboBox *>(m_page->box(QStringLiteral("Combo7(2)")));
    QVERIFY(list);
    // Without a batch folder a new extension does nothing.
    const Values before = m_page->values();
    list->setFocus();
    // End moves to the last entry, "png", and Home moves back to the first.
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(list->currentText(), QStringLiteral("png"));
    // With no batch folder stored, the change shows no dialog and renames nothing.
    QVERIFY(m_dialogs->shown.isEmpty());
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(m_page->text(rtb11(53)), before.value(rtb11(53)));

    const QString folder = m_sandbox->path(QStringLiteral("both"));
    numberedFiles(folder, 14, QStringLiteral("jpg"));
    // The folder holds 14 jpg files but only 7 png files, so switching to png must leave fields 8
    // to 14 empty.
    numberedFiles(folder, 7, QStringLiteral("png"));
    m_dialogs->files.push_back(folder);
    button(20)->click();
    // Forgets the dialogs of the batch import so that only those caused by the extension change
    // are counted.
    m_dialogs->clear();

    QTest::keyClick(list, Qt::Key_End);
    const QString stored = m_page->text(QStringLiteral("Text18(72)"));
    const QStringList fields = pictureFields();
    for (int k = 1; k <= fields.size(); ++k)
        QCOMPARE(m_page->text(fields.at(k - 1)), k <= 7 ? stored + QStringLiteral("%1.png").arg(k) : QString());
    // Neither the notice nor the folder browser again; only the result.
    QCOMPARE(m_dialogs->shown.size(), 1);
    QCOMPARE(m_dialogs->shown.first().text, QStringLiteral("请检查是否成功导入所有图片！"));
}

LANQI_WIDGET_TEST_MAIN(Desc1Test)

#include "desc1_test.moc"
