#include "modules/service/hosts.h"

#include "render/sample_pictures.h"

#include <QUrlQuery>

namespace lanqi {

QList<Step> hostSteps()
{
    struct Service {
        const SettingKey &key;
        const char *path;
    };
    const Service services[] = {{keys::WangwangChatHost, "/webww/ww.php"},
                                {keys::WangwangStatusHost, "/online.aw"},
                                {keys::WangwangRoutingHost, "/getcid.aw"}};
    QList<Step> steps;
    for (const auto &s : services) {
        QString configured = Settings::text(s.key);
        while (configured.endsWith(u'/'))
            configured.chop(1); // the path brings its own
        if (configured == s.key.builtInDefault())
            continue;
        const QString path = QString::fromLatin1(s.path);
        steps.append(Step{s.key.builtInDefault() + path, {}, configured + path});
    }
    return steps;
}

} // namespace lanqi

namespace lanqi {

namespace {

// Offline, the status pictures of the previews are drawn: style 2 a small
// round-cornered icon, style 1 a "和我联系" button, both in the online green.
std::optional<DrawnPicture> statusPicture(const QUrl &url)
{
    const QUrl host(Settings::text(keys::WangwangStatusHost));
    if (url.path() != QLatin1String("/online.aw") || url.host().compare(host.host(), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QColor online(0x3C, 0xB0, 0x4A);
    if (QUrlQuery(url).queryItemValue(QStringLiteral("s")) == QLatin1String("2"))
        return DrawnPicture{QSize(16, 16), QString(), online, Qt::white, {}};
    return DrawnPicture{QSize(77, 19), QStringLiteral("和我联系"), online, Qt::white, {}};
}

const bool statusDrawn = addStandIn(statusPicture);

} // namespace

} // namespace lanqi
