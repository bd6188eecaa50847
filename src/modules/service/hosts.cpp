#include "modules/service/hosts.h"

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
