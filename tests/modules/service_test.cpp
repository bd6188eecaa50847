// The customer-service tab: the Wangwang link generator and the nine-person
// service panel, through the engine and through the main window, with the
// panel's preview in a real browser on its tab.
#include "app/mainwindow.h"
#include "core/colour.h"
#include "core/datafile.h"
#include "core/workfolder.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "framework/colourpair.h"
#include "framework/modulepage.h"
#include "modules/common/numerals.h"
#include "support/forms.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

using namespace lanqi;

namespace {

// Builds a control name by appending the index in parentheses, so nickname(2), account(4),
// avatar(8) and colour(11) name single boxes of the panel's control arrays.
QString indexed(const char16_t *array, int i) { return QString::fromUtf16(array) + QStringLiteral("(%1)").arg(i); }
QString nickname(int k) { return indexed(u"客服1昵称", k); }
QString account(int k) { return indexed(u"旺旺一", k); }
QString avatar(int k) { return indexed(u"头像链接一", k); }
QString colour(int k) { return indexed(u"颜色值", k); }

// The default account as it appears in generated links, which is UTF-8 percent-encoded; the
// default panel carries it three times per person, 27 times in all.
const QString Encoded = QStringLiteral("%E5%B2%AB%E4%BA%91%E6%96%8B"); // 岫云斋
// The text a refused avatar box is overwritten with, compared against after a link without a
// scheme is typed.
const QString Hint = QStringLiteral("正确的链接格式是http://开头的哦！");

// What stands in front of each person: "S" pre-sale, "A" after-sale, "C"
// complaints, in the order they appear.
QStringList stripsBeforePersons(const QString &code)
{
    // Each person's div opens with this marker, so piece 0 is everything before person 1 and piece
    // k runs from person k up to person k+1; strips in piece k therefore stand before person k+1.
    const QStringList pieces = code.split(QStringLiteral("<div style=\"float:left;margin:9px 5px 0px 5px;"));
    // Captures the label text of one coloured strip div; static so the pattern is compiled only
    // once across calls.
    static const QRegularExpression strip(QStringLiteral("background-color:[^;]*;color:[^\"]*\">([^<]*)</div>"));
    // Labels not in this table map to "?", so an unexpected strip still shows up in the comparison
    // instead of vanishing.
    const QHash<QString, QString> codes = {{QStringLiteral("售前服务"), QStringLiteral("S")},
                                           {QStringLiteral("售后客服"), QStringLiteral("A")},
                                           {QStringLiteral("投述建议"), QStringLiteral("C")}};
    QStringList strips;
    // Always yields nine entries; value() gives an empty string for a missing piece, so a short
    // code gives empty entries rather than an out-of-range access.
    for (int k = 0; k < 9; ++k) {
        QString found;
        for (auto it = strip.globalMatch(pieces.value(k)); it.hasNext();)
            found += codes.value(it.next().captured(1), QStringLiteral("?"));
        strips << found;
    }
    return strips;
}

// The block of person k (from 1), up to the next person's markers.
QString personBlock(const QString &code, int k)
{
    // Same split as above: piece k is person k's own block, so personBlock(code, 5) is the fifth
    // person, whose controls carry index 4.
    return code.split(QStringLiteral("<div style=\"float:left;margin:9px 5px 0px 5px;")).value(k);
}

bool writeLines(const QString &path, const QStringList &lines) { return writeDataFile(path, lines); }

// Notes what the generate button reads at the moment a message is shown.
class RecordingDialogs : public test::ScriptedDialogs {
public:
    // Runs before the message is recorded, letting a test sample widget state at the very moment a
    // message appears.
    std::function<void()> onMessage;
    void message(const QString &text, const QString &title, Icon icon) override
    {
        if (onMessage)
            onMessage();
        // Still hands the message on, so shown and messages() keep recording it for the checks.
        ScriptedDialogs::message(text, title, icon);
    }
};

} // namespace

// The fixture provides window, dialogs and sandbox; using RecordingDialogs makes dialogs carry the
// onMessage hook.
class ServiceTest : public QObject, protected test::MainWindowFixture<RecordingDialogs> {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test, so each test gets a fresh window and freshly looked-up service and
    // wangwang modules.
    void init()
    {
        openWindow();
        panel = findModule(QStringLiteral("service"));
        wangwang = findModule(QStringLiteral("wangwang"));
        QVERIFY(panel && wangwang);
    }
    // Closing the window after each test keeps work files and dialog queues from leaking into the
    // next test.
    void cleanup() { closeWindow(); }

    void templates_holdTheirPlaceholders()
    {
        // Works on the raw template text, before any placeholder is replaced.
        const QString t = templateText(*panel);
        // Strip markers use the Arabic digit (售前3) while link, picture and nickname placeholders
        // use the Chinese numeral from chineseNumeral.
        for (int k = 1; k <= 9; ++k) {
            const QString n = chineseNumeral(k);
            for (const QString &marker : {QStringLiteral("售前"), QStringLiteral("售后"), QStringLiteral("投诉建议")})
                QCOMPARE(t.count(marker + QString::number(k)), 1);
            QCOMPARE(t.count(QStringLiteral("旺旺%1号").arg(n)), 3); // two chat links and the status picture
            QCOMPARE(t.count(QStringLiteral("图片地址%1").arg(n)), 1);
            QCOMPARE(t.count(QStringLiteral("客服昵称%1").arg(n)), 2); // the picture's alt and the name
        }
        // Panel-wide placeholders appear exactly once; the failure message names the one that did
        // not.
        for (const char16_t *once : {u"实虚点", u"粗细", u"背景颜色", u"边框颜色", u"客服颜色", u"客服中心",
                                     u"标题颜色", u"标题二", u"去掉WEB边"})
            QVERIFY2(t.count(QString::fromUtf16(once)) == 1, qPrintable(QString::fromUtf16(once)));
        // One nickname colour placeholder per person, nine in all.
        QCOMPARE(t.count(QStringLiteral("客服昵称颜色")), 9);
        QVERIFY(t.startsWith(QStringLiteral("<body topmargin=\"2\">\r\n\r\n去掉WEB边\r\n<div style=\"width:950px\">")));
        // Every line ends in CR LF, the last one included in none.
        QCOMPARE(t.count(u'\n'), t.count(QStringLiteral("\r\n")));
        QVERIFY(!t.endsWith(u'\n'));
        // The background placeholder follows the border colour with no property name, so it is
        // replaced by a whole rule such as background:#FF0000; or by nothing.
        QVERIFY(t.contains(QStringLiteral("style=\"height:99px;border:实虚点 粗细px 边框颜色;背景颜色\"")));
        QVERIFY(t.contains(QStringLiteral("/webww/ww.php?spm=a1z10.1.w6250762-4090716206.3.59W4JG&ver=3&touid=旺旺一号"
                                          "&siteid=cntaobao&status=2&charset=utf-8")));
        QVERIFY(t.contains(QStringLiteral("/online.aw?v=2&uid=旺旺九号&site=cntaobao&s=2&charset=utf-8")));

        // The two wangwang templates share the status picture and alt text and differ only in
        // their chat link.
        const QString direct = resourceText(QStringLiteral("wangwang_direct.html"));
        const QString routed = resourceText(QStringLiteral("wangwang_routed.html"));
        for (const QString &w : {direct, routed}) {
            // [名称] fills the chat link and the picture, [样式] the status in both, [xx] only the alt
            // text.
            QCOMPARE(w.count(QStringLiteral("[名称]")), 2);
            QCOMPARE(w.count(QStringLiteral("[样式]")), 2);
            QCOMPARE(w.count(QStringLiteral("[xx]")), 1);
            QVERIFY(w.contains(
                QStringLiteral("/online.aw?v=2&uid=[名称]&site=cntaobao&s=[样式]&charset=utf-8\" alt=\"[xx]\"")));
        }
        QVERIFY(direct.contains(
            QStringLiteral("/webww/ww.php?ver=3&touid=[名称]&siteid=cntaobao&status=[样式]&charset=utf-8\"><img")));
        QVERIFY(routed.contains(
            QStringLiteral("/getcid.aw?v=2&uid=[名称]&site=cntaobao&s=[样式]&groupid=0&charset=utf-8\"><img")));
    }

    void panel_stripsStandBeforeTheirPersons_data()
    {
        // Each entry is typed, in this order, into the pre-sale, after-sale and complaints rank
        // boxes; fewer entries leave the later boxes at their defaults.
        QTest::addColumn<QStringList>("places"); // pre-sale, after-sale, complaints
        QTest::addColumn<QStringList>("expected");
        auto none = [] { return QStringList(9, QString()); };
        QStringList defaults = none();
        // With nothing typed, the strips stand before persons 1, 7 and 9, the same places the
        // lists Combo1 to Combo3 start on.
        defaults[0] = QStringLiteral("S");
        defaults[6] = QStringLiteral("A");
        defaults[8] = QStringLiteral("C");
        QTest::newRow("defaults") << QStringList{} << defaults;
        QStringList shared = none();
        // Three strips before one person come out in the fixed order pre-sale, after-sale,
        // complaints.
        shared[3] = QStringLiteral("SAC");
        QTest::newRow("all before person 4") << QStringList{"4", "4", "4"} << shared;
        QStringList two = none();
        // Complaints placed with pre-sale on person 3 gives "SC", and after-sale alone stands
        // before person 8.
        two[2] = QStringLiteral("SC");
        two[7] = QStringLiteral("A");
        QTest::newRow("complaints shares with pre-sale") << QStringList{"3", "8", "3"} << two;
        QStringList outside = none();
        // Places 0 and 12 match no person, so only complaints, placed 9, appears.
        outside[8] = QStringLiteral("C");
        QTest::newRow("places no list offers") << QStringList{"0", "12", "9"} << outside;
    }
    void panel_stripsStandBeforeTheirPersons()
    {
        QFETCH(QStringList, places);
        QFETCH(QStringList, expected);
        Values values = defaultValues(*panel);
        const QStringList boxes
            = {QStringLiteral("售前排名"), QStringLiteral("售后排名"), QStringLiteral("投诉建议排名")};
        // typeIn updates values the way the page would, including any boxes derived from the typed
        // one.
        for (int i = 0; i < places.size(); ++i)
            test::typeIn(*panel, values, boxes.at(i), places.at(i));
        const QString code = generateCode(*panel, values).text;
        QCOMPARE(stripsBeforePersons(code), expected);
        // Whatever the places, no strip marker with its digit may be left in the code; the failure
        // message shows the first survivor.
        static const QRegularExpression marker(QStringLiteral("(售前|售后|投诉建议)\\d"));
        QVERIFY2(!code.contains(marker), qPrintable(marker.match(code).captured()));
    }

    void panel_generatedCodeAndPreviewPage()
    {
        Values values = defaultValues(*panel);
        // Generated from the defaults, with no box typed into.
        QString code = generateCode(*panel, values).text;
        // No placeholder survives, the border has no background rule until a
        // colour is picked, and an empty line stands where the preview style goes.
        for (const char16_t *gone :
             {u"实虚点", u"粗细", u"颜色", u"背景", u"旺旺", u"图片地址", u"客服昵称", u"标题二", u"去掉WEB边"})
            QVERIFY2(!code.contains(QString::fromUtf16(gone)), qPrintable(QString::fromUtf16(gone)));
        // The empty line stands where 去掉WEB边 was, and the border rule ends at its colour because
        // no background was picked.
        QVERIFY(code.startsWith(QStringLiteral("<body topmargin=\"2\">\r\n\r\n\r\n<div style=\"width:950px\">\r\n"
                                               "<div style=\"height:99px;border:solid 1px #CCCCCC;\">")));
        // 27 is nine persons times three uses each: two chat links and the status picture.
        QCOMPARE(code.count(Encoded), 27);
        QVERIFY(code.contains(QStringLiteral("background-color:#CCCC99;color:#333333\">售前服务</div>")));
        // The preview page differs from the code only in the style line that hides the body's
        // border and scroll bars.
        QVERIFY(previewPage(*panel, values)
                    .text.startsWith(QStringLiteral(
                        "<body topmargin=\"2\">\r\n\r\n<style>BODY{ border:0px; overflow:hidden; }</style>\r\n<div")));

        // A Chinese account with a space is encoded in every place of its
        // person's links, and only there.
        test::typeIn(*panel, values, account(4), QStringLiteral("客服 小美A1"));
        // Index 4 is the fifth person, so the changed account must show up only in
        // personBlock(code, 5).
        code = generateCode(*panel, values).text;
        // Chinese characters are percent-encoded as UTF-8, while the space and the ASCII letters
        // and digits stay as typed.
        const QString encoded = QStringLiteral("%E5%AE%A2%E6%9C%8D %E5%B0%8F%E7%BE%8EA1");
        // The encoded form lands in the box nine places on, so typing into account(4) fills
        // account(13).
        QCOMPARE(values.value(account(13)), encoded);
        // Each of the three links puts the account between "=" and "&", which is why all three
        // matches are counted that way.
        QCOMPARE(personBlock(code, 5).count(QStringLiteral("=") + encoded + u'&'), 3);
        QCOMPARE(code.count(encoded), 3);
        // The default account is gone from that person, though the other eight keep it.
        QVERIFY(!personBlock(code, 5).contains(Encoded));
    }

    void panel_pageStartsWithTheDefaultPanel()
    {
        // The start-up page is the default panel with the preview style,
        // written once the window shows.
        QTRY_VERIFY(QFile::exists(sandbox->workFile(QStringLiteral("372810469a.htm"))));
        const auto startPage = readTextFile(sandbox->workFile(QStringLiteral("372810469a.htm")));
        QVERIFY(startPage);
        // The file is a gb18030 meta line, then the default preview page, then a final CR LF.
        QCOMPARE(*startPage, QStringLiteral("<meta charset=\"gb18030\">\r\n")
                                 + previewPage(*panel, defaultValues(*panel)).text + QStringLiteral("\r\n"));

        ModulePage *page = showPanel();
        auto *inner = window->findChild<QTabWidget *>(QStringLiteral("SSTab14"));
        QCOMPARE(inner->tabText(0), QStringLiteral("旺旺代码生成"));
        QCOMPARE(inner->tabText(1), QStringLiteral("客服模块生成"));
        // Combo1 to Combo3 hold the three strip places, Combo4 the line style and Combo5 the
        // width.
        const QList<std::pair<const char *, const char16_t *>> lists
            = {{"Combo1", u"1"}, {"Combo2", u"7"}, {"Combo3", u"9"}, {"Combo4", u"实线"}, {"Combo5", u"1"}};
        for (const auto &[name, shown] : lists)
            QCOMPARE(page->findChild<QComboBox *>(QLatin1String(name))->currentText(), QString::fromUtf16(shown));
        // The width list is editable, so a width not in the list can be typed.
        QVERIFY(page->findChild<QComboBox *>(QStringLiteral("Combo5"))->isEditable());
        // Before any code is generated, Frame14 is hidden and Frame19 shown; generating swaps them
        // and previewing swaps them back.
        QVERIFY(page->findChild<QGroupBox *>(QStringLiteral("Frame14"))->isHidden());
        QVERIFY(!page->findChild<QGroupBox *>(QStringLiteral("Frame19"))->isHidden());
        // The copy button stays disabled until code has been generated.
        QVERIFY(!page->button(2)->isEnabled());
        QCOMPARE(page->button(2)->objectName(), QStringLiteral("Command9"));
        // A colour's decimal box starts on the number of the colour its
        // #RRGGBB box shows, so an untouched design is saved as it is shown.
        QCOMPARE(page->text(colour(1)), QStringLiteral("13421772"));
        QCOMPARE(page->text(colour(12)), QStringLiteral("#CCCCCC"));
        // No background rule exists until a background colour is picked.
        QCOMPARE(page->text(colour(11)), QString());
    }

    void panel_generateCopyAndPreviewInTheBrowser()
    {
        ModulePage *page = showPanel();
        auto *generate = page->findChild<QPushButton *>(QStringLiteral("Command7"));
        QStringList seen;
        // Records the generate button's text, with "+" if enabled or "-" if not, each time a
        // message is shown.
        dialogs->onMessage = [&] { seen << generate->text() + (generate->isEnabled() ? "+" : "-"); };

        // Dashed 3px from the lists, a background once a colour is picked.
        page->findChild<QComboBox *>(QStringLiteral("Combo4"))->activated(1);
        page->findChild<QComboBox *>(QStringLiteral("Combo5"))->activated(3);
        // Queues the colour picker's answer; 255 comes out as #FF0000, so the decimal keeps red in
        // its lowest byte.
        dialogs->colours.push_back(255);
        // Swatch 0 is the background, and its rule goes nine plus two places on, into colour(11).
        Q_EMIT page->findChild<Swatch *>(QStringLiteral("显示颜色(0)"))->clicked();
        QCOMPARE(page->text(QStringLiteral("样式")), QStringLiteral("dashed"));
        QCOMPARE(page->text(colour(11)), QStringLiteral("background:#FF0000;"));

        generate->click();
        const QString code = page->codeBox()->toPlainText();
        QVERIFY(
            code.contains(QStringLiteral("<div style=\"height:99px;border:dashed 3px #CCCCCC;background:#FF0000;\">")));
        QCOMPARE(dialogs->shown.last().text, QStringLiteral("成功生成网页代码"));
        QCOMPARE(dialogs->shown.last().title, QStringLiteral("恭喜"));
        // A single entry showing the normal caption and enabled state means the button was
        // restored before the message appeared.
        QCOMPARE(seen, QStringList{QStringLiteral("生成代码+")}); // restored before the message
        QVERIFY(!page->findChild<QGroupBox *>(QStringLiteral("Frame14"))->isHidden());
        QVERIFY(page->findChild<QGroupBox *>(QStringLiteral("Frame19"))->isHidden());

        // The copy takes the box as it stands, edits included, not the text last generated.
        page->codeBox()->appendPlainText(QStringLiteral("<!-- edited -->"));
        page->button(2)->click();
        QCOMPARE(QApplication::clipboard()->text(), page->codeBox()->toPlainText());
        QCOMPARE(dialogs->shown.last().text, QStringLiteral("成功复制网页代码"));

        auto *previewButton = page->findChild<QPushButton *>(QStringLiteral("预览效果"));
        // Previewing restores the button and swaps the frames back, writes yl.htm into the work
        // folder and starts the window's cleanup timer.
        previewButton->click();
        QCOMPARE(previewButton->text(), QStringLiteral("预览效果"));
        QVERIFY(previewButton->isEnabled());
        QVERIFY(page->findChild<QGroupBox *>(QStringLiteral("Frame14"))->isHidden());
        QVERIFY(!page->findChild<QGroupBox *>(QStringLiteral("Frame19"))->isHidden());
        QVERIFY(QFile::exists(sandbox->workFile(QStringLiteral("yl.htm"))));
        QVERIFY(window->cleanupTimer()->isActive());

        auto *browser = page->findChild<QWebEngineView *>(QStringLiteral("WebBrowser2"));
        // The browser loads the file asynchronously, so this waits up to 30 seconds for yl.htm to
        // be loaded and fully parsed.
        QTRY_VERIFY_WITH_TIMEOUT(browser->url().fileName() == QLatin1String("yl.htm")
                                     && test::evaluate(browser, QStringLiteral("document.readyState")).toString()
                                            == QLatin1String("complete"),
                                 30000);
        // Gathers every value the checks need in one script run, reading computed styles rather
        // than the style text.
        const QVariantMap shown = test::evaluate(browser, QStringLiteral(R"(
            (() => {
              const box = document.querySelector('div[style*="height:99px"]');
              const s = getComputedStyle(box);
              return { text: document.body.innerText,
                       overflow: getComputedStyle(document.body).overflow,
                       border: s.borderTopStyle + ' ' + s.borderTopWidth,
                       background: s.backgroundColor,
                       chats: document.querySelectorAll('a[href*="/webww/ww.php"]').length,
                       lastRight: document.querySelectorAll('p')[8].getBoundingClientRect().right,
                       width: window.innerWidth,
                       status: document.querySelectorAll('img[src*="/online.aw"]').length };
            })())"))
                                      .toMap();
        const QString text = shown.value(QStringLiteral("text")).toString();
        QVERIFY2(text.contains(QStringLiteral("客服中心")) && text.contains(QStringLiteral("店小二"))
                     && text.contains(QStringLiteral("售前服务")),
                 qPrintable(text.left(200)));
        QCOMPARE(shown.value(QStringLiteral("overflow")).toString(), QStringLiteral("hidden"));
        QCOMPARE(shown.value(QStringLiteral("border")).toString(), QStringLiteral("dashed 3px"));
        QCOMPARE(shown.value(QStringLiteral("background")).toString(), QStringLiteral("rgb(255, 0, 0)"));
        // Eighteen chat links are two per person across nine persons, and nine status pictures are
        // one each.
        QCOMPARE(shown.value(QStringLiteral("chats")).toInt(), 18);
        QCOMPARE(shown.value(QStringLiteral("status")).toInt(), 9);
        // The ninth person fits in the browser on the tab.
        QVERIFY2(shown.value(QStringLiteral("lastRight")).toDouble() <= shown.value(QStringLiteral("width")).toDouble(),
                 qPrintable(shown.value(QStringLiteral("lastRight")).toString() + u'/'
                            + shown.value(QStringLiteral("width")).toString()));
    }

    void panel_avatarCheck_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        // By these rows, http and https links pass in any letter case, and so does text shorter
        // than eight characters, empty included.
        QTest::newRow("https") << QStringLiteral("https://img.example/a.jpg") << false;
        QTest::newRow("upper case") << QStringLiteral("HTTP://IMG.EXAMPLE/A.JPG") << false;
        QTest::newRow("seven characters") << QStringLiteral("abcdefg") << false;
        QTest::newRow("empty") << QString() << false;
        // Eight or more characters that do not start with a link scheme are refused.
        QTest::newRow("eight without link") << QStringLiteral("abcdefgh") << true;
        QTest::newRow("no scheme") << QStringLiteral("img.example/a.jpg") << true;
    }
    void panel_avatarCheck()
    {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        ModulePage *page = showPanel();
        auto *box = page->findChild<QLineEdit *>(avatar(2));
        box->setText(typed);
        // An accepted value stays as typed and raises no message.
        if (!refused) {
            QCOMPARE(box->text(), typed);
            QVERIFY(dialogs->messages().isEmpty());
            return;
        }
        // A refused value raises exactly one message, since showPanel cleared the earlier ones.
        QCOMPARE(dialogs->shown.size(), 1);
        QCOMPARE(dialogs->shown.first().text, QStringLiteral("请检查你输入的链接格式是否正确！"));
        QCOMPARE(dialogs->shown.first().title, QStringLiteral("温馨提示！"));
        QCOMPARE(box->text(), Hint);
        box->setFocus();
        // Puts the cursor after the hint so the keystroke below would append to it.
        box->end(false);
        QTest::keyClicks(box, QStringLiteral("x")); // nothing more goes in until the text changes
        QCOMPARE(box->text(), Hint);
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("http://a"));
        QCOMPARE(box->text(), QStringLiteral("http://a"));
    }

    void panel_dataFileRoundTrip()
    {
        ModulePage *page = showPanel();
        page->setText(nickname(2), QStringLiteral("小美"));
        page->setText(account(3), QStringLiteral("客服 小美"));
        page->setText(avatar(8), QStringLiteral("https://img.example/8.jpg"));
        // Style entry 2 is dotted, and Combo2 entry 2 shows 3.
        page->findChild<QComboBox *>(QStringLiteral("Combo4"))->activated(2);
        page->findChild<QComboBox *>(QStringLiteral("Combo2"))->activated(2);
        // The answer 255 goes to swatch 10, the nickname colour, saved as 255 and shown in
        // colour(21) as #FF0000.
        dialogs->colours.push_back(255);
        Q_EMIT page->findChild<Swatch *>(QStringLiteral("显示颜色(10)"))->clicked();
        // Snapshot of every box, compared field by field after the file is read back.
        const Values before = page->values();

        const QString file = sandbox->path(QStringLiteral("kf.clc"));
        // Queues the path that the save dialog returns.
        dialogs->files.push_back(file);
        page->findChild<QPushButton *>(QStringLiteral("Command20"))->click();
        QCOMPARE(dialogs->shown.last().title, QStringLiteral("保存文件"));
        const QStringList lines = readDataFile(file).value();
        QCOMPARE(lines.size(), 48);
        QCOMPARE(lines.at(0), QStringLiteral("客服中心"));
        QCOMPARE(lines.at(6), QStringLiteral("13421772")); // border, decimal: #CCCCCC as shown
        QCOMPARE(lines.at(15), QStringLiteral("255"));     // nickname colour
        QCOMPARE(lines.at(16), QStringLiteral("dotted"));
        QCOMPARE(lines.mid(17, 4), (QStringList{"1", "3", "9", "1"}));
        QCOMPARE(lines.at(23), QStringLiteral("小美"));
        QCOMPARE(lines.at(33), QStringLiteral("客服 小美")); // as typed, not encoded
        QCOMPARE(lines.at(47), QStringLiteral("https://img.example/8.jpg"));

        // Three changes, avatar(0) included, that opening the file must undo.
        page->setText(nickname(2), QStringLiteral("x"));
        page->findChild<QComboBox *>(QStringLiteral("Combo4"))->activated(0);
        page->setText(avatar(0), QStringLiteral("https://other.example/a.jpg"));
        dialogs->files.push_back(file);
        page->findChild<QPushButton *>(QStringLiteral("Command19"))->click();
        QCOMPARE(dialogs->shown.last().title, QStringLiteral("打开文件"));
        QCOMPARE(window->findChild<QLineEdit *>(QStringLiteral("路径"))->text(), file);
        // Every field the module saves must come back exactly as it was before saving.
        for (const QString &name : panel->lines)
            QCOMPARE(page->text(name), before.value(name));
        QCOMPARE(page->findChild<QComboBox *>(QStringLiteral("Combo4"))->currentText(), QStringLiteral("点线"));
        QCOMPARE(page->findChild<QComboBox *>(QStringLiteral("Combo2"))->currentText(), QStringLiteral("3"));
        // The encoded box is rebuilt on load from the saved account, so account(12) is the encoded
        // form of account(3).
        QCOMPARE(page->text(account(12)), toUtf8Link(QStringLiteral("客服 小美")));
        // The colours come back through their decimal boxes as they were
        // shown: the border #CCCCCC, and still no background rule.
        QCOMPARE(page->text(colour(12)), QStringLiteral("#CCCCCC"));
        // The background rule stays empty because only the nickname colour was picked.
        QCOMPARE(page->text(colour(11)), QString());
        QCOMPARE(page->text(colour(21)), QStringLiteral("#FF0000"));
    }

    void panel_otherLineCountsAreRefused_data()
    {
        QTest::addColumn<int>("count");
        // Counts one below and one above the 48 lines a saved file holds.
        QTest::newRow("47") << 47;
        QTest::newRow("49") << 49;
    }
    void panel_otherLineCountsAreRefused()
    {
        QFETCH(int, count);
        ModulePage *page = showPanel();
        // exportLines gives the 48 lines a save would write, which are then cut short or given one
        // extra line.
        QStringList lines = exportLines(*panel, page->values());
        lines = count < 48 ? lines.mid(0, count) : lines << QStringLiteral("extra");
        const QString file = sandbox->path(QStringLiteral("bad.clc"));
        QVERIFY(writeLines(file, lines));
        // A marker value showing that a refused file overwrites nothing.
        page->setText(nickname(0), QStringLiteral("保留"));
        const Values before = page->values();
        dialogs->files.push_back(file);
        page->findChild<QPushButton *>(QStringLiteral("Command19"))->click();
        QCOMPARE(dialogs->shown.last().text, QStringLiteral("你导入的数据非950客服模块数据或数据已损坏！"));
        QCOMPARE(dialogs->shown.last().title, QStringLiteral("温馨提示！"));
        // The whole page is compared, so a partial load before the refusal would also fail here.
        QCOMPARE(page->values(), before); // the avatars are not emptied either
    }

    void wangwang_addresses_data()
    {
        // The style number goes into both status= and s=.
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("routed");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("chat");
        QTest::addColumn<QString>("picture");
        const QString picture1
            = QStringLiteral("https://amos.alicdn.com/online.aw?v=2&uid=%1&site=cntaobao&s=1&charset=utf-8")
                  .arg(Encoded);
        const QString picture2
            = QStringLiteral("https://amos.alicdn.com/online.aw?v=2&uid=%1&site=cntaobao&s=2&charset=utf-8")
                  .arg(Encoded);
        const QString direct
            = QStringLiteral(
                  "https://www.taobao.com/webww/ww.php?ver=3&touid=%1&siteid=cntaobao&status=1&charset=utf-8")
                  .arg(Encoded);
        QTest::newRow("direct, style one")
            << QStringLiteral("1") << false << QStringLiteral("点我") << direct << picture1;
        // Routing is selected by giving Text7(3) the value held in Text7(2), after which the chat
        // link is the getcid address with groupid=0.
        QTest::newRow("routed, style two")
            << QStringLiteral("2") << true << QStringLiteral("点我")
            << QStringLiteral("https://amos.alicdn.com/getcid.aw?v=2&uid=%1&site=cntaobao&s=2&groupid=0&charset=utf-8")
                   .arg(Encoded)
            << picture2;
        // Quotes and tag text in the tip must reach the alt verbatim without disturbing the links
        // read back from the code.
        QTest::newRow("tip with quotes") << QStringLiteral("1") << false << QStringLiteral("点\"我\" alt=\"x\"><img")
                                         << direct << picture1;
    }
    void wangwang_addresses()
    {
        QFETCH(QString, style);
        QFETCH(bool, routed);
        QFETCH(QString, tip);
        QFETCH(QString, chat);
        QFETCH(QString, picture);
        Values values = defaultValues(*wangwang);
        test::typeIn(*wangwang, values, QStringLiteral("Text7(0)"), style);
        if (routed)
            test::typeIn(*wangwang, values, QStringLiteral("Text7(3)"), values.value(QStringLiteral("Text7(2)")));
        test::typeIn(*wangwang, values, QStringLiteral("Text4"), tip);
        const Outcome code = generateCode(*wangwang, values);
        QVERIFY(code.ok());
        // The tip closes the code as the alt of the status picture.
        QVERIFY(code.text.endsWith(QStringLiteral("alt=\"") + tip + QStringLiteral("\" /></a>")));
        // extractedValues reads the links back out of the code: the chat link into Text10 and the
        // picture into Text11.
        const Values cut = extractedValues(*wangwang, code.text);
        QCOMPARE(cut.value(QStringLiteral("Text10")), chat);
        QCOMPARE(cut.value(QStringLiteral("Text11")), picture);
    }

    void wangwang_generateCopyAndPreviewOnTheTab()
    {
        // Outer tab 4 with inner tab 0 is the wangwang generator, as opposed to showPanel's inner
        // tab 1.
        window->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(4);
        window->findChild<QTabWidget *>(QStringLiteral("SSTab14"))->setCurrentIndex(0);
        ModulePage *page = window->modulePage(QStringLiteral("wangwang"));
        // Option1 and Option3 are the start-up choices, which give the direct template with style
        // 1.
        QVERIFY(page->findChild<QRadioButton *>(QStringLiteral("Option1"))->isChecked());
        QVERIFY(page->findChild<QRadioButton *>(QStringLiteral("Option3"))->isChecked());
        const QStringList copies = {QStringLiteral("Command3"), QStringLiteral("Command5"), QStringLiteral("Command6")};
        // Command3, Command5 and Command6 copy the code, the chat link and the picture link, and
        // stay disabled until generation.
        for (const QString &name : copies)
            QVERIFY(!page->findChild<QPushButton *>(name)->isEnabled());
        // The code box starts with a placeholder caption, not code.
        QCOMPARE(page->codeBox()->toPlainText(), QStringLiteral("\n\n网页代码生成区"));
        QGroupBox *cover = nullptr;
        // The cover is found by its title; if several matched, the last one would be kept.
        for (QGroupBox *g : page->findChildren<QGroupBox *>())
            if (g->title() == QStringLiteral("预览"))
                cover = g;
        QVERIFY(cover && !cover->isHidden());

        // The sample account shown at start is generated as it stands.
        auto *generate = page->findChild<QPushButton *>(QStringLiteral("Command1"));
        page->setText(QStringLiteral("Text4"), QStringLiteral("店主")); // too short for the browser to guess from
        generate->click();
        // Exactly one message shows that generation raised nothing besides the success notice.
        QCOMPARE(dialogs->messages(), QStringList{QStringLiteral("成功生成网页代码")});
        QVERIFY(page->codeBox()->toPlainText().contains(QStringLiteral("touid=") + Encoded));
        QVERIFY(
            page->text(QStringLiteral("Text10")).startsWith(QStringLiteral("https://www.taobao.com/webww/ww.php?")));
        // Generating uncovers the browser and enables all three copy buttons.
        QVERIFY(cover->isHidden());
        for (const QString &name : copies)
            QVERIFY(page->findChild<QPushButton *>(name)->isEnabled());
        // The preview file goes once the message is closed and the page is in.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(sandbox->workFile(QStringLiteral("yl.htm"))), 30000);
        // The code declares no character set; the browser reads it as it was written.
        auto *browser = page->findChild<QWebEngineView *>(QStringLiteral("WebBrowser1"));
        // The alt is read back from the page to confirm the Chinese tip survived loading without a
        // declared character set.
        QCOMPARE(test::evaluate(browser, QStringLiteral("document.querySelector('img').alt")).toString(),
                 QStringLiteral("店主"));

        // Each copy button is paired with its success message, in the same order as sources.
        const QList<std::pair<QString, QString>> copied
            = {{QStringLiteral("Command5"), QStringLiteral("成功复制旺旺连接")},
               {QStringLiteral("Command6"), QStringLiteral("成功复制图片连接")},
               {QStringLiteral("Command3"), QStringLiteral("成功复制网页代码")}};
        // Taken before any click, so each copy is compared against what the boxes held after
        // generation.
        const QStringList sources = {page->text(QStringLiteral("Text10")), page->text(QStringLiteral("Text11")),
                                     page->codeBox()->toPlainText()};
        for (int i = 0; i < copied.size(); ++i) {
            page->findChild<QPushButton *>(copied.at(i).first)->click();
            QCOMPARE(QApplication::clipboard()->text(), sources.at(i));
            QCOMPARE(dialogs->shown.last().text, copied.at(i).second);
            QCOMPARE(dialogs->shown.last().title, QStringLiteral("恭喜"));
        }

        // The options choose style and template; an emptied account is refused.
        page->findChild<QRadioButton *>(QStringLiteral("Option4"))->click();
        page->findChild<QRadioButton *>(QStringLiteral("Option2"))->click();
        generate->click();
        QVERIFY(page->text(QStringLiteral("Text10")).endsWith(QStringLiteral("&s=2&groupid=0&charset=utf-8")));
        const QString code = page->codeBox()->toPlainText();
        // With the account emptied, generation is refused with a reminder and the previous code
        // stays in the box.
        page->setText(QStringLiteral("Text2"), QString());
        generate->click();
        QCOMPARE(dialogs->shown.last().text, QStringLiteral("阿里旺旺号名还未添写哦！"));
        QCOMPARE(dialogs->shown.last().title, QStringLiteral("温馨提醒！"));
        QCOMPARE(page->codeBox()->toPlainText(), code);
    }

private:
    // Selects outer tab 4 and inner tab 1 so the panel page is the one on screen.
    ModulePage *showPanel()
    {
        window->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(4);
        window->findChild<QTabWidget *>(QStringLiteral("SSTab14"))->setCurrentIndex(1);
        ModulePage *page = window->modulePage(QStringLiteral("service"));
        // Clears dialogs after switching, so messages from start-up or earlier steps do not count
        // toward shown.size() or messages().
        dialogs->clear();
        return page;
    }

    // Set in init for every test; both are checked non-null there before any test uses them.
    const Module *panel = nullptr;
    const Module *wangwang = nullptr;
};

LANQI_WIDGET_TEST_MAIN(ServiceTest)

#include "service_test.moc"
