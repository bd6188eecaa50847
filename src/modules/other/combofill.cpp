#include "modules/other/combofill.h"

#include "framework/dialogs.h"
#include "framework/modulepage.h"
#include "framework/shell.h"
#include "net/smartfill.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace lanqi {

namespace {
const QString FillCaption = QStringLiteral("智能填写");
const QString BusyCaption = QStringLiteral("正在填写");
} // namespace

ComboFill::ComboFill(ModulePage &page, const QList<Product> &products)
    : QObject(&page)
    , m_page(page)
    , m_products(products)
    , m_fill(new SmartFill(this))
{
    // Only the fill that is running reports: a new start or the page going
    // away drops the one before, so an answer never lands in a later state.
    connect(m_fill, &SmartFill::filled, this, &ComboFill::onFilled);
    connect(m_fill, &SmartFill::failed, this, &ComboFill::onFailed);
}

ComboFill *ComboFill::of(ModulePage &page)
{
    return page.findChild<ComboFill *>(QString(), Qt::FindDirectChildrenOnly);
}

QPushButton *ComboFill::button(int k) const { return m_page.button(m_products.at(k).button); }

void ComboFill::clearWorkBox()
{
    if (shell())
        shell()->workBox()->clear();
}

void ComboFill::ready()
{
    m_running = -1;
    for (int k = 0; k < m_products.size(); ++k)
        if (QPushButton *b = button(k)) {
            b->setText(FillCaption);
            b->setEnabled(true);
        }
}

void ComboFill::start(int k)
{
    if (k < 0 || k >= m_products.size())
        return;
    clearWorkBox();
    if (isRunning())
        ready(); // the fill before is dropped by the new start
    const QString refusal = m_fill->start(m_page.text(m_products.at(k).address));
    if (!refusal.isEmpty()) {
        dialogs().message(refusal, QString::fromUtf16(SmartFillTitle));
        return;
    }
    m_running = k;
    for (int j = 0; j < m_products.size(); ++j)
        if (QPushButton *b = button(j))
            b->setEnabled(false);
    if (QPushButton *b = button(k))
        b->setText(BusyCaption);
}

void ComboFill::onFilled(const ItemFields &fields)
{
    if (!isRunning())
        return;
    const Product product = m_products.at(m_running);
    // The page itself stays with the fill (pageText()): nothing reads it from
    // the work box, and a page of several megabytes would hold up the window
    // while a text box took it in.
    // In the page's order; the price box runs the price rules as typing would.
    // A field the page lacks leaves its box as it was.
    if (fields.picture)
        m_page.setText(product.picture, *fields.picture);
    if (fields.price)
        m_page.setText(product.price, *fields.price);
    if (fields.title)
        m_page.setText(product.title, *fields.title);
    ready();
}

void ComboFill::onFailed(const QString &message)
{
    if (!isRunning())
        return;
    clearWorkBox();
    ready();
    dialogs().message(message, QString::fromUtf16(SmartFillTitle));
}

} // namespace lanqi
