// What a descriptor can ask of the page builder beyond boxes and steps:
// choices mirrored into hidden boxes, derived boxes, clean-up and link checks,
// rules that show and enable controls, requirements, cut-out boxes, colour
// declarations and a preview on the page's own tab. One small module made
// here exercises them through the real page and through the engine alike.
#include "core/colour.h"
#include "core/datafile.h"
#include "core/workfolder.h"
#include "engine/engine.h"
#include "framework/colourpair.h"
#include "framework/modulepage.h"
#include "support/forms.h"
#include "support/testmain.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWebEngineView>

using namespace lanqi;

namespace {

// Builds a labelled text field that starts with value. It leaves kind at Field's default and puts
// the field in the frame whose position in the module's group list is group, so 0 means the first
// frame.
Field line(const QString &name, const QString &label, const QString &value, int group = 0)
{
    Field f;
    f.name = name;
    f.label = label;
    f.defaultText = value;
    f.group = group;
    return f;
}

// Builds a field of kind Hidden with no label. It is used here both for template text and for
// boxes that steps and extracts fill in.
Field hidden(const QString &name, const QString &value = {})
{
    Field f;
    f.name = name;
    f.defaultText = value;
    f.kind = FieldKind::Hidden;
    return f;
}

// Builds a choice field. captions are what the user sees and values are what the field's box
// holds. start is the value first selected, and an empty start, as Dir has below, leaves nothing
// selected. Every choice lands in group 0.
Field choice(const QString &name, ChoiceStyle style, const QStringList &captions, const QStringList &values,
             const QString &start)
{
    Field f;
    f.name = name;
    f.kind = FieldKind::Choice;
    f.choiceStyle = style;
    f.items = captions;
    f.choiceValues = values;
    f.defaultText = start;
    f.group = 0;
    return f;
}

// Keeps only the digits of text, clamped to the range 1..most. An empty result or exactly "0"
// becomes "1". For example, "12a00" keeps "1200", which exceeds 950 and so returns "950", while
// "x7y" returns "7".
QString digitsAtMost(const QString &text, int most)
{
    QString digits;
    for (QChar c : text)
        if (c.isDigit())
            digits += c;
    if (digits.isEmpty() || digits == QLatin1String("0"))
        return QStringLiteral("1");
    return digits.toLongLong() > most ? QString::number(most) : digits;
}

// A module with one of everything.
Module sampleModule()
{
    // The action list gives each button its index for button(n): Export is 0, Generate 1, Preview
    // 2 and Copy 3. Object names follow the Cmd array, such as Cmd(0). The on-screen order is set
    // by the page and not by this list.
    Module m = openModule({.id = QStringLiteral("sample"),
                           .caption = QStringLiteral("样例"),
                           .templateBox = QStringLiteral("Tpl"),
                           .codeBox = QStringLiteral("Code"),
                           .codeBoxInitial = QStringLiteral("代码生成区"),
                           .buttonArray = QStringLiteral("Cmd")},
                          {{QStringLiteral("导出"), Action::Export},
                           {QStringLiteral("生成代码"), Action::Generate},
                           {QStringLiteral("预览效果"), Action::Preview},
                           {QStringLiteral("复制代码"), Action::Copy}});
    // A fifth button at index 4 that copies the hidden Link box and reports its own message. It
    // stays disabled until a code has been generated.
    Button copyLink;
    copyLink.index = 4;
    copyLink.caption = QStringLiteral("复制连接");
    copyLink.action = Action::Copy;
    copyLink.enabledAtStart = false;
    copyLink.copyBox = QStringLiteral("Link");
    copyLink.message = QStringLiteral("成功复制连接");
    m.buttons << copyLink;
    // The template comes from a box, here the hidden Tpl field named by templateBox. The generated
    // text therefore follows whatever that box holds.
    m.templateInBox = true;
    // A field's group number indexes this list, so group 0 is FrameA and group 1 is FrameB. FrameB
    // starts hidden and is shown only through the state rule on Count.
    m.groups = {Group{QStringLiteral("设置"), QStringLiteral("FrameA"), {}, 2},
                Group{QStringLiteral("商品"), QStringLiteral("FrameB"), {}, 1, false, QStringLiteral("未加载")}};
    // Field order fixes the indices used just below: 0 Tpl, 1 Account, 2 Encoded, 3 Style, 4 Dir,
    // 5 Repeat, 6 Width, 7 Avatar, 8 Count, 9 Title and 10 Link. Each bracketed marker in Tpl is
    // replaced by one step. A Check choice has one caption and two values, the first held when
    // unchecked and the second when checked.
    m.fields << hidden(
        QStringLiteral("Tpl"),
        QStringLiteral("<a href=\"http://x/?u=[U]&s=[S]\"><img alt=\"[A]\"></a>|[P]|[R]|[W]|[N]|[BG]|[EDGE]"))
             << line(QStringLiteral("Account"), QStringLiteral("帐号:"), QStringLiteral("岫云斋"))
             << hidden(QStringLiteral("Encoded"))
             << choice(QStringLiteral("Style"), ChoiceStyle::List, {QStringLiteral("实线"), QStringLiteral("虚线")},
                       {QStringLiteral("solid"), QStringLiteral("dashed")}, QStringLiteral("solid"))
             << choice(QStringLiteral("Dir"), ChoiceStyle::Options, {QStringLiteral("左"), QStringLiteral("右")},
                       {QStringLiteral("left"), QStringLiteral("right")}, QString())
             << choice(QStringLiteral("Repeat"), ChoiceStyle::Check, {QStringLiteral("平铺")},
                       {QStringLiteral("no-repeat"), QStringLiteral("repeat")}, QStringLiteral("no-repeat"))
             << line(QStringLiteral("Width"), QStringLiteral("宽:"), QStringLiteral("200"))
             << line(QStringLiteral("Avatar"), QStringLiteral("头像:"), QStringLiteral("http://x/a.jpg"))
             << line(QStringLiteral("Count"), QStringLiteral("数量:"), QString())
             << line(QStringLiteral("Title"), QStringLiteral("标题:"), QStringLiteral("宝贝"), 1)
             << hidden(QStringLiteral("Link"));
    // These tweaks address fields by position in the list above. Inserting or reordering fields
    // there would silently attach names and checks to the wrong field.
    m.fields[3].widgetName = QStringLiteral("ComboStyle");
    m.fields[4].optionNames = {QStringLiteral("Opt(0)"), QStringLiteral("Opt(1)")};
    m.fields[5].widgetName = QStringLiteral("Check1");
    // Width is clamped to 1..950 both while typing in the page and when a value is typed in
    // through test::typeIn without a page.
    m.fields[6].normalise = [](const QString &t) { return digitsAtMost(t, 950); };
    // Avatar gets the link check. In the test, a text of eight or more characters without a proper
    // link is replaced by a hint and raises a message, while seven characters pass.
    m.fields[7].linkCheck = true;
    // Gives the caption label of Account (field 1) an object name so that it can be found by name.
    m.fields[1].labelName = QStringLiteral("Label9(1)");
    // BgDec holds the colour as a decimal number, starting at 16777215, which is white. Picking or
    // importing a colour writes the BgDecl box through colourFormat. The number is read with red
    // in its lowest byte, so 255 gives background:#FF0000; and 65280 gives background:#00FF00;.
    Field bg;
    bg.name = QStringLiteral("BgDec");
    bg.label = QStringLiteral("背景颜色:");
    bg.defaultText = QStringLiteral("16777215");
    bg.kind = FieldKind::Colour;
    bg.hexName = QStringLiteral("BgDecl");
    bg.swatchName = QStringLiteral("BgSwatch");
    bg.hexDefault = QString(); // no background rule until one is picked
    bg.colourFormat = QStringLiteral("background:%1;");
    bg.noneColour = QStringLiteral("#FFFFFF"); // white: no background rule
    // Used to validate the BgDec line of an imported file. A line such as "red" that
    // colourNumberFromText cannot read makes the whole file refused.
    bg.accepts = [](const QString &line) { return colourNumberFromText(line).has_value(); };
    bg.group = 0;
    m.fields << bg;
    // Encoded is recomputed from Account through toUtf8Link, with no page needed. For example, 岫云斋
    // becomes %E5%B2%AB%E4%BA%91%E6%96%8B, while the ASCII text "shop 1", space included, passes
    // unchanged.
    m.derived << Derived{QStringLiteral("Encoded"), QStringLiteral("Account"), toUtf8Link};
    // The requirement checks Encoded, not Account. Because Encoded is derived, an empty Account
    // still blocks Generate with this text and title and leaves the code box at its initial text.
    m.requirements << Requirement{QStringLiteral("Encoded"), Check::NonEmpty, QStringLiteral("帐号还未添写哦！"),
                                  QStringLiteral("温馨提醒！")};
    // The rule watches the text of Count. With "[AB]" alone, FrameB shows and Title is disabled.
    // With "[AB][BT]", FrameB stays hidden because the false flag demands an exact match for
    // "[AB]", and Title is enabled because "[BT]" only needs to be contained. An empty text hides
    // FrameB again.
    m.rules << StateRule{QStringLiteral("Count"),
                         {{}, {QStringLiteral("FrameB")}, {}, {QStringLiteral("Title")}},
                         {{QStringLiteral("[AB]"), false, {{QStringLiteral("FrameB")}, {}, {}, {}}},
                          {QStringLiteral("[BT]"), true, {{}, {}, {QStringLiteral("Title")}, {}}}}};
    m.extracts << Extract{QStringLiteral("Link"), QStringLiteral("href=\""), QStringLiteral("\"><img")};
    // Each step replaces its marker with the named box. [P] names no box for the code and gives
    // Dir only in its last slot, so the preview fills it with Dir while the code leaves it empty.
    // [BG] reads BgDecl, which is empty until a colour other than white is picked.
    m.steps << Step{QStringLiteral("[U]"), QStringLiteral("Encoded"), {}}
            << Step{QStringLiteral("[S]"), QStringLiteral("Style"), {}}
            << Step{QStringLiteral("[A]"), QStringLiteral("Title"), {}}
            << Step{QStringLiteral("[P]"), {}, {}, QStringLiteral("Dir")}
            << Step{QStringLiteral("[R]"), QStringLiteral("Repeat"), {}}
            << Step{QStringLiteral("[W]"), QStringLiteral("Width"), {}}
            << Step{QStringLiteral("[N]"), QStringLiteral("Count"), {}}
            << Step{QStringLiteral("[BG]"), QStringLiteral("BgDecl"), {}}
            << Step{QStringLiteral("[EDGE]"), QStringLiteral("Avatar"), {}};
    // These are the data file's lines in order. An import expects exactly these four values in
    // this sequence.
    m.lines = {QStringLiteral("Account"), QStringLiteral("Style"), QStringLiteral("Width"), QStringLiteral("BgDec")};
    // Shown when any imported line is refused. In that case no box changes, even if the earlier
    // lines were valid.
    m.refusal = QStringLiteral("你导入的数据非样例数据或数据已损坏！");
    // Preview writes own.htm into the work folder, shows FrameView and hides FrameCode. Generate
    // swaps the two frames back.
    m.tabPreview.browser = QStringLiteral("Browser");
    m.tabPreview.frame = QStringLiteral("FrameView");
    m.tabPreview.codeFrame = QStringLiteral("FrameCode");
    m.tabPreview.file = QStringLiteral("own.htm");
    m.tabPreview.cover = QStringLiteral("预览");
    m.wholePage = true;
    return m;
}

} // namespace

// Each test starts from a fresh sandbox, scripted dialogs, module and shown page built in init.
// cleanup drops them in the reverse order of creation.
class DescriptorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // Recreated per test so that files and queued dialog answers never leak between tests.
        sandbox = std::make_unique<test::Sandbox>();
        dialogs = std::make_unique<test::ScriptedDialogs>();
        module = sampleModule();
        page = std::make_unique<ModulePage>(module);
        page->show();
    }
    void cleanup()
    {
        page.reset();
        dialogs.reset();
        sandbox.reset();
    }

    // Collects only the direct button children of the command row and sorts them by x so the
    // captions read left to right. The expected order differs from the declaration order Export,
    // Generate, Preview, Copy.
    void commonActions_standInOneOrder()
    {
        auto *row = page->button(0)->parentWidget();
        QList<QPushButton *> buttons = row->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly);
        std::sort(buttons.begin(), buttons.end(), [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
        QStringList captions;
        for (auto *b : buttons)
            captions << b->text();
        QCOMPARE(captions,
                 (QStringList{QStringLiteral("预览效果"), QStringLiteral("生成代码"), QStringLiteral("复制代码"),
                              QStringLiteral("复制连接"), QStringLiteral("导出")}));
        QCOMPARE(page->button(0)->objectName(), QStringLiteral("Cmd(0)"));
    }

    // Emitting activated imitates a user pick. Writing the box updates the control only when the
    // value is one of its choices, so "groove" leaves the list on 实线.
    void choices_mirrorTheirHiddenBoxBothWays()
    {
        auto *list = page->findChild<QComboBox *>(QStringLiteral("ComboStyle"));
        QCOMPARE(list->currentText(), QStringLiteral("实线"));
        list->activated(1);
        QCOMPARE(page->text(QStringLiteral("Style")), QStringLiteral("dashed"));
        page->setText(QStringLiteral("Style"), QStringLiteral("solid"));
        QCOMPARE(list->currentText(), QStringLiteral("实线"));
        page->setText(QStringLiteral("Style"), QStringLiteral("groove")); // offered by none: the list stays
        QCOMPARE(list->currentText(), QStringLiteral("实线"));

        auto *left = page->findChild<QRadioButton *>(QStringLiteral("Opt(0)"));
        auto *right = page->findChild<QRadioButton *>(QStringLiteral("Opt(1)"));
        QVERIFY(!left->isChecked() && !right->isChecked()); // none selected at start
        right->click();
        QCOMPARE(page->text(QStringLiteral("Dir")), QStringLiteral("right"));
        page->setText(QStringLiteral("Dir"), QString());
        QVERIFY(!left->isChecked() && !right->isChecked());

        auto *check = page->findChild<QCheckBox *>(QStringLiteral("Check1"));
        check->click();
        QCOMPARE(page->text(QStringLiteral("Repeat")), QStringLiteral("repeat"));
        page->setText(QStringLiteral("Repeat"), QStringLiteral("no-repeat"));
        QVERIFY(!check->isChecked());
    }

    // Account starts as 岫云斋, so Encoded already holds its percent-encoding on the page and in
    // defaultValues, which confirms that both paths derive alike.
    void derivedBoxes_followFromTheStartText()
    {
        QCOMPARE(page->text(QStringLiteral("Encoded")), QStringLiteral("%E5%B2%AB%E4%BA%91%E6%96%8B"));
        QCOMPARE(defaultValues(module).value(QStringLiteral("Encoded")), page->text(QStringLiteral("Encoded")));
        page->setText(QStringLiteral("Account"), QStringLiteral("shop 1"));
        QCOMPARE(page->text(QStringLiteral("Encoded")), QStringLiteral("shop 1"));
    }

    // Clearing leaves an empty text, which digitsAtMost turns into "1". After selectAll, typing
    // "12a00" ends as 950, with the cursor kept at the end (position 3).
    void normalise_cleansTypingAndValuesFromFiles()
    {
        auto *width = page->findChild<QLineEdit *>(QStringLiteral("Width"));
        width->clear();
        QCOMPARE(width->text(), QStringLiteral("1"));
        width->selectAll();
        QTest::keyClicks(width, QStringLiteral("12a00"));
        QCOMPARE(width->text(), QStringLiteral("950"));
        QCOMPARE(width->cursorPosition(), 3);
        Values values = defaultValues(module);
        test::typeIn(module, values, QStringLiteral("Width"), QStringLiteral("x7y"));
        QCOMPARE(values.value(QStringLiteral("Width")), QStringLiteral("7"));
    }

    // Seven characters pass silently, and eight trigger the message and the replacement hint. The
    // box then refuses typing until a deletion lifts the limit.
    void linkCheck_replacesALongTextWithoutLinkAndLimitsTyping()
    {
        auto *avatar = page->findChild<QLineEdit *>(QStringLiteral("Avatar"));
        avatar->setText(QStringLiteral("abcdefg")); // shorter than 8: accepted
        QVERIFY(dialogs->messages().isEmpty());
        avatar->setText(QStringLiteral("abcdefgh"));
        QCOMPARE(dialogs->messages(), QStringList{QStringLiteral("请检查你输入的链接格式是否正确！")});
        QCOMPARE(avatar->text(), QStringLiteral("正确的链接格式是http://开头的哦！"));
        avatar->end(false);
        QTest::keyClicks(avatar, QStringLiteral("z")); // refused while limited
        QCOMPARE(avatar->text(), QStringLiteral("正确的链接格式是http://开头的哦！"));
        QTest::keyClick(avatar, Qt::Key_Backspace); // deleting works and lifts the limit
        QTest::keyClicks(avatar, QStringLiteral("zz"));
        QVERIFY(avatar->text().endsWith(QStringLiteral("zz")));
    }

    // The test traces the Count rule through three texts: both codes, the exact code alone and
    // empty.
    void rules_showAndEnableByExactOrContainedCodes()
    {
        auto *frame = page->findChild<QGroupBox *>(QStringLiteral("FrameB"));
        auto *title = page->findChild<QLineEdit *>(QStringLiteral("Title"));
        QVERIFY(frame->isHidden());
        page->setText(QStringLiteral("Count"), QStringLiteral("[AB][BT]"));
        QVERIFY(frame->isHidden()); // "[AB]" is matched exactly only
        QVERIFY(title->isEnabled());
        page->setText(QStringLiteral("Count"), QStringLiteral("[AB]"));
        QVERIFY(!frame->isHidden());
        QVERIFY(!title->isEnabled());
        page->setText(QStringLiteral("Count"), QString());
        QVERIFY(frame->isHidden());
    }

    void generate_checksRequirementsCutsOutAndCopies()
    {
        // An empty Account empties Encoded, which fails the NonEmpty requirement before any code
        // is written.
        page->setText(QStringLiteral("Account"), QString());
        page->button(1)->click();
        QCOMPARE(dialogs->shown.last().text, QStringLiteral("帐号还未添写哦！"));
        QCOMPARE(dialogs->shown.last().title, QStringLiteral("温馨提醒！"));
        QCOMPARE(page->codeBox()->toPlainText(), QStringLiteral("代码生成区"));
        QVERIFY(!page->button(4)->isEnabled());

        page->setText(QStringLiteral("Account"), QStringLiteral("ab"));
        page->button(1)->click();
        const QString code = page->codeBox()->toPlainText();
        // Split by '|', the pieces are the link, [P] (empty in code), [R] no-repeat, [W] 200, [N]
        // empty, then [BG] and [EDGE].
        QVERIFY2(code.startsWith(
                     QStringLiteral("<a href=\"http://x/?u=ab&s=solid\"><img alt=\"宝贝\"></a>||no-repeat|200|")),
                 qPrintable(code));
        QCOMPARE(page->text(QStringLiteral("Link")), QStringLiteral("http://x/?u=ab&s=solid"));
        QVERIFY(page->button(4)->isEnabled());
        page->button(4)->click();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("http://x/?u=ab&s=solid"));
        QCOMPARE(dialogs->shown.last().text, QStringLiteral("成功复制连接"));
    }

    // Section 5 of the code is the [BG] piece, which is empty while BgDec still holds its white
    // default.
    void colourDeclaration_onlyOncePicked()
    {
        QCOMPARE(generateCode(module, page->values()).text.section(u'|', 5, 5), QString());
        // Queues the answer the scripted colour dialog will return when the swatch is clicked.
        dialogs->colours.push_back(255);
        Q_EMIT page->findChild<Swatch *>(QStringLiteral("BgSwatch"))->clicked();
        QCOMPARE(page->text(QStringLiteral("BgDec")), QStringLiteral("255"));
        QCOMPARE(page->text(QStringLiteral("BgDecl")), QStringLiteral("background:#FF0000;"));
    }

    // Picking white empties BgDecl rather than writing #FFFFFF. typeIn shows that the declaration
    // is also recomputed without a page.
    void colourDeclaration_whiteMeansNone()
    {
        dialogs->colours.push_back(16777215);
        Q_EMIT page->findChild<Swatch *>(QStringLiteral("BgSwatch"))->clicked();
        QCOMPARE(page->text(QStringLiteral("BgDecl")), QString());
        Values values = defaultValues(module);
        test::typeIn(module, values, QStringLiteral("BgDec"), QStringLiteral("65280"));
        QCOMPARE(values.value(QStringLiteral("BgDecl")), QStringLiteral("background:#00FF00;"));
    }

    // The fourth line "red" fails accepts, so the valid first three lines are not applied either.
    // With 255 instead, all four apply, and BgDecl follows from BgDec.
    void importCheck_refusesTheWholeFileForOneBadLine()
    {
        const Values before = page->values();
        const QString path = sandbox->path(QStringLiteral("bad.clc"));
        QVERIFY(writeDataFile(
            path, {QStringLiteral("ab"), QStringLiteral("dashed"), QStringLiteral("300"), QStringLiteral("red")}));
        dialogs->files.push_back(path);
        page->importData();
        QCOMPARE(dialogs->messages(), QStringList{QStringLiteral("你导入的数据非样例数据或数据已损坏！")});
        QCOMPARE(page->values(), before);

        QVERIFY(writeDataFile(
            path, {QStringLiteral("ab"), QStringLiteral("dashed"), QStringLiteral("300"), QStringLiteral("255")}));
        dialogs->files.push_back(path);
        page->importData();
        QCOMPARE(page->text(QStringLiteral("Account")), QStringLiteral("ab"));
        QCOMPARE(page->text(QStringLiteral("BgDecl")), QStringLiteral("background:#FF0000;"));
    }

    void namedCaption()
    {
        auto *caption = page->findChild<QLabel *>(QStringLiteral("Label9(1)"));
        QVERIFY(caption);
        QCOMPARE(caption->text(), QStringLiteral("帐号:"));
    }

    // Preview must create own.htm and swap the frames. The test then compares previewPage and
    // generateCode on the preview-only [P] marker.
    void previewOnTab_usesItsOwnFileAndSwitchesWithTheCode()
    {
        auto *codeFrame = page->findChild<QGroupBox *>(QStringLiteral("FrameCode"));
        auto *viewFrame = page->findChild<QGroupBox *>(QStringLiteral("FrameView"));
        page->button(2)->click();
        const QString own = WorkFolder::file(QStringLiteral("own.htm"));
        QVERIFY(QFile::exists(own));
        QVERIFY(codeFrame->isHidden() && !viewFrame->isHidden());
        QVERIFY(test::waitForLoad(page->browser()));
        // The preview inserts the preview-only box where the code has nothing.
        page->setText(QStringLiteral("Dir"), QStringLiteral("left"));
        QVERIFY(previewPage(module, page->values()).text.contains(QStringLiteral("|left|")));
        QVERIFY(generateCode(module, page->values()).text.contains(QStringLiteral("||")));
        page->button(1)->click();
        QVERIFY(!codeFrame->isHidden() && viewFrame->isHidden());
    }

    // follow is called with the name of the changed box, and only on a real change, so B gains one
    // '+' per change of A.
    void follow_runsOnRealChangesAndOnEachImportedLine()
    {
        // B gains a mark on every change of A, so the order of changes shows.
        Module m = openModule({.id = QStringLiteral("follow"),
                               .caption = QStringLiteral("跟随"),
                               .codeBox = QStringLiteral("Code"),
                               .buttonArray = QStringLiteral("F")},
                              {{QStringLiteral("导入"), Action::Import}});
        m.fields << line(QStringLiteral("A"), QStringLiteral("甲:"), QStringLiteral("1"))
                 << line(QStringLiteral("B"), QStringLiteral("乙:"), QStringLiteral("b"));
        // The file holds B first and then A, so B is set to "d" before A's change to "3" appends
        // the mark, which gives "d+".
        m.lines = {QStringLiteral("B"), QStringLiteral("A")};
        m.follow = [](Values &v, const QString &changed) {
            if (changed == QLatin1String("A"))
                v.insert(QStringLiteral("B"), v.value(QStringLiteral("B")) + u'+');
        };
        ModulePage p(m);
        p.setText(QStringLiteral("A"), QStringLiteral("2"));
        QCOMPARE(p.text(QStringLiteral("B")), QStringLiteral("b+"));
        p.setText(QStringLiteral("A"), QStringLiteral("2")); // the text it holds: no change
        QCOMPARE(p.text(QStringLiteral("B")), QStringLiteral("b+"));

        // An import sets the file's own lines in order, each a change as typed.
        const QString path = sandbox->path(QStringLiteral("follow.clc"));
        QVERIFY(writeDataFile(path, {QStringLiteral("d"), QStringLiteral("3")}));
        dialogs->files.push_back(path);
        p.importData();
        QCOMPARE(p.text(QStringLiteral("B")), QStringLiteral("d+"));
        // test::importInto applies the same line-by-line changes without a page. Typing "3" into A
        // while it already holds 3 therefore adds no mark.
        Values v = defaultValues(m);
        QCOMPARE(test::importInto(m, v, path), ImportStatus::Ok);
        QCOMPARE(v.value(QStringLiteral("B")), QStringLiteral("d+"));
        test::typeIn(m, v, QStringLiteral("A"), QStringLiteral("3"));
        QCOMPARE(v.value(QStringLiteral("B")), QStringLiteral("d+"));
    }

    // A template set at run time reaches the code as set, line ends and all;
    // the module's own finish applies to the code and not to the preview.
    void hiddenTextBoxes_keepTheirTextAndCodeGetsItsFinish()
    {
        // workBox keeps CR LF and no-break spaces exactly when written through the page. It is not
        // part of values(), and a direct setPlainText is read back with plain line feeds.
        Module m = sampleModule();
        m.workBox = QStringLiteral("Work");
        // Keeps the text before the first '|', so the code reduces to the link alone while the
        // preview still holds "|200|".
        m.finishCode = [](const QString &code) { return code.section(u'|', 0, 0); };
        ModulePage own(m);
        const QString text = QStringLiteral("a\r\nb\u00a0c\r\n\r\n");
        own.setText(QStringLiteral("Work"), text);
        QCOMPARE(own.text(QStringLiteral("Work")), text);
        QVERIFY(!own.values().contains(QStringLiteral("Work"))); // scratch of the page, not of the form
        // Written past the page, the box is read as it shows.
        own.findChild<QPlainTextEdit *>(QStringLiteral("Work"))->setPlainText(QStringLiteral("x\r\ny"));
        QCOMPARE(own.text(QStringLiteral("Work")), QStringLiteral("x\ny"));

        own.setText(QStringLiteral("Account"), QStringLiteral("ab"));
        QCOMPARE(generateCode(m, own.values()).text,
                 QStringLiteral("<a href=\"http://x/?u=ab&s=solid\"><img alt=\"宝贝\"></a>"));
        QVERIFY(previewPage(m, own.values()).text.contains(QStringLiteral("|200|")));
    }

    // Only F2 is marked beside, so it shares F1's top and sits to its right, while F3 wraps below
    // F1.
    void frames_mayStandBesideTheOneBefore()
    {
        Module m = openModule({.id = QStringLiteral("row"), .codeBox = QStringLiteral("Code")}, {});
        m.groups
            = {Group{QStringLiteral("一"), QStringLiteral("F1")}, Group{QStringLiteral("二"), QStringLiteral("F2")},
               Group{QStringLiteral("三"), QStringLiteral("F3")}};
        m.groups[1].beside = true;
        for (int g = 0; g < 3; ++g)
            m.fields << line(QStringLiteral("B%1").arg(g), QStringLiteral("框:"), {}, g);
        ModulePage row(m);
        row.resize(800, 600);
        row.show();
        // Geometry is compared only after the window is exposed, when layouts have positioned the
        // frames.
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        auto frame = [&](const char *name) {
            QWidget *w = row.findChild<QGroupBox *>(QLatin1String(name));
            return QRect(w->mapTo(&row, QPoint(0, 0)), w->size());
        };
        QCOMPARE(frame("F2").top(), frame("F1").top());
        QVERIFY(frame("F2").left() > frame("F1").right());
        QVERIFY(frame("F3").top() > frame("F1").bottom());
    }

    // The search marker is "M" followed by Place's value, so Place 2 replaces M2 with <i>, and the
    // M1 and M3 steps replace theirs with nothing. For example, "M1a M2b M3c" becomes "a <i>b c",
    // and Place 7 matches no marker.
    void stepSearch_mayEndWithABoxText()
    {
        // A strip goes to the marker its place box names; the other markers go.
        Module m;
        m.fields << hidden(QStringLiteral("Place"), QStringLiteral("2"))
                 << hidden(QStringLiteral("Strip"), QStringLiteral("<i>"));
        m.steps << Step{QStringLiteral("M"), QStringLiteral("Strip"), {}, {}, QStringLiteral("Place")};
        for (int k = 1; k <= 3; ++k)
            m.steps << Step{QStringLiteral("M%1").arg(k), {}, {}};
        const QString text = QStringLiteral("M1a M2b M3c");
        Values values = defaultValues(m);
        QCOMPARE(substituteText(m, values, text).text, QStringLiteral("a <i>b c"));
        test::typeIn(m, values, QStringLiteral("Place"), QStringLiteral("7")); // no such marker: no strip
        QCOMPARE(substituteText(m, values, text).text, QStringLiteral("a b c"));
    }

private:
    // Owned per test and reset in cleanup. module stays a plain value so that engine calls can use
    // it without the page.
    std::unique_ptr<test::Sandbox> sandbox;
    std::unique_ptr<test::ScriptedDialogs> dialogs;
    Module module;
    std::unique_ptr<ModulePage> page;
};

LANQI_WIDGET_TEST_MAIN(DescriptorTest)

#include "descriptor_test.moc"
