#include "app/catalogue.h"

#include "engine/registry.h"
#include "framework/modulepage.h"
#include "framework/previewwindow.h"
#include "framework/webside.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace lanqi {

namespace {

// The room a select page has at the window's size, and the largest picture
// one of its thumbnails shows.
constexpr int SelectPageWidth = 940;
constexpr int SelectPageHeight = 560;
constexpr int SelectThumbnailMaxWidth = 480;

// The inner tab controls of the main tabs. The module tabs in them come from
// the modules' placements; a control with a select page shows it first.
struct InnerControl {
    QString name;
    int outer;
    QString selectCaption; // empty: no select page
    // Selecting a tab closes the preview window of the other modules of the
    // control (the two description pages each preview in a window of its own).
    bool closesOtherPreviews = false;
};

const QList<InnerControl> &innerControls()
{
    static const QList<InnerControl> table = {
        {QStringLiteral("SSTab2"), 1, QStringLiteral("样式选择")},
        {QStringLiteral("SSTab15"), 3, {}, true},
        {QStringLiteral("SSTab14"), 4, {}},
        {QStringLiteral("SSTab13"), 5, QStringLiteral("模块选择")},
        {QStringLiteral("SSTab4"), 6, QStringLiteral("模块选择")},
        {QStringLiteral("SSTab3"), 7, QStringLiteral("模块选择")},
        {QStringLiteral("SSTab12"), 8, QStringLiteral("模块选择")},
        {QStringLiteral("SSTab16"), 9, {}},
    };
    return table;
}

const InnerControl *innerControl(const QString &name)
{
    for (const auto &c : innerControls())
        if (c.name == name)
            return &c;
    return nullptr;
}

const QStringList &mainCaptions()
{
    static const QStringList captions
        = {QStringLiteral("首页"),     QStringLiteral("全屏轮播"),    QStringLiteral("导航CSS生成"),
           QStringLiteral("岚栖描述"), QStringLiteral("客服生成"),    QStringLiteral("套餐搭配"),
           QStringLiteral("热销模块"), QStringLiteral("产品展示"),    QStringLiteral("团购模块"),
           QStringLiteral("其他模块"), QStringLiteral("更多DIY模块"), QStringLiteral("淘宝代码调试")};
    return captions;
}

QString tabCaption(const Module &m) { return m.placement.tabCaption.isEmpty() ? m.caption : m.placement.tabCaption; }

// The thumbnail of a select entry; a click opens the module like its button.
class Thumbnail : public QLabel {
public:
    Thumbnail(const QString &caption, QSize size, std::function<void()> onClick)
        : m_onClick(std::move(onClick))
    {
        QPixmap pix(size);
        pix.fill(QColor(0xF5, 0xEE, 0xE6));
        QPainter p(&pix);
        p.setPen(QColor(0x8F, 0x6E, 0x41));
        p.drawRect(0, 0, size.width() - 1, size.height() - 1);
        p.drawText(pix.rect(), Qt::AlignCenter, caption);
        p.end();
        setPixmap(pix);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton)
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

QWidget *notBuilt(const QString &caption)
{
    auto *label = new QLabel(QStringLiteral("“%1”正在制作中，敬请期待。").arg(caption));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// What a main tab or an inner tab holds: a module or a registered page.
struct Occupant {
    QString id;
    QString caption;
    Placement placement;
    const PageEntry *page = nullptr;
};

QList<Occupant> occupants(const QList<PageEntry> &pages)
{
    QList<Occupant> list;
    for (const Module *m : allModules())
        list.append({m->id, tabCaption(*m), m->placement, nullptr});
    for (const auto &p : pages)
        list.append({p.id, p.caption, p.placement, &p});
    std::stable_sort(list.begin(), list.end(), [](const Occupant &a, const Occupant &b) {
        return a.placement.innerIndex < b.placement.innerIndex;
    });
    return list;
}

} // namespace

Catalogue::Catalogue(QWidget *mainWindow, const QList<PageEntry> &shellPages)
    : QObject(mainWindow)
    , m_window(mainWindow)
    , m_pages(shellPages + registeredPages())
{
    m_main = new QTabWidget(mainWindow);
    m_main->setObjectName(QStringLiteral("SSTab1"));
    const QList<Occupant> all = occupants(m_pages);
    for (int i = 0; i < mainCaptions().size(); ++i) {
        QWidget *content = nullptr;
        for (const auto &inner : innerControls())
            if (inner.outer == i)
                content = buildInner(inner.name, i);
        if (!content)
            for (const auto &o : all)
                if (o.placement.mainTab == i && o.placement.inner.isEmpty())
                    content = holderFor(o.id, o.page);
        if (!content)
            content = notBuilt(mainCaptions().at(i));
        m_main->addTab(content, mainCaptions().at(i));
    }
    ensureBuilt(m_main->currentWidget());
    connect(m_main, &QTabWidget::currentChanged, this, &Catalogue::onMainTab);
}

QWidget *Catalogue::holderFor(const QString &id, const PageEntry *page, std::function<QWidget *()> make)
{
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    m_slots.insert(holder, Slot{id, page, holder, nullptr, std::move(make)});
    if (!id.isEmpty())
        m_holders.insert(id, holder);
    return holder;
}

QWidget *Catalogue::ensureBuilt(QWidget *holder)
{
    auto it = m_slots.find(holder);
    if (it == m_slots.end())
        return nullptr;
    if (!it->built) {
        QWidget *content = nullptr;
        if (it->make)
            content = it->make();
        else if (it->page)
            content = it->page->create();
        else if (const Module *m = findModule(it->id))
            content = new ModulePage(*m);
        it->built = content;
        holder->layout()->addWidget(content);
        // A select page is built as its tab comes up: at once in view, so
        // that its entries can be clicked before the event loop turns.
        if (it->make && holder->isVisible())
            content->show();
    }
    return it->built;
}

QWidget *Catalogue::buildInner(const QString &name, int outer)
{
    auto *tabs = new QTabWidget;
    tabs->setObjectName(name);
    m_inners.insert(name, tabs);
    const InnerControl *control = innerControl(name);
    // A select page draws its thumbnails when it is first shown, not while
    // the window is being built.
    if (!control->selectCaption.isEmpty())
        tabs->addTab(holderFor(QString(), nullptr, [this, name] { return selectPage(name); }), control->selectCaption);
    for (const auto &o : occupants(m_pages))
        if (o.placement.mainTab == outer && o.placement.inner == name)
            tabs->addTab(holderFor(o.id, o.page), o.caption);
    connect(tabs, &QTabWidget::currentChanged, this, [this, tabs](int index) { onInnerTab(tabs, index); });
    return tabs;
}

QWidget *Catalogue::selectPage(const QString &innerName)
{
    QList<const Module *> entries;
    for (const Module *m : allModules())
        if (m->placement.inner == innerName && m->placement.selectEntry >= 0)
            entries.append(m);
    std::sort(entries.begin(), entries.end(),
              [](const Module *a, const Module *b) { return a->placement.selectEntry < b->placement.selectEntry; });

    // The thumbnails share the page: up to three in a row, each as large as
    // the page allows at the window's size, a button below each.
    const int count = int(entries.size());
    const int columns = std::max(1, count <= 3 ? count : (count + 1) / 2);
    const int rows = std::max(1, (count + columns - 1) / columns);
    const int width = std::min(SelectThumbnailMaxWidth, (SelectPageWidth - (columns + 1) * 24) / columns);
    const QSize size(width, std::min(width * 3 / 4, SelectPageHeight / rows - 60));

    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(8);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);
    int slot = 0;
    for (const Module *m : entries) {
        const int i = m->placement.selectEntry;
        auto *thumb = new Thumbnail(tabCaption(*m), size, [this, i] { openEntry(i); });
        thumb->setObjectName(QStringLiteral("Image4(%1)").arg(i));
        // (A select page opened in the moment between the window's first paint
        // and the browser side's arrival keeps its drawn thumbnails.)
        if (WebSide *side = webSide())
            side->showModuleThumbnail(thumb, m->id);
        auto *button = new QPushButton(tabCaption(*m));
        button->setObjectName(QStringLiteral("Command15(%1)").arg(i));
        connect(button, &QPushButton::clicked, this, [this, i] { openEntry(i); });
        const int row = 1 + 2 * (slot / columns);
        const int column = 1 + slot % columns;
        grid->addWidget(thumb, row, column, Qt::AlignHCenter | Qt::AlignBottom);
        grid->addWidget(button, row + 1, column, Qt::AlignHCenter | Qt::AlignTop);
        ++slot;
    }
    grid->setRowStretch(1 + 2 * rows, 1);
    grid->setColumnStretch(columns + 1, 1);
    return page;
}

ModulePage *Catalogue::page(const QString &id) { return qobject_cast<ModulePage *>(ensureBuilt(m_holders.value(id))); }

QWidget *Catalogue::widgetPage(const QString &id) { return ensureBuilt(m_holders.value(id)); }

void Catalogue::openEntry(int i)
{
    for (const Module *m : allModules()) {
        if (m->placement.selectEntry != i)
            continue;
        if (QTabWidget *tabs = m_inners.value(m->placement.inner))
            tabs->setCurrentIndex(tabs->indexOf(m_holders.value(m->id)));
        return;
    }
}

void Catalogue::onMainTab(int index)
{
    closePreviewWindows();
    if (index == 0)
        return;
    // Every page with a select page shows it again when visited.
    for (const auto &inner : innerControls())
        if (!inner.selectCaption.isEmpty())
            if (QTabWidget *tabs = m_inners.value(inner.name))
                tabs->setCurrentIndex(0);
    QWidget *shown = m_main->widget(index);
    if (auto *tabs = qobject_cast<QTabWidget *>(shown))
        shown = tabs->currentWidget();
    ensureBuilt(shown);
}

void Catalogue::onInnerTab(QTabWidget *inner, int index)
{
    QWidget *shown = ensureBuilt(inner->widget(index));
    const InnerControl *control = innerControl(inner->objectName());
    if (!control)
        return;
    if (control->closesOtherPreviews) {
        if (auto *p = qobject_cast<ModulePage *>(shown)) {
            const PreviewWindowKind own = p->module().previewWindow;
            for (const auto kind : {PreviewWindowKind::Form3, PreviewWindowKind::Form7})
                if (kind != own)
                    closePreviewWindow(kind);
        }
        return;
    }
    if (control->selectCaption.isEmpty())
        return;
    if (index <= 0) {
        closePreviewWindows();
        return;
    }
    // A module tab of a page with a select page previews its module at once.
    if (auto *p = qobject_cast<ModulePage *>(shown)) {
        for (const auto &b : p->module().buttons)
            if (b.action == Action::Preview) {
                p->runAction(b.index);
                break;
            }
        m_window->raise();
        m_window->activateWindow();
    }
}

} // namespace lanqi
