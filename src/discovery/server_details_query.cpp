/*
 * Runs one details query on a worker thread through BackgroundQuery and emits the result as
 * answered(); cancelling and the running state are passed straight through.
 */
#include "discovery/server_details_query.h"

#include "discovery/background_query.h"

namespace lapwire::discovery {

ServerDetailsQuery::ServerDetailsQuery(QObject* parent) : QObject(parent), query_(new BackgroundQuery(this)) {}

void ServerDetailsQuery::ask(const QString& ip, int query_port, std::chrono::milliseconds deadline)
{
    query_->run([this, ip, query_port, deadline](const BackgroundQuery::Run& run) {
        ServerDetails details = query_a2s_details(ip, query_port, deadline, &run.cancel());
        // The worker emits nothing itself; the signal goes out when the returned function is
        // called.
        return [this, details = std::move(details)] { emit answered(details); };
    });
}

void ServerDetailsQuery::cancel()
{
    query_->cancel();
}

bool ServerDetailsQuery::asking() const
{
    return query_->running();
}

}  // namespace lapwire::discovery
