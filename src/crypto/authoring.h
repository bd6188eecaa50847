#pragma once
// Making DIY module packages from a plain template file: five header lines
// (see package.h) followed by the template.
//
// The maker rewrites line 1 with the package's line count and the marker word
// (so the template itself carries no trace of either), checks lines 2 to 5,
// writes every line end as CR LF, encodes GB18030 and enciphers. Line 1 of the
// source may be empty or an old count code; it is replaced either way.
#include "crypto/package.h"

#include <QByteArray>
#include <QString>

namespace lanqi::diy {

struct PackResult {
    QByteArray package; // the enciphered package
    QByteArray plain;   // what it deciphers to
    QString error;      // why the source was refused; empty on success
    bool ok() const { return error.isEmpty(); }
};

// Refuses a source the loader would misread: a header code it would ignore
// (lines 2 to 4 are matched exactly, line 5 may hold only switch codes), a
// template body that is empty or holds the text of a header line (the loader
// would cut it out of the template), or a package over MaxPackageBytes.
// Line ends may be CR LF, LF or CR; a source that ends without a line break
// gives a package that ends without one. Loading the package gives five CR LF
// followed by the body, less any marker word the author put there himself.
PackResult pack(const QString &source, const Secrets &secrets = Secrets::fromSettings());

// A template file's text: UTF-8 when it starts with the UTF-8 byte-order mark,
// otherwise GB18030 like every text file of the program (and like the text that
// unpacking writes).
QString decodeTemplateFile(const QByteArray &bytes);

} // namespace lanqi::diy
