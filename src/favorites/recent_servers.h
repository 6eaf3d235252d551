#pragma once

#include "favorites/recent_store.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <vector>

namespace lapwire::favorites {

// The recently joined servers for the whole run, and the file they live in. A file that could not
// be used at start-up, whole or in part, is copied aside before the first save replaces it. Knows
// no widget.
class RecentServers final {
public:
    explicit RecentServers(QString recent_file);

    // Reads the file. Returns the lines for the caller to print: one when the file cannot be used,
    // one for each entry left out.
    QStringList load();
    // Writes the whole list. Returns the failure, or nothing on success.
    std::optional<RecentFailure> save();

    const std::vector<RecentServer>& servers() const { return servers_; }
    std::size_t size() const { return servers_.size(); }
    const RecentServer& at(std::size_t index) const { return servers_.at(index); }
    bool file_kept_aside_at_save() const { return keep_aside_; }
    const QString& file() const { return file_; }

    // A join of this server at `when`: it goes to the top with this name and time, leaving its
    // older entry; the oldest beyond MAX_RECENT_SERVERS is dropped. `query_port` is 0 when not
    // known. False (nothing changes) for an address or port that could never be joined.
    bool record_join(const QString& name, const QString& ip, int port,
                     const QDateTime& when = QDateTime::currentDateTimeUtc(), int query_port = 0);
    void clear() { servers_.clear(); }

private:
    QString file_;
    std::vector<RecentServer> servers_;
    bool keep_aside_ = false;
};

}  // namespace lapwire::favorites
