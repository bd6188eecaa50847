#pragma once
// Smart fill on the package page: the two "智能填写" buttons, what they show
// while an item page is read, and which boxes the page's fields go into.
#include <QList>
#include <QObject>
#include <QString>

class QPushButton;

namespace lanqi {

class ModulePage;
class SmartFill;
struct ItemFields;

class ComboFill : public QObject {
    Q_OBJECT
public:
    // A product's fill button, the box holding its item address and the boxes
    // the page fills.
    struct Product {
        int button;
        QString address;
        QString picture;
        QString price;
        QString title;
    };

    // Belongs to the page: a fill still running goes with it and writes nothing.
    ComboFill(ModulePage &page, const QList<Product> &products);
    static ComboFill *of(ModulePage &page);

    // Fills product k (an index into the products) from the address in its box.
    void start(int k);
    bool isRunning() const { return m_running >= 0; }

private:
    void onFilled(const ItemFields &fields);
    void onFailed(const QString &message);
    void clearWorkBox(); // the shared one, as every fill starts and fails
    // Every fill button reads "智能填写" and can be pressed again.
    void ready();
    QPushButton *button(int k) const;

    ModulePage &m_page;
    QList<Product> m_products;
    SmartFill *m_fill;
    int m_running = -1;
};

} // namespace lanqi
