/*
 * Turns a failed page load reported by the browser into a sentence for the seller, and into a
 * small HTML page built around that sentence. loadFailureReason splits on the error's domain: an
 * HTTP status gets one of three messages that carry the status, and any other code goes through
 * networkReason's table of browser codes. A code the table lacks falls back to the bare code plus
 * the browser's own error text. loadFailurePage calls loadFailureReason and places its result,
 * with the address, into a fixed page.
 */
#include "render/load_failure.h"

#include <QWebEngineLoadingInfo>

namespace lanqi {

namespace {

// The browser's network error codes the seller may meet, grouped by what the
// seller can do about them.
QString networkReason(int code)
{
    switch (code) {
    case -106: return QStringLiteral("这台电脑没有连接到网络。");
    case -105:
    case -137: return QStringLiteral("找不到这个网址的服务器，可能没有连接到网络，或网址有误。");
    case -7:
    case -118: return QStringLiteral("连接服务器超时，可能网络不通或太慢，或服务器没有回应。");
    case -102: return QStringLiteral("服务器拒绝了连接，网站可能暂时关闭了。");
    case -100:
    case -101: return QStringLiteral("服务器中断了连接。");
    case -104:
    case -109: return QStringLiteral("无法连接到服务器，可能没有连接到网络。");
    case -21: return QStringLiteral("网络连接刚刚发生了变化。");
    case -20: return QStringLiteral("程序没有放行这个网址。");
    case -310: return QStringLiteral("网页转向的次数太多。");
    case -324: return QStringLiteral("服务器没有发回任何内容。");
    case -6: return QStringLiteral("找不到这个文件。");
    case -10: return QStringLiteral("没有权限读取这个文件。");
    case -300:
    case -301:
    case -302: return QStringLiteral("网址的格式不对。");
    default: break;
    }
    // Chromium keeps its certificate errors between -200 and -299.
    if (code <= -200 && code > -300)
        return QStringLiteral("网站的安全证书有问题，为安全起见没有打开。");
    // An empty string tells loadFailureReason that the code has no message of its own.
    return QString();
}

} // namespace

QString loadFailureReason(const QWebEngineLoadingInfo &info)
{
    const int code = info.errorCode();
    // Status codes are judged by range: 404 and 410 read as a missing page, 500 and above as a
    // server fault, and any other status (a 403, say) as a refused request.
    if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
        if (code == 404 || code == 410)
            return QStringLiteral("服务器上没有这个网页（HTTP %1）。").arg(code);
        if (code >= 500)
            return QStringLiteral("网站的服务器出错了（HTTP %1），请稍后再试。").arg(code);
        return QStringLiteral("服务器拒绝了请求（HTTP %1）。").arg(code);
    }
    const QString known = networkReason(code);
    if (!known.isEmpty())
        return known;
    // The second argument is either empty or a full-width colon followed by the browser's text, so
    // a code with no text reads just as the code in brackets.
    return QStringLiteral("网页没有加载成功（错误 %1%2）。")
        .arg(code)
        .arg(info.errorString().isEmpty() ? QString() : QStringLiteral("：") + info.errorString());
}

QString loadFailurePage(const QWebEngineLoadingInfo &info)
{
    // Both inserted values are HTML-escaped, so an address holding < or & cannot break the markup.
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>网页无法打开</title></head>"
                          "<body style=\"margin:40px;font:14px/1.8 sans-serif;color:#333;background:#fff\">"
                          "<h2 style=\"font-size:20px;color:#8F6E41\">网页无法打开</h2>"
                          "<p>原因：%1</p><p style=\"color:#808080;word-break:break-all\">网址：%2</p>"
                          "<p>请检查网络连接，然后关闭这个窗口再打开一次。</p></body></html>")
        .arg(loadFailureReason(info).toHtmlEscaped(), info.url().toDisplayString().toHtmlEscaped());
}

} // namespace lanqi
