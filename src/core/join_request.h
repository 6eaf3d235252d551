#pragma once

#include <QString>

namespace lapwire::core {

// What a join needs: the server's address and game port as given, the password (empty when
// none) and the server's name for messages. The password is never printed or shown.
struct JoinRequest final {
    QString ip;
    QString port;
    QString password;
    QString name = {};
};

}  // namespace lapwire::core
