#include "core/feedback.h"

#include <QRandomGenerator>

namespace lanqi {

QString installationId()
{
    QString id = State::text(keys::InstallationId).trimmed();
    if (!id.isEmpty())
        return id;
    // Earlier versions kept it among the settings; it is read from there once
    // and kept on in the state file, leaving the settings file as it is.
    id = Settings::text(keys::InstallationId).trimmed();
    if (id.isEmpty()) {
        // A state file that cannot be written still gives one identifier for
        // the whole run.
        static QString unsaved;
        if (unsaved.isEmpty()) // ten digits, like the user numbers the maker reads in the subjects
            unsaved = QString::number(1000000000ULL + QRandomGenerator::system()->bounded(quint64(9000000000ULL)));
        id = unsaved;
    }
    State::setText(keys::InstallationId, id);
    return id;
}

QStringList feedbackSubjects()
{
    const QString tail = installationId() + u' ';
    return {QStringLiteral("建议-用户名:") + tail, QStringLiteral("留言-用户名:") + tail,
            QStringLiteral("反馈-用户名:") + tail};
}

QString feedbackExamples()
{
    return QStringLiteral("例如一:\n你好!我有小小的建议,建议如下!\n\n"
                          "例如二\n你好!我想合作!\n\n"
                          "例如三\n你好!软件运行不正常!\n\n");
}

QString feedbackMailBody(const QString &contact, const QString &message)
{
    QString body = QStringLiteral("联系方式:[<联系方式>]\r\n\r\n[建议与留言内容]\r\n");
    body.replace(QStringLiteral("<联系方式>"), contact);
    body.replace(QStringLiteral("[建议与留言内容]"), message);
    return body;
}

} // namespace lanqi
