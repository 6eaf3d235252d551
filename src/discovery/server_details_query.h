#pragma once

#include "discovery/a2s_query.h"

#include <QObject>
#include <QString>

#include <chrono>

namespace lapwire::discovery {

class BackgroundQuery;

// Asks one server for its details (A2S_INFO, A2S_PLAYER, A2S_RULES) on a worker thread. A new
// request, cancel() or the end of this object cancel the one running; its answer never arrives.
class ServerDetailsQuery final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds DEFAULT_DEADLINE = std::chrono::seconds(3);

    explicit ServerDetailsQuery(QObject* parent = nullptr);

    void ask(const QString& ip, int query_port, std::chrono::milliseconds deadline = DEFAULT_DEADLINE);
    void cancel();
    bool asking() const;

signals:
    // Each part is missing when the server did not give it in time.
    void answered(const ServerDetails& details);

private:
    BackgroundQuery* query_ = nullptr;
};

}  // namespace lapwire::discovery
