// One contract over every registered module: the window, the form model and
// lanqi-cli give the same code, the same messages and the same data files for
// the same input. Each module's page is filled through its widgets (a box's
// text replaced as a paste would, an option clicked, a list entry picked, a
// colour chosen) while a bare form model takes the same texts, and lanqi-cli
// takes them as --set assignments; then generate, copy, export, import and
// 从代码恢复 are compared. The values are drawn at random from a fixed seed per
// row, so a failure can be run again.
#include "core/datafile.h"
#include "crypto/package.h"
#include "engine/engine.h"
#include "engine/recover.h"
#include "engine/registry.h"
#include "framework/colourpair.h"
#include "framework/modulepage.h"
#include "framework/previewwindow.h"
#include "framework/renderservice.h"
#include "support/clirun.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace lanqi;

namespace {

// What a box is set to, in the order the page and the model receive it.
struct Assignment {
    QString box;
    QString text;
};

// Texts that exercise the reactions: addresses, texts that are no address
// (eight characters or more trip the link check), digits, another step's
// placeholder, Chinese, nothing.
QString drawText(QRandomGenerator &random, const Field &f)
{
    static const QStringList pool = {
        QStringLiteral("http://img.example.com/p/%1.jpg"),
        QStringLiteral("https://item.example.com/item.htm?id=%1"),
        QStringLiteral("abcdefgh%1"),
        QStringLiteral("夏季新品%1"),
        QStringLiteral("%1"),
        QStringLiteral("[图片二]%1"),
        QStringLiteral("0%1"),
        QString(),
    };
    const QString n = QString::number(random.bounded(1, 1000));
    if (f.digitsOnly)
        return n.left(f.maxLength > 0 ? f.maxLength : 4);
    return pool.at(random.bounded(qsizetype(pool.size()))).arg(n);
}

QList<Assignment> drawAssignments(const Module &m, quint32 seed)
{
    QRandomGenerator random(seed);
    QList<Assignment> list;
    for (const Field &f : m.fields) {
        if (f.kind == FieldKind::Hidden || random.bounded(3) == 0)
            continue;
        switch (f.kind) {
        case FieldKind::Colour: {
            const qint32 n = random.bounded(4) == 0 ? 16777215 : qint32(random.bounded(16777216));
            list.append({f.name, QString::number(n)});
            break;
        }
        case FieldKind::Combo:
            if (!f.items.isEmpty())
                list.append({f.name, f.items.at(random.bounded(qsizetype(f.items.size())))});
            break;
        case FieldKind::Choice: {
            const QStringList &values = f.choiceValues.isEmpty() ? f.items : f.choiceValues;
            if (!values.isEmpty())
                list.append({f.name, values.at(random.bounded(qsizetype(values.size())))});
            break;
        }
        default: list.append({f.name, drawText(random, f)}); break;
        }
    }
    return list;
}

// Whether the code, the data file or the rules of the module read the box: a
// hidden box nothing reads is the page's own bookkeeping (the package path
// the DIY page chose last).
bool readByTheForm(const Module &m, const QString &box)
{
    const Field *f = m.field(box);
    if (!f || f->kind != FieldKind::Hidden || box == m.templateBox || m.lines.contains(box)
        || m.packageHeader.contains(box))
        return true;
    for (const Step &s : m.steps)
        if (s.field == box || s.previewField == box || s.searchBox == box)
            return true;
    for (const Derived &d : m.derived)
        if (d.source == box || d.target == box)
            return true;
    for (const StateRule &r : m.rules)
        if (r.source == box)
            return true;
    for (const Requirement &r : m.requirements)
        if (r.field == box)
            return true;
    for (const Extract &e : m.extracts)
        if (e.box == box)
            return true;
    return false;
}

// The first box two forms disagree on, or nothing.
QString firstDifference(const Module &m, const Values &a, const Values &b)
{
    QStringList keys = a.keys() + b.keys();
    keys.sort();
    for (const QString &k : keys)
        if (readByTheForm(m, k) && (a.value(k) != b.value(k) || a.contains(k) != b.contains(k)))
            return QStringLiteral("%1: “%2” / “%3”").arg(k, a.value(k).left(200), b.value(k).left(200));
    return {};
}

// The code box shows line breaks as LF, whatever the code holds.
QString shown(QString code) { return code.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

} // namespace

class CliContractTest : public QObject, public test::MainWindowFixture<> {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The picture quality is the program's, shared by the description
        // pages for the whole run: each row starts from the program's start.
        renderService().setQuality(RenderService::DefaultQuality);
        openWindow();
    }
    void cleanup() { closeWindow(); }

    void windowModelAndCommandLineAgree_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<quint32>("seed");
        for (const Module *m : allModules())
            for (quint32 seed : {1u, 2u})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(m->id).arg(seed))) << m->id << seed;
    }

    void windowModelAndCommandLineAgree()
    {
        QFETCH(QString, id);
        QFETCH(quint32, seed);
        const Module &m = *findModule(id);
        const QList<Assignment> assignments = drawAssignments(m, seed);

        // The window, filled through its widgets.
        ModulePage *page = window->modulePage(id);
        QVERIFY(page);
        loadPackage(*page);
        dialogs->clear();
        for (const Assignment &a : assignments)
            QVERIFY2(enter(*page, a), qPrintable(a.box));

        // The bare model, filled with the same texts.
        FormModel form(m);
        loadPackage(form);
        QStringList told;
        for (const Assignment &a : assignments) {
            form.setText(a.box, a.text);
            for (const Notice &n : form.takeNotices())
                told << n.text;
        }
        QCOMPARE(firstDifference(m, page->values(), form.values()), QString());
        QCOMPARE(page->model().state().visible, form.state().visible);
        QCOMPARE(page->model().state().enabled, form.state().enabled);
        QCOMPARE(dialogs->messages(), told);
        checkWidgetsShowTheModel(*page);

        // Generate and copy.
        dialogs->clear();
        const Outcome code = generateCode(m, form.values());
        press(*page, Action::Generate);
        if (code.ok()) {
            QCOMPARE(page->codeBox()->toPlainText(), shown(code.text));
            QCOMPARE(dialogs->messages(), QStringList{m.generatedMessage});
            if (pressCopy(*page))
                QCOMPARE(QApplication::clipboard()->text(), shown(code.text));
        } else {
            QCOMPARE(dialogs->messages(), QStringList{code.error});
        }

        // The command line with the same texts as --set assignments.
        QStringList args{QStringLiteral("generate"), id};
        for (const Assignment &a : assignments)
            args << QStringLiteral("--set") << a.box + u'=' + a.text;
        if (m.fromPackage())
            args << QStringLiteral("--package") << packagePath();
        const test::CliRun run = test::cli(args);
        if (!told.isEmpty()) {
            QCOMPARE(run.code, 1); // a box refused a text: the command says so and stops
            for (const QString &t : told)
                QVERIFY2(run.err.contains(t), qPrintable(run.err));
        } else if (code.ok()) {
            QCOMPARE(run.code, 0);
            QCOMPARE(run.out, code.text);
        } else {
            QVERIFY2(run.err.contains(code.error), qPrintable(run.err));
        }

        if (!m.hasDataFile())
            return;
        // Export from the window; the file read back by a fresh page, a fresh
        // model and the command line.
        // Outside the sandbox, which goes with the window.
        const QString file = m_files.filePath(QStringLiteral("%1-%2.clc").arg(id).arg(seed));
        dialogs->files.push_back(file);
        dialogs->clear();
        press(*page, Action::Export);
        QVERIFY(QFile::exists(file));
        QVERIFY(dialogs->messages().isEmpty());

        FormModel read(m);
        loadPackage(read);
        QCOMPARE(importFile(read, file), ImportStatus::Ok);
        const Outcome readCode = generateCode(m, read.values());

        reopenWindow();
        page = window->modulePage(id);
        loadPackage(*page);
        dialogs->files.push_back(file);
        dialogs->clear();
        press(*page, Action::Import);
        QCOMPARE(dialogs->messages().join(u'|'), QString());
        QCOMPARE(firstDifference(m, page->values(), read.values()), QString());
        dialogs->clear();
        press(*page, Action::Generate);
        if (readCode.ok())
            QCOMPARE(page->codeBox()->toPlainText(), shown(readCode.text));

        QStringList fileArgs{QStringLiteral("generate"), id, file};
        if (m.fromPackage())
            fileArgs << QStringLiteral("--package") << packagePath();
        const test::CliRun fromFile = test::cli(fileArgs);
        if (readCode.ok()) {
            QCOMPARE(fromFile.code, 0);
            QCOMPARE(fromFile.out, readCode.text);
        }

        // 从代码恢复 of the window's code into a fresh form, against the model's.
        if (!readCode.ok())
            return;
        const Recovery r = recover(FormModel(m), readCode.text);
        reopenWindow();
        page = window->modulePage(id);
        loadPackage(*page);
        dialogs->longTexts.push_back(readCode.text);
        dialogs->clear();
        QPushButton *recoverButton = page->findChild<QPushButton *>(QString::fromUtf16(ModulePage::RecoverButton));
        recoverButton->click();
        // The reading runs off the window's thread; the button comes back when it is done
        // (seconds, under the sanitizers on a busy machine).
        QTRY_COMPARE_WITH_TIMEOUT(recoverButton->text(), QString::fromUtf16(ModulePage::RecoverButton), 30000);
        if (r.ok() && !m.fromPackage())
            QCOMPARE(firstDifference(m, page->values(), r.values), QString());
    }

    // A form saved untouched comes back as it was shown, for every module: its
    // data file read back gives the very same code. Files keep their meaning:
    // a colour number a file holds is the colour it brings.
    void untouchedFormComesBackAsItWasShown_data()
    {
        QTest::addColumn<QString>("id");
        for (const Module *m : allModules())
            if (m->hasDataFile())
                QTest::newRow(qPrintable(m->id)) << m->id;
    }
    void untouchedFormComesBackAsItWasShown()
    {
        QFETCH(QString, id);
        const Module &m = *findModule(id);
        FormModel shown(m);
        loadPackage(shown);
        const QString file = sandbox->path(id + QStringLiteral(".clc"));
        QVERIFY(writeDataFile(file, exportLines(m, shown.values())));
        FormModel read(m);
        loadPackage(read);
        QCOMPARE(importFile(read, file), ImportStatus::Ok);
        QCOMPARE(generateCode(m, read.values()).text, generateCode(m, shown.values()).text);
        QCOMPARE(read.state().swatches, shown.state().swatches);
    }

    void aColourNumberInAFileIsTheColourItBrings()
    {
        const Module &m = *findModule(QStringLiteral("desc1"));
        FormModel form(m);
        QCOMPARE(form.text(QStringLiteral("Text18(68)")), QStringLiteral("#000000"));
        QCOMPARE(form.text(QStringLiteral("Text18(67)")), QStringLiteral("0"));
        form.setText(QStringLiteral("Text18(67)"), QStringLiteral("14258676"));
        QCOMPARE(form.text(QStringLiteral("Text18(68)")), QStringLiteral("#F491D9"));
        // A #RRGGBB box that shows the colour already keeps its own letters.
        const Module &nav = *findModule(QStringLiteral("navcss"));
        FormModel css(nav);
        const Field &white = *std::find_if(nav.fields.cbegin(), nav.fields.cend(), [](const Field &f) {
            return f.kind == FieldKind::Colour && f.hexDefault == QStringLiteral("#ffffff");
        });
        css.setText(white.name, QStringLiteral("16777215"));
        QCOMPARE(css.text(white.hexName), QStringLiteral("#ffffff"));
        css.setText(white.name, QStringLiteral("255"));
        QCOMPARE(css.text(white.hexName), QStringLiteral("#FF0000"));
    }

private:
    QTemporaryDir m_files;

    void reopenWindow()
    {
        closeWindow();
        init();
    }

    static QString packagePath() { return QStringLiteral(LANQI_SOURCE_DIR "/templates/diy/grid6.clc"); }

    // A module whose template comes from a package gets one, by its own
    // button on the page and as the command line reads it into a model.
    void loadPackage(ModulePage &page)
    {
        if (!page.module().fromPackage())
            return;
        for (const Button &b : page.module().buttons)
            if (b.action == Action::Custom && b.caption == QStringLiteral("模块选择")) {
                dialogs->files.push_back(packagePath());
                QPushButton *load = page.button(b.index);
                load->click();
                QTRY_VERIFY_WITH_TIMEOUT(load->isEnabled(), 30000);
                closePreviewWindows();
            }
    }
    static void loadPackage(FormModel &form)
    {
        if (!form.module().fromPackage())
            return;
        QFile file(packagePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const diy::ReadResult r = diy::readPackage(file.readAll());
        QVERIFY(r.ok());
        applyPackageTexts(form, r.package.header, r.package.templateText);
    }

    // Enters a text the way a user would for the kind of field.
    bool enter(ModulePage &page, const Assignment &a)
    {
        const Field *f = page.module().field(a.box);
        if (!f)
            return false;
        switch (f->kind) {
        case FieldKind::Colour: {
            Swatch *swatch = page.swatch(f->swatchName);
            if (!swatch)
                return false;
            dialogs->colours.push_back(a.text.toInt());
            Q_EMIT swatch->clicked();
            closePreviewWindows();
            return true;
        }
        case FieldKind::Choice: {
            const QStringList &values = f->choiceValues.isEmpty() ? f->items : f->choiceValues;
            const int i = int(values.indexOf(a.text));
            if (f->choiceStyle == ChoiceStyle::Options) {
                QAbstractButton *option = page.optionGroup(f->name)->button(i);
                if (!option)
                    return false;
                // Clicking the option that is on changes nothing: the box is
                // set as the model is.
                if (option->isChecked())
                    page.setText(f->name, a.text);
                else
                    option->click();
            } else if (f->choiceStyle == ChoiceStyle::List) {
                auto *list = page.findChild<QComboBox *>(f->widgetName);
                if (!list)
                    return false;
                list->setCurrentIndex(i);
                Q_EMIT list->activated(i);
            } else {
                auto *check = page.findChild<QCheckBox *>(f->widgetName);
                if (!check)
                    return false;
                if (check->isChecked() == (i == 1))
                    page.setText(f->name, a.text); // no click changes nothing: set as the model is
                else
                    check->click();
            }
            return true;
        }
        default: break;
        }
        QWidget *box = page.box(a.box);
        if (auto *line = qobject_cast<QLineEdit *>(box)) {
            if (line->text() == a.text)
                page.setText(a.box, a.text); // no edit: the box is set as the model is
            else
                line->setText(a.text);
        } else if (auto *edit = qobject_cast<QPlainTextEdit *>(box)) {
            if (edit->toPlainText() == a.text)
                page.setText(a.box, a.text);
            else
                edit->setPlainText(a.text);
        } else if (auto *combo = qobject_cast<QComboBox *>(box)) {
            if (combo->currentText() == a.text)
                page.setText(a.box, a.text);
            else
                combo->setCurrentIndex(combo->findText(a.text));
        } else {
            return false;
        }
        return true;
    }

    // Every box widget shows the text its model holds.
    static void checkWidgetsShowTheModel(ModulePage &page)
    {
        for (auto it = page.values().cbegin(); it != page.values().cend(); ++it) {
            QWidget *box = page.box(it.key());
            if (auto *line = qobject_cast<QLineEdit *>(box))
                QCOMPARE(line->text(), it.value());
            else if (auto *combo = qobject_cast<QComboBox *>(box))
                QCOMPARE(combo->currentText(), it.value());
            else if (auto *edit = qobject_cast<QPlainTextEdit *>(box); edit && !edit->isHidden())
                QCOMPARE(edit->toPlainText().replace(u'\n', QStringLiteral("\r\n")),
                         QString(it.value())
                             .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                             .replace(u'\n', QStringLiteral("\r\n")));
        }
    }

    static void press(ModulePage &page, Action action)
    {
        for (const Button &b : page.module().buttons)
            if (b.action == action && b.inRow) {
                page.runAction(b.index);
                closePreviewWindows();
                return;
            }
    }
    static bool pressCopy(ModulePage &page)
    {
        for (const Button &b : page.module().buttons)
            if (b.action == Action::Copy && b.copyBox.isEmpty()) {
                page.runAction(b.index);
                return true;
            }
        return false;
    }
};

LANQI_WIDGET_TEST_MAIN(CliContractTest)

#include "cli_contract_test.moc"
