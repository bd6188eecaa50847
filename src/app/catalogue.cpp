#include "app/catalogue.h"

#include "app/module_thumbnails.h"
#include "framework/modulepage.h"
#include "framework/previewwindow.h"
#include "modules/registry.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextOption>
#include <QVBoxLayout>

namespace lanqi {

namespace {

struct InnerTab {
    QString caption;
    QString id; // empty: the select page
};

struct InnerControl {
    QString name;
    int outer;
    QList<InnerTab> tabs;
    bool previewsModules; // selecting a module tab previews it
};

const QList<InnerControl> &innerControls()
{
    static const QList<InnerControl> table = {
        {QStringLiteral("SSTab2"), 1, {{QStringLiteral("样式选择"), {}}, {QStringLiteral("样式一"), QStringLiteral("carousel")}}, true},
        {QStringLiteral("SSTab15"), 3, {{QStringLiteral("规格表生成"), QStringLiteral("sizechart")}, {QStringLiteral("描述一"), QStringLiteral("desc1")}}, false},
        {QStringLiteral("SSTab14"), 4, {{QStringLiteral("旺旺代码生成"), QStringLiteral("wangwang")}, {QStringLiteral("客服模块生成"), QStringLiteral("service")}}, false},
        {QStringLiteral("SSTab13"), 5, {{QStringLiteral("模块选择"), {}}, {QStringLiteral("青色玫红"), QStringLiteral("combo")}}, true},
        {QStringLiteral("SSTab4"), 6, {{QStringLiteral("模块选择"), {}}, {QStringLiteral("TOP9热销榜"), QStringLiteral("top9")}, {QStringLiteral("8图热销推荐"), QStringLiteral("hot8")}}, true},
        {QStringLiteral("SSTab3"), 7, {{QStringLiteral("模块选择"), {}}, {QStringLiteral("3图切换"), QStringLiteral("switch3")}, {QStringLiteral("20图切换"), QStringLiteral("switch20")}, {QStringLiteral("15图切换"), QStringLiteral("switch15")}, {QStringLiteral("5图变色"), QStringLiteral("color5")}, {QStringLiteral("12图放大"), QStringLiteral("zoom12")}}, true},
        {QStringLiteral("SSTab12"), 8, {{QStringLiteral("模块选择"), {}}, {QStringLiteral("仿聚划算"), QStringLiteral("groupbuy")}}, true},
        {QStringLiteral("SSTab16"), 9, {{QStringLiteral("店招生成"), QStringLiteral("shopsign")}, {QStringLiteral("固定背景"), QStringLiteral("fixedbg")}, {QStringLiteral("文字滚动"), QStringLiteral("marquee")}}, false},
    };
    return table;
}

struct Entry {
    QString inner;
    int tab;
    QString caption;
};

// Select entries by index i: Image4(i) and Command15(i).
const QList<Entry> &entries()
{
    static const QList<Entry> table = {
        {QStringLiteral("SSTab2"), 1, QStringLiteral("样式一")},
        {QStringLiteral("SSTab3"), 1, QStringLiteral("3图切换")},
        {QStringLiteral("SSTab3"), 2, QStringLiteral("20图切换")},
        {QStringLiteral("SSTab4"), 1, QStringLiteral("TOP9热销榜")},
        {QStringLiteral("SSTab3"), 3, QStringLiteral("15图切换")},
        {QStringLiteral("SSTab3"), 4, QStringLiteral("5图变色")},
        {QStringLiteral("SSTab3"), 5, QStringLiteral("12图放大")},
        {QStringLiteral("SSTab4"), 2, QStringLiteral("8图热销推荐")},
        {QStringLiteral("SSTab12"), 1, QStringLiteral("仿聚划算")},
        {QStringLiteral("SSTab13"), 1, QStringLiteral("青色玫红")},
    };
    return table;
}

// The module an entry opens.
QString entryModule(const Entry &e)
{
    for (const auto &inner : innerControls())
        if (inner.name == e.inner)
            return inner.tabs.value(e.tab).id;
    return {};
}

const QStringList &mainCaptions()
{
    static const QStringList captions = {
        QStringLiteral("首页"), QStringLiteral("全屏轮播"), QStringLiteral("导航CSS生成"), QStringLiteral("岚栖描述"),
        QStringLiteral("客服生成"), QStringLiteral("套餐搭配"), QStringLiteral("热销模块"), QStringLiteral("产品展示"),
        QStringLiteral("团购模块"), QStringLiteral("其他模块"), QStringLiteral("更多DIY模块"), QStringLiteral("淘宝代码调试")};
    return captions;
}

// The thumbnail of a select entry; a click opens the module like its button.
class Thumbnail : public QLabel {
public:
    Thumbnail(const QString &caption, std::function<void()> onClick)
        : m_onClick(std::move(onClick))
    {
        QPixmap pix(160, 90);
        pix.fill(QColor(0xF5, 0xEE, 0xE6));
        QPainter p(&pix);
        p.setPen(QColor(0x8F, 0x6E, 0x41));
        p.drawRect(0, 0, 159, 89);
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

} // namespace

Catalogue::Catalogue(QWidget *mainWindow)
    : QObject(mainWindow)
    , m_window(mainWindow)
{
    m_main = new QTabWidget(mainWindow);
    m_main->setObjectName(QStringLiteral("SSTab1"));
    for (int i = 0; i < mainCaptions().size(); ++i) {
        QWidget *content = nullptr;
        for (const auto &inner : innerControls())
            if (inner.outer == i)
                content = buildInner(inner.name, i);
        if (!content) {
            if (i == 2)
                content = modulePage(QStringLiteral("navcss"), mainCaptions().at(i));
            else if (i == 10)
                content = modulePage(QStringLiteral("diy"), mainCaptions().at(i));
            else if (i == 11)
                content = notBuilt(mainCaptions().at(i));
            else
                content = new QWidget; // the home page is put in by the main window
        }
        m_main->addTab(content, mainCaptions().at(i));
    }
    connect(m_main, &QTabWidget::currentChanged, this, &Catalogue::onMainTab);
}

QWidget *Catalogue::buildInner(const QString &name, int outer)
{
    Q_UNUSED(outer);
    auto *tabs = new QTabWidget;
    tabs->setObjectName(name);
    for (const auto &inner : innerControls()) {
        if (inner.name != name)
            continue;
        for (const auto &tab : inner.tabs)
            tabs->addTab(tab.id.isEmpty() ? selectPage(name) : modulePage(tab.id, tab.caption), tab.caption);
    }
    connect(tabs, &QTabWidget::currentChanged, this, [this, tabs](int index) { onInnerTab(tabs, index); });
    return tabs;
}

QWidget *Catalogue::selectPage(const QString &innerName)
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    int column = 0;
    for (int i = 0; i < entries().size(); ++i) {
        if (entries().at(i).inner != innerName)
            continue;
        auto *thumb = new Thumbnail(entries().at(i).caption, [this, i] { openEntry(i); });
        thumb->setObjectName(QStringLiteral("Image4(%1)").arg(i));
        showModuleThumbnail(thumb, entryModule(entries().at(i)));
        auto *button = new QPushButton(entries().at(i).caption);
        button->setObjectName(QStringLiteral("Command15(%1)").arg(i));
        connect(button, &QPushButton::clicked, this, [this, i] { openEntry(i); });
        grid->addWidget(thumb, 0, column, Qt::AlignHCenter);
        grid->addWidget(button, 1, column, Qt::AlignHCenter);
        ++column;
    }
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(column, 1);
    return page;
}

QWidget *Catalogue::modulePage(const QString &id, const QString &caption)
{
    if (const Module *m = findModule(id))
        return new ModulePage(*m);
    return notBuilt(caption);
}

ModulePage *Catalogue::page(const QString &id) const
{
    return m_main->findChild<ModulePage *>(QStringLiteral("page_") + id);
}

void Catalogue::openEntry(int i)
{
    const Entry &e = entries().at(i);
    if (auto *tabs = m_main->findChild<QTabWidget *>(e.inner))
        tabs->setCurrentIndex(e.tab);
}

void Catalogue::onMainTab(int index)
{
    closePreviewWindows();
    if (index == 0)
        return;
    // Every page with a select page shows it again when visited.
    for (const auto &inner : innerControls())
        if (inner.previewsModules)
            if (auto *tabs = m_main->findChild<QTabWidget *>(inner.name))
                tabs->setCurrentIndex(0);
    if (index == 3)
        centreDescriptionCells();
}

void Catalogue::onInnerTab(QTabWidget *inner, int index)
{
    const QString name = inner->objectName();
    if (name == QLatin1String("SSTab15")) {
        closePreviewWindow(index == 0 ? PreviewWindowKind::Form3 : PreviewWindowKind::Form7);
        return;
    }
    const InnerControl *control = nullptr;
    for (const auto &c : innerControls())
        if (c.name == name)
            control = &c;
    if (!control || !control->previewsModules)
        return;
    if (index <= 0) {
        closePreviewWindows();
        return;
    }
    if (ModulePage *p = page(control->tabs.value(index).id)) {
        for (const auto &b : p->module().buttons)
            if (b.action == Action::Preview) {
                p->runAction(b.index);
                break;
            }
        m_window->raise();
        m_window->activateWindow();
    }
}

void Catalogue::centreDescriptionCells()
{
    auto centre = [this](const QString &array, int from, int to) {
        for (int i = from; i <= to; ++i)
            if (auto *box = m_main->findChild<QPlainTextEdit *>(QStringLiteral("%1(%2)").arg(array).arg(i))) {
                QTextOption option = box->document()->defaultTextOption();
                option.setAlignment(Qt::AlignHCenter);
                box->document()->setDefaultTextOption(option);
            }
    };
    centre(QStringLiteral("RichTextBox11"), 5, 41);
    for (int start : {18, 27, 36, 45})
        centre(QStringLiteral("RichTextBox1"), start, start + 7);
}

} // namespace lanqi
