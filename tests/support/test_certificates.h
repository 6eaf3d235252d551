#pragma once

#include <QSslCertificate>
#include <QSslKey>

// The checked-in test certificates (certs/make-certs.sh).
QSslCertificate test_ca_certificate();
QSslCertificate test_server_certificate();  // 127.0.0.1 and localhost, signed by the test CA
QSslKey test_server_key();
QSslCertificate untrusted_certificate();  // self-signed, trusted by no test
QSslKey untrusted_key();

// Adds the test CA to this process's default TLS configuration, on top of the system's roots.
void trust_test_ca_in_this_process();
