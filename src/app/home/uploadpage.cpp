/*
 * Builds the two files of the picture upload tool in the work folder. The script defines one
 * function that lays a dimmed cover over the page and a fixed dialog framing the upload service's
 * page. The page loads that script by file name and, once loaded, calls the function with the
 * service address, user, password and class id from the settings. writeUploadFiles writes the
 * script first, then the page.
 */
#include "app/home/uploadpage.h"

#include "app/home/homelinks.h"
#include "core/datafile.h"
#include "core/workfolder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace lanqi {

// The service address gets "?" when it has none, else "&", so "svc?a=1" becomes
// "svc?a=1&username=…". The dialog is 535 high (29 title, 1 border, 505 frame), and margins of
// -267 and -425 (half of 535 and 850) centre it.
QString uploadScript()
{
    // The dialog is locked over the page and cannot be dragged: the seller
    // uploads and closes the window. It is plain DOM, so the page needs no
    // script from anywhere else.
    return QStringLiteral(
        "// Opens the upload page of the picture service in a dialog over this page.\r\n"
        "function freepUplod(service, user, password, classId) {\r\n"
        "  var address = service + (service.indexOf('?') < 0 ? '?' : '&')\r\n"
        "      + 'username=' + encodeURIComponent(user)\r\n"
        "      + '&password=' + encodeURIComponent(password)\r\n"
        "      + '&classid=' + encodeURIComponent(classId);\r\n"
        "  var lock = document.createElement('div');\r\n"
        "  lock.id = 'freepUploadLock';\r\n"
        "  lock.style.cssText = "
        "'position:fixed;left:0;top:0;right:0;bottom:0;background:#000;opacity:0.3;z-index:9998';\r\n"
        "  var box = document.createElement('div');\r\n"
        "  box.id = 'freepUploadDialog';\r\n"
        "  box.style.cssText = 'position:fixed;left:50%;top:50%;width:850px;height:535px;margin:-267px 0 0 -425px;'\r\n"
        "      + 'background:#fff;border:1px solid #999;z-index:9999';\r\n"
        "  var title = document.createElement('div');\r\n"
        "  title.style.cssText = 'height:29px;padding:0 10px;background:#f2f2f2;border-bottom:1px solid #ccc;'\r\n"
        "      + 'font:bold 14px/29px sans-serif;cursor:default;user-select:none';\r\n"
        "  title.appendChild(document.createTextNode('上传图片'));\r\n"
        "  var frame = document.createElement('iframe');\r\n"
        "  frame.id = 'freepUploadFrame';\r\n"
        "  frame.width = '850';\r\n"
        "  frame.height = '505';\r\n"
        "  frame.frameBorder = '0';\r\n"
        "  frame.scrolling = 'no';\r\n"
        "  frame.style.display = 'block';\r\n"
        "  frame.src = address;\r\n"
        "  box.appendChild(title);\r\n"
        "  box.appendChild(frame);\r\n"
        "  document.body.appendChild(lock);\r\n"
        "  document.body.appendChild(box);\r\n"
        "}");
}

QString uploadPage()
{
    // The settings go in as JSON strings, so no value can end the script or
    // the page early.
    const QJsonArray args{Settings::text(keys::UploadService).trimmed(), Settings::text(keys::UploadUser),
                          Settings::text(keys::UploadPassword), Settings::text(keys::UploadClassId)};
    // Compact JSON of the four strings is, for example, ["s","u","p","c"].
    QString json = QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact));
    // Escaping "<" keeps a value holding "</script>" from closing the inline script block.
    json.replace(u'<', QStringLiteral("\\u003c"));
    // Stripping the brackets at both ends leaves "s","u","p","c", which is pasted in as the
    // function's four arguments.
    json.chop(1);
    json.remove(0, 1);
    return QStringLiteral(
               "<html><head><meta charset=\"gb18030\"><title>上传图片</title>\r\n"
               "<script type=\"text/javascript\" charset=\"gb18030\" src=\"%1\"></script>\r\n"
               "<script type=\"text/javascript\">window.onload = function () { freepUplod(%2); };</script>\r\n"
               "</head>\r\n<body style=\"margin:0;background:#ffffff\"></body></html>")
        .arg(QString::fromUtf16(UploadScriptFile), json);
}

// Each file is removed before it is written. The page is written even when the script fails.
// *pagePath is set whether or not the writes succeeded.
bool writeUploadFiles(QString *pagePath)
{
    const QString script = WorkFolder::file(QString::fromUtf16(UploadScriptFile));
    const QString page = WorkFolder::file(QString::fromUtf16(UploadPageFile));
    QFile::remove(script);
    const bool scriptOk = writeTextFile(script, uploadScript());
    QFile::remove(page);
    const bool pageOk = writeTextFile(page, uploadPage());
    if (pagePath)
        *pagePath = page;
    return scriptOk && pageOk;
}

} // namespace lanqi
