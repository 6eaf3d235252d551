/*
 * Turns the list of recently joined servers into table rows that are worked out ahead of time, so
 * data() just reads what is stored. row_for() builds a row from the list entry, the last live
 * status handed in and a clock reading. The rows are a copy matched to the list by position, so
 * refresh() has to run after the list changes, or rows and list stop lining up.
 */
#include "favorites/recent_model.h"

#include <utility>

namespace lapwire::favorites {

QString joined_ago_text(const QDateTime& then, const QDateTime& now, const core::Translate& t)
{
    // Checked first because secsTo() gives 0 for an invalid time, which would read as "just now".
    if (!then.isValid() || !now.isValid()) {
        return {};
    }
    constexpr qint64 MINUTE = 60;
    constexpr qint64 HOUR = 60 * MINUTE;
    constexpr qint64 DAY = 24 * HOUR;
    const qint64 seconds = then.secsTo(now);
    if (seconds < MINUTE) {
        return t(QStringLiteral("just_now"));
    }
    if (seconds < HOUR) {
        return t(QStringLiteral("minutes_ago")).arg(seconds / MINUTE);
    }
    if (seconds < DAY) {
        return t(QStringLiteral("hours_ago")).arg(seconds / HOUR);
    }
    // One day has a text of its own, so the count below starts at 2. Division drops the remainder:
    // 36 hours is one day ago, and 71 hours is 2 days ago.
    if (seconds < 2 * DAY) {
        return t(QStringLiteral("one_day_ago"));
    }
    if (seconds < 30 * DAY) {
        return t(QStringLiteral("days_ago")).arg(seconds / DAY);
    }
    return then.toLocalTime().date().toString(t(QStringLiteral("date_format")));
}

RecentModel::RecentModel(const RecentServers& recent, core::Translate t, Clock clock, QObject* parent)
    : QAbstractTableModel(parent), recent_(recent), t_(std::move(t)), clock_(std::move(clock))
{
    // One clock reading serves all the rows, so their ages are counted from the same moment.
    const QDateTime now = clock_();
    for (std::size_t i = 0; i < recent_.size(); ++i) {
        rows_.push_back(row_for(i, now));
    }
}

void RecentModel::set_headings(const QStringList& headings)
{
    headings_ = headings;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void RecentModel::set_live_status(const core::ServerIndex& index, bool servers_loaded)
{
    live_index_ = index;
    servers_loaded_ = servers_loaded;
    refresh();
}

RecentModel::Row RecentModel::row_for(std::size_t index, const QDateTime& now) const
{
    const RecentServer& server = recent_.at(index);
    Row row;
    row.key = server.address_key();
    // A server that sent no name is known by its address.
    row.name = server.name.trimmed().isEmpty() ? server.ip + u':' + QString::number(server.port) : server.name;
    row.live = live_state(live_index_, servers_loaded_, server.ip, QString::number(server.port));
    row.joined = server.joined;
    row.joined_text = joined_ago_text(server.joined, now, t_);
    return row;
}

void RecentModel::refresh()
{
    const QDateTime now = clock_();
    // Keys are compared position by position. With rows A, B, C, joining C again makes the list C,
    // A, B, which differs at the first row. Comparing sizes first keeps at(i) within the list.
    bool same_servers = rows_.size() == recent_.size();
    for (std::size_t i = 0; same_servers && i < rows_.size(); ++i) {
        same_servers = rows_[i].key == recent_.at(i).address_key();
    }
    if (!same_servers) {
        beginResetModel();
        rows_.clear();
        for (std::size_t i = 0; i < recent_.size(); ++i) {
            rows_.push_back(row_for(i, now));
        }
        endResetModel();
        return;
    }
    // No reset here, so views keep their selection and scroll position.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        rows_[i] = row_for(i, now);
    }
    // With no rows the last index would be row -1, which is not a valid range to announce.
    if (!rows_.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    }
}

int RecentModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RecentModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RecentModel::data(const QModelIndex& index, int role) const
{
    // Indexes that are invalid, out of range or from another model stop here, so the row lookup
    // below stays in bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (index.column()) {
        case NameColumn:
            return row.name;
        case PlayersColumn:
            return row.live.players;
        case JoinedColumn:
            return row.joined_text;
        default:
            return QString();
        }
    // This role and the next two ignore the column, so a caller can ask any cell of the row.
    case StatusRole:
        return static_cast<int>(row.live.status);
    case JoinedRole:
        return row.joined;
    case AddressRole:
        return row.key;
    case Qt::TextAlignmentRole:
        if (index.column() == StatusColumn || index.column() == PlayersColumn) {
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        }
        return {};
    default:
        return {};
    }
}

QVariant RecentModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        // value() gives an empty string when no heading has been set for the section.
        return headings_.value(section);
    }
    if (role == Qt::TextAlignmentRole) {
        const bool centred = section == StatusColumn || section == PlayersColumn;
        return QVariant::fromValue(centred ? Qt::Alignment(Qt::AlignCenter)
                                           : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    }
    return {};
}

}  // namespace lapwire::favorites
