// The page builder's layout half: the widgets a descriptor asks for and where
// they go. Each box and named control is handed to the binder, which keeps it
// in step with the form model.
#include "core/workfolder.h"
#include "engine/engine.h"
#include "framework/colourpair.h"
#include "framework/enablealong.h"
#include "framework/livepreview.h"
#include "framework/modulepage.h"
#include "framework/pagebinder.h"
#include "framework/previewwindow.h"
#include "framework/recentbox.h"
#include "framework/renderservice.h"
#include "framework/webside.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextOption>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <algorithm>

namespace lanqi {

namespace {

QString noteText(const QStringList &paragraphs) { return paragraphs.join(QStringLiteral("\n\n")); }

// Tabs with a narrower margin around their captions, so a tab control of many
// tabs (the DIY page's sixteen) shows every tab at the window's size instead of
// hiding some behind scroll arrows.
class CompactTabs : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        const int value = QProxyStyle::pixelMetric(metric, option, widget);
        return metric == PM_TabBarTabHSpace ? std::min(value, 16) : value;
    }
};
constexpr int ManyTabs = 8;

QWidget *scrolled(QWidget *content)
{
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content);
    return area;
}

} // namespace

void ModulePage::build()
{
    setObjectName(QStringLiteral("page_") + m_module.id);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);

    m_code = new QPlainTextEdit(this);
    m_code->setObjectName(m_module.codeBox);
    m_code->setPlainText(m_module.codeBoxInitial);
    auto *row = new QHBoxLayout;
    // The common actions stand in one order in every module, whatever order
    // the module's button array numbers them in; its own actions follow.
    QList<Button> ordered = m_module.buttons;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Button &a, const Button &b) { return int(a.action) < int(b.action); });
    // A page that imports a data file also reads a form back from code,
    // beside "导入", and makes a data file for every row of a table, at the
    // end of the row.
    const bool withDataFile = m_module.hasDataFile()
                              && std::any_of(ordered.cbegin(), ordered.cend(),
                                             [](const Button &b) { return b.inRow && b.action == Action::Import; });
    for (const auto &b : ordered) {
        auto *button = new QPushButton(b.caption, this);
        button->setObjectName(m_module.buttonName(b.index));
        button->setEnabled(b.enabledAtStart);
        const int index = b.index;
        connect(button, &QPushButton::clicked, this, [this, index] { runAction(index); });
        m_buttons.insert(b.index, button);
        addControl(button->objectName(), button);
        if (b.action == Action::Render)
            renderService().addButton(button);
        const bool firstImport
            = b.inRow && b.action == Action::Import && !m_controls.contains(QString::fromUtf16(RecoverButton));
        // "最近的数据文件" just before "导入", "从代码恢复" just after it.
        if (withDataFile && firstImport) {
            m_recent = new RecentFilesBox(
                m_module.id, [this](const QString &path) { importFrom(path); }, this);
            addControl(m_recent->objectName(), m_recent);
            row->addWidget(m_recent);
        }
        if (b.inRow)
            row->addWidget(button);
        if (withDataFile && firstImport)
            row->addWidget(dataFileButton(RecoverButton, [](ModulePage &page) { page.recoverFromCode(); }));
    }
    if (withDataFile) {
        row->addWidget(dataFileButton(BatchButton, [](ModulePage &page) { page.openBatch(); }));
        // Both need the template generating needs (the DIY page has none before a package).
        for (const auto &b : m_module.buttons)
            if (b.action == Action::Generate)
                enableAlong(m_buttons.value(b.index), {m_controls.value(QString::fromUtf16(RecoverButton)),
                                                       m_controls.value(QString::fromUtf16(BatchButton))});
    }
    // Beside the buttons, where the page previews: "实时预览".
    if (m_liveTimer)
        row->addWidget(livePreviewSwitch(this));
    row->addStretch();

    QWidget *groups = buildGroups();
    QWidget *tabPreview = m_module.previewsOnTab() ? buildTabPreview() : nullptr;
    const bool codeInFrame = m_module.previewsOnTab() && !m_module.tabPreview.codeFrame.isEmpty();

    QGridLayout *actionsGrid = m_module.actionsGroup >= 0 ? m_grids.value(m_module.actionsGroup) : nullptr;
    if (actionsGrid) {
        // The code box and its buttons sit inside one of the module's frames;
        // the box is kept low enough to leave its buttons in sight at the
        // window's size.
        m_code->setFixedHeight(72);
        if (!codeInFrame)
            actionsGrid->addWidget(m_code, actionsGrid->rowCount(), 0, 1, -1);
        actionsGrid->addLayout(row, actionsGrid->rowCount(), 0, 1, -1);
    } else {
        QBoxLayout *into = outer;
        if (m_module.frameActions) {
            auto *frame = new QGroupBox(this);
            into = new QVBoxLayout(frame);
            outer->addWidget(frame);
            m_actions = frame;
        }
        m_code->setMaximumHeight(120);
        if (!codeInFrame)
            into->addWidget(m_code);
        into->addLayout(row);
        // Groups that belong with the actions sit below the buttons, side by side.
        auto *below = new QHBoxLayout;
        for (int g = 0; g < m_module.groups.size(); ++g)
            if (m_module.groups.at(g).withActions)
                below->addWidget(m_controls.value(QStringLiteral("#group%1").arg(g)));
        if (below->count()) {
            below->addStretch();
            into->addLayout(below);
        } else {
            delete below;
        }
    }
    outer->addWidget(groups, 1);
    if (tabPreview && !tabPreview->parent())
        outer->addWidget(tabPreview, 1);

    addHidden(m_module.templateBox, true);
    if (!m_module.workBox.isEmpty())
        addHidden(m_module.workBox, true);
    if (m_module.previewsOnTab()) {
        const TabPreview &tp = m_module.tabPreview;
        if (!tp.templateBox.isEmpty())
            addHidden(tp.templateBox, true, resourceText(tp.templateFile));
        if (!tp.workBox.isEmpty())
            addHidden(tp.workBox, true);
    }
    // Boxes the model holds that no field shows (derived and cut-out boxes
    // outside the descriptor's fields) are hidden boxes of the page.
    for (auto it = values().cbegin(); it != values().cend(); ++it)
        addHidden(it.key(), false);
    m_binder->showAll();
}

void ModulePage::addControl(const QString &name, QWidget *control)
{
    m_controls.insert(name, control);
    m_binder->bindControl(name, control);
}

QPushButton *ModulePage::dataFileButton(const char16_t *caption, const std::function<void(ModulePage &)> &run)
{
    const QString text = QString::fromUtf16(caption);
    auto *button = new QPushButton(text, this);
    button->setObjectName(text);
    connect(button, &QPushButton::clicked, this, [this, run] { run(*this); });
    addControl(text, button);
    return button;
}

QWidget *ModulePage::buildGroup(int g)
{
    const Group &group = m_module.groups.at(g);
    auto *content = new QWidget;
    auto *v = new QVBoxLayout(content);
    auto *grid = new QGridLayout;
    m_grids.insert(g, grid);
    v->addLayout(grid);
    int slot = 0;
    for (const auto &f : m_module.fields)
        if (f.group == g)
            addField(grid, slot, group.columns, f);
    if (!group.buttons.isEmpty()) {
        auto *row = new QHBoxLayout;
        for (int index : group.buttons)
            if (QPushButton *b = m_buttons.value(index))
                row->addWidget(b);
        row->addStretch();
        v->addLayout(row);
    }
    if (!group.notes.isEmpty()) {
        auto *note = new QLabel(noteText(group.notes));
        note->setWordWrap(true);
        v->addWidget(note);
    }
    v->addStretch();
    return content;
}

QWidget *ModulePage::buildGroups()
{
    QList<QWidget *> pages;
    for (int g = 0; g < m_module.groups.size(); ++g)
        pages.append(buildGroup(g));

    auto *holder = new QWidget(this);
    auto *v = new QVBoxLayout(holder);
    v->setContentsMargins(0, 0, 0, 0);
    // A group that may be hidden gets a note in its place while it is.
    auto withCover = [this](int g, QWidget *frame) -> QWidget * {
        const Group &group = m_module.groups.at(g);
        frame->setVisible(group.visibleAtStart);
        if (group.coverNote.isEmpty())
            return frame;
        auto *place = new QWidget;
        auto *l = new QVBoxLayout(place);
        l->setContentsMargins(0, 0, 0, 0);
        auto *note = new QLabel(group.coverNote);
        note->setAlignment(Qt::AlignCenter);
        note->setVisible(!group.visibleAtStart);
        l->addWidget(note, 1);
        l->addWidget(frame, 1);
        m_binder->bindCover(frame->objectName(), note);
        return place;
    };
    if (!m_module.tabControl.isEmpty()) {
        auto *tabs = new QTabWidget(holder);
        tabs->setObjectName(m_module.tabControl);
        m_tabs = tabs;
        for (int g = 0; g < pages.size(); ++g) {
            const Group &group = m_module.groups.at(g);
            QWidget *page = pages.at(g);
            if (!group.objectName.isEmpty()) {
                // A named frame fills the tab.
                auto *frame = new QGroupBox;
                frame->setObjectName(group.objectName);
                auto *fl = new QVBoxLayout(frame);
                fl->addWidget(page);
                addControl(group.objectName, frame);
                page = withCover(g, frame);
            }
            tabs->addTab(scrolled(page), group.caption);
        }
        if (tabs->count() > ManyTabs) {
            auto *compact = new CompactTabs;
            compact->setParent(tabs->tabBar());
            tabs->tabBar()->setStyle(compact);
        }
        v->addWidget(tabs, 1);
    } else if (!pages.isEmpty()) {
        auto *frames = new QWidget;
        auto *fv = new QVBoxLayout(frames);
        QHBoxLayout *row = nullptr; // frames standing side by side
        for (int g = 0; g < pages.size(); ++g) {
            const Group &group = m_module.groups.at(g);
            auto *box = new QGroupBox(group.caption);
            box->setObjectName(group.objectName);
            auto *bl = new QVBoxLayout(box);
            bl->addWidget(pages.at(g));
            m_controls.insert(QStringLiteral("#group%1").arg(g), box);
            if (!group.objectName.isEmpty())
                addControl(group.objectName, box);
            if (group.withActions)
                continue;
            QWidget *placed = withCover(g, box);
            const bool nextBeside = g + 1 < pages.size() && m_module.groups.at(g + 1).beside;
            if (group.beside && row) {
                row->addWidget(placed, 1);
            } else if (nextBeside) {
                row = new QHBoxLayout;
                row->addWidget(placed, 1);
                fv->addLayout(row);
            } else {
                row = nullptr;
                fv->addWidget(placed);
            }
        }
        fv->addStretch();
        v->addWidget(scrolled(frames), 1);
    }

    // Fields outside every group sit below them, in a frame of their own.
    auto *belowFrame = new QGroupBox(holder);
    auto *below = new QGridLayout(belowFrame);
    m_grids.insert(-1, below);
    int slot = 0;
    for (const auto &f : m_module.fields)
        if (f.group < 0 || f.group >= m_module.groups.size())
            addField(below, slot, 3, f);
    below->setColumnStretch(below->columnCount(), 1);
    if (slot > 0)
        v->addWidget(belowFrame);
    else
        belowFrame->hide();
    return holder;
}
QWidget *ModulePage::buildTabPreview()
{
    const TabPreview &tp = m_module.tabPreview;
    m_browser = viewerBrowser(tp.browser, this);
    m_browser->setMinimumHeight(160);

    // The browser, with the cover frame over it until the first generate.
    auto *place = new QWidget;
    auto *grid = new QGridLayout(place);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_browser, 0, 0);
    if (!tp.cover.isEmpty()) {
        auto *cover = new QGroupBox(tp.cover);
        grid->addWidget(cover, 0, 0);
        cover->raise();
        m_cover = cover;
    }
    if (!tp.note.isEmpty()) {
        auto *note = new QLabel(tp.note);
        note->setWordWrap(true);
        grid->addWidget(note, 1, 0);
    }

    // Into the module's own frame of that name, or a frame of its own.
    QWidget *frame = m_controls.value(tp.frame);
    if (auto *box = qobject_cast<QGroupBox *>(frame)) {
        qobject_cast<QVBoxLayout *>(box->layout())->addWidget(place, 1);
        m_browserFrame = box;
    } else {
        auto *own = new QGroupBox;
        own->setObjectName(tp.frame);
        auto *l = new QVBoxLayout(own);
        l->addWidget(place);
        addControl(tp.frame, own);
        m_browserFrame = own;
    }

    QWidget *result = m_browserFrame->parent() ? nullptr : m_browserFrame;
    if (!tp.codeFrame.isEmpty()) {
        // The code and the browser take turns in one place.
        auto *codeFrame = new QGroupBox;
        codeFrame->setObjectName(tp.codeFrame);
        auto *l = new QVBoxLayout(codeFrame);
        l->addWidget(m_code);
        codeFrame->hide();
        addControl(tp.codeFrame, codeFrame);
        auto *both = new QWidget;
        auto *bl = new QVBoxLayout(both);
        bl->setContentsMargins(0, 0, 0, 0);
        bl->addWidget(codeFrame, 1);
        if (result)
            bl->addWidget(m_browserFrame, 1);
        result = both;
    }

    // Until the first preview the browser shows the module's default page,
    // from the page the start-up wrote while it is still there.
    const QString startup = tp.startupFile.isEmpty() ? QString() : WorkFolder::file(tp.startupFile);
    if (!startup.isEmpty()) {
        if (QFile::exists(startup))
            webSide()->load(m_browser, QUrl::fromLocalFile(startup));
        else
            webSide()->setHtml(m_browser, previewPage(m_module, values()).text, QUrl::fromLocalFile(startup));
    }
    return result;
}

} // namespace lanqi
