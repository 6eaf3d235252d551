/*
 * Loads the checked-in PEM files from the directory compiled in as LAPWIRE_TEST_CERT_DIR, reading
 * them again on each call; a file that cannot be opened ends the whole test program.
 */
#include "support/test_certificates.h"

#include <QFile>
#include <QSslConfiguration>

namespace {
QByteArray read_cert_file(const char* name)
{
    QFile file(QStringLiteral(LAPWIRE_TEST_CERT_DIR "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("missing test certificate %s", name);
    }
    return file.readAll();
}
}  // namespace

QSslCertificate test_ca_certificate()
{
    return QSslCertificate(read_cert_file("ca.pem"));
}
QSslCertificate test_server_certificate()
{
    return QSslCertificate(read_cert_file("server.pem"));
}
QSslKey test_server_key()
{
    return QSslKey(read_cert_file("server.key"), QSsl::Rsa);
}
QSslCertificate untrusted_certificate()
{
    return QSslCertificate(read_cert_file("untrusted.pem"));
}
QSslKey untrusted_key()
{
    return QSslKey(read_cert_file("untrusted.key"), QSsl::Rsa);
}

void trust_test_ca_in_this_process()
{
    // This is a copy, so the extended configuration must be set back; sockets that already exist
    // keep the one they have.
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificate(test_ca_certificate());
    QSslConfiguration::setDefaultConfiguration(config);
}
