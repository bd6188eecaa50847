/*
 * Opens each address with the desktop service and gathers the ones that fail. The failures are
 * reported once, and when any failed address is non-empty the user is asked whether to copy those,
 * one per line, to the clipboard.
 */
#include "framework/systembrowser.h"

#include "framework/dialogs.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QStringList>

namespace lanqi {

bool openInSystemBrowser(const QList<QUrl> &urls)
{
    QStringList failed;
    QStringList copyable; // an empty address (a setting left blank) is named, not copied
    for (const QUrl &url : urls) {
        if (QDesktopServices::openUrl(url))
            continue;
        const QString address = url.toString();
        failed << (address.isEmpty() ? QStringLiteral("（空网址）") : address);
        if (!address.isEmpty())
            copyable << address;
    }
    if (failed.isEmpty())
        return true;
    const QString title = QStringLiteral("温馨提示！");
    const QString text = QStringLiteral("无法打开系统的浏览器，下面的网址没有打开：\n%1").arg(failed.join(u'\n'));
    // Only blank addresses failed, so there is nothing to copy: a plain message replaces the
    // question.
    if (copyable.isEmpty()) {
        dialogs().message(text, title);
        return false;
    }
    if (dialogs().question(text + QStringLiteral("\n\n是否把网址复制到剪贴板？之后可以粘贴到浏览器的地址栏中打开。"),
                           title))
        QGuiApplication::clipboard()->setText(copyable.join(u'\n'));
    return false;
}

} // namespace lanqi
