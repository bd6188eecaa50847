#include "core/codefile.h"

#include "core/textcodec.h"

#include <QStringDecoder>

namespace lanqi {

QString decodeCodeFile(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text; // the decoder skips a leading byte-order mark itself
    return decodeGb18030(bytes);
}

} // namespace lanqi
