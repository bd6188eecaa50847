#pragma once

#include <QLibrary>
#include <QString>

namespace lanqi {

// A shared library that one feature needs (the feedback mail, workbooks),
// opened the first time the feature is used instead of when the program
// starts. Every library linked to a program is loaded and bound before
// main() runs; these bring a score of libraries of their own (TLS, LDAP,
// SSH ...), which cost every start, every picture and every batch worker
// about a third of that time.
class LateLibrary {
public:
    // fileName: the name the system loads the library by, e.g. "libzip.so.4".
    explicit LateLibrary(const QString &fileName);

    // Points `slot` at the library's function `name`; false when the library
    // or the function is not there, and why() says which.
    template <typename F> bool find(F &slot, const char *name)
    {
        slot = reinterpret_cast<F>(resolve(name));
        return slot != nullptr;
    }
    QString why() const { return m_why; }

private:
    QFunctionPointer resolve(const char *name);

    QLibrary m_library;
    QString m_why;
};

// The functions of one late library, looked up on the first call (once, also
// when threads race for it) and kept for the life of the program. `bind`
// fills an Api from a LateLibrary and says whether everything was found.
// Null, with *why saying what is missing, when the library cannot be used.
template <typename Api, typename Bind> const Api *lateApi(const char *fileName, Bind bind, QString *why)
{
    struct Loaded {
        Api api{};
        bool ok = false;
        QString why;
    };
    static const Loaded loaded = [&] {
        Loaded l;
        LateLibrary library(QString::fromUtf8(fileName));
        l.ok = bind(library, l.api);
        l.why = library.why();
        return l;
    }();
    if (!loaded.ok && why)
        *why = loaded.why;
    return loaded.ok ? &loaded.api : nullptr;
}

} // namespace lanqi
