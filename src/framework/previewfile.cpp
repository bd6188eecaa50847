/*
 * Gives the preview file's fixed place in the work folder and prefixes a GB18030 declaration to
 * pages that lack a charset declaration. It also closes both kinds of preview window.
 */
#include "framework/previewwindow.h"

#include "core/workfolder.h"

#include <QRegularExpression>

namespace lanqi {

QString previewFilePath() { return WorkFolder::file(QStringLiteral("yl.htm")); }

QString declaredPage(const QString &page)
{
    // Only a declaration counts: links often carry "charset=utf-8" in their query.
    static const QRegularExpression declared(QStringLiteral("<meta[^>]*charset"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Only the first 1024 characters are searched, so a charset declared later in the page still
    // gets the prefix.
    if (page.left(1024).contains(declared))
        return page;
    return QStringLiteral("<meta charset=\"gb18030\">\r\n") + page;
}

void closePreviewWindows()
{
    closePreviewWindow(PreviewWindowKind::Form3);
    closePreviewWindow(PreviewWindowKind::Form7);
}

} // namespace lanqi
