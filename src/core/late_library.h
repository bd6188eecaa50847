#pragma once

#include <QLibrary>
#include <QString>

namespace lanqi {

// A shared library that one feature needs (the feedback mail, workbooks),
// opened the first time the feature is used instead of when the program
// starts. Every library linked to a program is loaded and bound before
// main() runs; these bring a score of libraries of their own (TLS, LDAP,
// SSH ...), which cost every start, every picture and every batch worker
// about a fifth of that time.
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

// A late library's functions, each named once in a list macro of the form
//   #define ZIP_FUNCTIONS(F) F(zip_open_from_source, open_from_source) F(...)
// (the function's own name, the member's). LANQI_LATE_API(ZipApi, zipApi,
// "libzip.so.4", ZIP_FUNCTIONS) defines struct ZipApi with a pointer of the
// right type for each, and `const ZipApi *zipApi(QString *why)`, which
// opens the library on its first call (see lateApi()).
#define LANQI_LATE_MEMBER(function, member) decltype(&::function) member = nullptr;
#define LANQI_LATE_FIND(function, member) library.find(api.member, #function) &&
#define LANQI_LATE_API(Api, getter, fileName, LIST)                                                                    \
    struct Api {                                                                                                       \
        LIST(LANQI_LATE_MEMBER)                                                                                        \
    };                                                                                                                 \
    const Api *getter(QString *why)                                                                                    \
    {                                                                                                                  \
        return ::lanqi::lateApi<Api>(                                                                                  \
            fileName, [](::lanqi::LateLibrary &library, Api &api) { return LIST(LANQI_LATE_FIND) true; }, why);        \
    }

} // namespace lanqi
