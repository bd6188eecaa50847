#include "app/scratchpages.h"

#include "core/settings.h"

namespace lanqi {

QString newsPanelPage()
{
    // A black page with a 540 x 328 window onto the maker's news page.
    return QStringLiteral(
               "<html><head><meta charset=\"gb18030\"></head>\r\n"
               "<body style=\"background:#000000;margin:0\">\r\n"
               "<table width=\"500\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr><td>\r\n"
               "<div style=\"width:540px;height:328px;overflow:hidden;position:relative\">\r\n"
               "<iframe src=\"%1\" width=\"1280\" height=\"800\" scrolling=\"no\" frameborder=\"0\"></iframe>\r\n"
               "</div></td></tr></table>\r\n</body></html>")
        .arg(Settings::text(keys::NewsPage).toHtmlEscaped());
}

} // namespace lanqi
