#pragma once
// Throwaway certificates for the loopback TLS servers, made with openssl in a
// folder the test owns: a certificate authority the test trusts by name, a
// certificate for 127.0.0.1 it issued, and one for 127.0.0.1 signed by itself
// that nobody trusts. The program is pointed at the authority through its
// settings; certificate checks stay on.
#include <QString>
#include <optional>

namespace lanqi::test {

struct TestCertificates {
    QString caFile;          // the authority's certificate, PEM
    QString certificateFile; // 127.0.0.1, issued by the authority
    QString keyFile;
    QString selfSignedFile; // 127.0.0.1, signed by itself
    QString selfSignedKeyFile;

    // Nullopt when openssl is not installed or fails.
    static std::optional<TestCertificates> make(const QString &dir);
};

} // namespace lanqi::test
