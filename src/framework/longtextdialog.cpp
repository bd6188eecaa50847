/*
 * Collects a page of code that is typed, pasted or opened through the optional load callback.
 * takeCode either sets the code into the box or keeps it whole in m_aside behind a read-only note,
 * text() prefers the code kept aside, and clearCode drops it.
 */
#include "framework/longtextdialog.h"

#include "framework/codebox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lanqi {

LongTextDialog::LongTextDialog(const QString &title, const QString &label,
                               const std::function<std::optional<QString>()> &load, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    resize(640, 420);
    auto *layout = new QVBoxLayout(this);
    auto *caption = new QLabel(label);
    caption->setWordWrap(true);
    layout->addWidget(caption);
    m_box = new CodeBox;
    m_box->setObjectName(QStringLiteral("长文本"));
    // Code comes in long lines; wrapping them would only hide its shape.
    m_box->setWrapping(false);
    m_box->setLineWrapMode(CodeBox::NoWrap);
    // A paste the box refuses for a long line comes back here whole, so it goes aside instead of
    // being lost.
    connect(m_box, &CodeBox::longLineRefused, this,
            [this](const QString &code) { takeCode(code, QStringLiteral("粘贴的")); });
    layout->addWidget(m_box, 1);

    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    if (load) {
        QPushButton *open = buttons->addButton(QStringLiteral("打开文件…"), QDialogButtonBox::ActionRole);
        // An empty optional from load leaves the box and any code kept aside untouched.
        connect(open, &QPushButton::clicked, this, [this, load] {
            if (const auto code = load())
                takeCode(*code, QStringLiteral("文件中的"));
        });
    }
    m_clear = buttons->addButton(QStringLiteral("清空"), QDialogButtonBox::ResetRole);
    m_clear->setObjectName(QStringLiteral("清空"));
    connect(m_clear, &QPushButton::clicked, this, &LongTextDialog::clearCode);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    m_box->setFocus();
}

QString LongTextDialog::text() const { return m_aside ? *m_aside : m_box->toPlainText(); }

void LongTextDialog::takeCode(const QString &code, const QString &source)
{
    // Earlier code kept aside is dropped first, so text() reads the box whenever the new code
    // fits.
    m_aside.reset();
    m_box->setReadOnly(false);
    // Code over ShowLimit never reaches setCode: 1,500,000 characters goes aside, and the note
    // gives the count 1500000. A false from setCode also sends it aside.
    if (code.size() <= ShowLimit && m_box->setCode(code))
        return;
    m_aside = code;
    m_box->setCode(QStringLiteral("%1代码共 %2 个字符，太长或有很长的行，\n在这里显示会让程序停顿，所以没有显示。\n"
                                  "按“确定”就用这段代码。\n\n要换成别的代码，请按“清空”。")
                       .arg(source, QString::number(code.size())));
    // Only clearCode or another takeCode makes the box editable again.
    m_box->setReadOnly(true);
}

void LongTextDialog::clearCode()
{
    m_aside.reset();
    m_box->setReadOnly(false);
    m_box->clear();
    m_box->setFocus();
}

} // namespace lanqi
