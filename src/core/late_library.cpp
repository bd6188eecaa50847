#include "core/late_library.h"

namespace lanqi {

LateLibrary::LateLibrary(const QString &fileName)
    : m_library(fileName)
{
    // Bound at once: a library that cannot be used says so when it is
    // opened, not halfway through a send.
    m_library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
}

QFunctionPointer LateLibrary::resolve(const char *name)
{
    if (!m_why.isEmpty())
        return nullptr;
    if (!m_library.isLoaded() && !m_library.load()) {
        m_why = m_library.errorString();
        return nullptr;
    }
    const QFunctionPointer function = m_library.resolve(name);
    if (!function)
        m_why = QStringLiteral("%1 里找不到 %2").arg(m_library.fileName(), QString::fromLatin1(name));
    return function;
}

} // namespace lanqi
