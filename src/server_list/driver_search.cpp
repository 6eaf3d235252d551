/*
 * Searches the driver names of many servers and shows the matches as table rows. DriverDirectory
 * keeps the folded names roster by roster, and DriverResultsModel holds its rows as pointers into
 * that directory or into its own list of friends seen nowhere. New rosters, a new search or a
 * change of friends therefore refill the rows inside a model reset, before a view can follow an
 * old pointer. Cell values are not stored: they are read from the server records whenever a view
 * asks.
 */
#include "server_list/driver_search.h"

#include "core/driver_name.h"

#include <QSet>

#include <algorithm>

namespace lapwire::list {

DriverDirectory::DriverDirectory(const core::RosterList& rosters)
{
    update(rosters);
}

void DriverDirectory::update(const core::RosterList& rosters)
{
    // Rosters are matched by position alone: a shorter list drops the tail, and two rosters that
    // swap places are both folded again.
    rosters_.resize(rosters.size());
    for (std::size_t i = 0; i < rosters.size(); ++i) {
        const core::ServerRoster& now = rosters[i];
        Roster& known = rosters_[i];
        // Lists that share their data compare equal at once; only a list rebuilt with the same
        // names is compared name by name, which still costs less than folding them.
        if (known.server == now.server && known.state == now.state && known.drivers == now.drivers) {
            continue;
        }
        // Recorded even for a roster that has not answered, so that the next update finds it
        // unchanged and skips it.
        known.server = now.server;
        known.state = now.state;
        known.drivers = now.drivers;
        known.entries.clear();
        // A roster without an answer is left with no entries, which keeps it out of every search.
        if (now.state != core::ServerRoster::State::answered) {
            continue;
        }
        known.entries.reserve(static_cast<std::size_t>(now.drivers.size()));
        for (const QString& driver : now.drivers) {
            // The index stays right for kept entries because they are kept only while their roster
            // stays at the same place.
            known.entries.push_back(Entry{driver, core::driver_name_key(driver), i});
        }
        names_folded_ += known.entries.size();
    }
}

std::vector<const DriverDirectory::Entry*> DriverDirectory::find(const QString& search_text) const
{
    const QString key = core::driver_name_key(search_text);
    std::vector<const Entry*> found;
    for (const Roster& roster : rosters_) {
        for (const Entry& entry : roster.entries) {
            // An empty key is contained in every name, which is how an empty search comes to list
            // every driver.
            if (entry.folded.contains(key)) {
                found.push_back(&entry);
            }
        }
    }
    return found;
}

DriverResultsModel::DriverResultsModel(QObject* parent) : QAbstractTableModel(parent) {}

void DriverResultsModel::set_headings(const QStringList& headings)
{
    headings_ = headings;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void DriverResultsModel::set_lock_symbol_shown(bool shown)
{
    lock_symbol_shown_ = shown;
}

void DriverResultsModel::set_rosters(core::RosterList rosters)
{
    // The reset has to begin before the update, which may free the entries that shown_ points to.
    // The rosters are replaced first because each entry's index is looked up in rosters_ later.
    beginResetModel();
    rosters_ = std::move(rosters);
    directory_.update(rosters_);
    find_rows();
    endResetModel();
}

void DriverResultsModel::set_search(const QString& search_text)
{
    beginResetModel();
    search_text_ = search_text;
    find_rows();
    endResetModel();
}

void DriverResultsModel::set_friends_only(const QStringList& friend_names)
{
    beginResetModel();
    friends_only_ = true;
    friends_.clear();
    QSet<QString> keys;
    for (const QString& name : friend_names) {
        QString key = core::driver_name_key(name);
        // Names that fold to the same key count as one friend under the first spelling given. An
        // empty key is dropped, so friends_count() may be smaller than the list passed in.
        if (!key.isEmpty() && !keys.contains(key)) {
            keys.insert(key);
            friends_.push_back(FriendName{name, std::move(key)});
        }
    }
    find_rows();
    endResetModel();
}

void DriverResultsModel::set_all_drivers()
{
    beginResetModel();
    friends_only_ = false;
    friends_.clear();
    find_rows();
    endResetModel();
}

void DriverResultsModel::set_not_seen_text(const QString& text)
{
    not_seen_text_ = text;
    // Only rows of friends seen nowhere show this text. When there is one, shown_ holds it too, so
    // the last row's index is valid.
    if (!not_seen_.empty()) {
        emit dataChanged(index(0, ServerColumn), index(rowCount() - 1, ServerColumn));
    }
}

// Rebuilds the rows from the current state; callers wrap it in a model reset. Clearing not_seen_
// can leave old pointers in shown_, so both branches replace shown_ before anything reads it. With
// friends only off, the driving count stays zero.
void DriverResultsModel::find_rows()
{
    not_seen_.clear();
    friends_driving_ = 0;
    if (friends_only_) {
        find_friend_rows();
    } else {
        shown_ = directory_.find(search_text_);
    }
}

// Collects one row per friend and server, sorts them by folded name, then appends the friends
// found nowhere. If server 0 lists Ann twice and server 1 lists her once, she gets two rows, one
// for each server, but adds only one to friends_driving_.
void DriverResultsModel::find_friend_rows()
{
    using Entry = DriverDirectory::Entry;
    QSet<QString> keys;
    for (const FriendName& friend_name : friends_) {
        keys.insert(friend_name.key);
    }
    const QString search_key = core::driver_name_key(search_text_);
    // Whether a friend is driving does not depend on the search, which only narrows the rows.
    QSet<QString> seen;
    shown_.clear();
    // No directory entry carries this value, so the first friend found always starts a new roster.
    std::size_t roster = DriverDirectory::NO_ROSTER;
    QSet<QString> on_roster;
    // An empty search returns every entry grouped by roster, so a change of index is enough to
    // tell that the next server has begun.
    for (const Entry* entry : directory_.find(QString())) {
        if (!keys.contains(entry->folded)) {
            continue;
        }
        // Noted before the search test; otherwise a driving friend whom the search hides would be
        // missing from the count.
        seen.insert(entry->folded);
        if (entry->roster != roster) {
            roster = entry->roster;
            on_roster.clear();
        }
        // Drops a second listing of the same name on this server, and names the search does not
        // match.
        if (on_roster.contains(entry->folded) || !entry->folded.contains(search_key)) {
            continue;
        }
        on_roster.insert(entry->folded);
        shown_.push_back(entry);
    }
    // By name, and one name's servers in roster order.
    std::stable_sort(shown_.begin(), shown_.end(),
                     [](const Entry* a, const Entry* b) { return a->folded < b->folded; });
    // Counts distinct folded names, not rows, so a friend's name found on three servers adds one.
    friends_driving_ = static_cast<std::size_t>(seen.size());

    for (const FriendName& friend_name : friends_) {
        // The search narrows these rows as well, without touching the driving count.
        if (!seen.contains(friend_name.key) && friend_name.key.contains(search_key)) {
            not_seen_.push_back(Entry{friend_name.name, friend_name.key, DriverDirectory::NO_ROSTER});
        }
    }
    std::stable_sort(not_seen_.begin(), not_seen_.end(),
                     [](const Entry& a, const Entry& b) { return a.folded < b.folded; });
    // Pointers into not_seen_ only now that it has stopped growing.
    for (const Entry& entry : not_seen_) {
        // Appended after the drivers were sorted, which keeps these friends below them whatever
        // their names.
        shown_.push_back(&entry);
    }
}

void DriverResultsModel::refresh_values()
{
    // With no rows there is no last row to build an index from, so nothing is announced.
    if (!shown_.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    }
}

QString DriverResultsModel::driver(int row) const
{
    return row >= 0 && row < rowCount() ? shown_[static_cast<std::size_t>(row)]->driver : QString();
}

std::shared_ptr<core::ServerRecord> DriverResultsModel::server(int row) const
{
    if (row < 0 || row >= rowCount()) {
        return nullptr;
    }
    const std::size_t roster = shown_[static_cast<std::size_t>(row)]->roster;
    // The marker is not a position in rosters_, so it has to be tested before the lookup.
    return roster == DriverDirectory::NO_ROSTER ? nullptr : rosters_[roster].server;
}

bool DriverResultsModel::not_seen(int row) const
{
    return row >= 0 && row < rowCount() && shown_[static_cast<std::size_t>(row)]->roster == DriverDirectory::NO_ROSTER;
}

int DriverResultsModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so any valid parent has zero rows.
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int DriverResultsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DriverResultsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    const DriverDirectory::Entry& entry = *shown_[static_cast<std::size_t>(index.row())];
    // Has to come before the record is looked up, because such an entry has no roster to index.
    if (entry.roster == DriverDirectory::NO_ROSTER) {
        return not_seen_data(index, role);
    }
    const core::ServerRecord& server = *rosters_[entry.roster].server;
    // Answered for every column, so a delegate can ask any cell of the row.
    if (role == ProtectedRole) {
        return server.password_protected;
    }
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) {
        // The two name columns return no alignment here and keep the view's default.
        if (role == Qt::TextAlignmentRole && index.column() != DriverColumn && index.column() != ServerColumn) {
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        }
        return {};
    }
    switch (index.column()) {
    case LockColumn:
        // A screen reader gets the lock column's heading instead of the symbol, even when the
        // symbol is switched off.
        if (role == Qt::AccessibleTextRole) {
            return server.password_protected ? headings_.value(LockColumn) : QString();
        }
        return server.password_protected && lock_symbol_shown_ ? QStringLiteral("🔴") : QString();
    case DriverColumn:
        return entry.driver;
    case ServerColumn:
        return server.name;
    case PlayersColumn:
        return server.players;
    case PingColumn:
        return server.ping_text();
    default:
        return {};
    }
}

// Takes over from data() for entries marked NO_ROSTER, so it must not look up a server record.
QVariant DriverResultsModel::not_seen_data(const QModelIndex& index, int role) const
{
    // A friend seen on no server: the name and what the server cell says, nothing else.
    if (role == ProtectedRole) {
        return false;
    }
    if (role == Qt::TextAlignmentRole) {
        return index.column() != DriverColumn && index.column() != ServerColumn
            ? QVariant::fromValue(Qt::Alignment(Qt::AlignCenter))
            : QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) {
        return {};
    }
    switch (index.column()) {
    case DriverColumn:
        return shown_[static_cast<std::size_t>(index.row())]->driver;
    case ServerColumn:
        return not_seen_text_;
    default:
        return QString();
    }
}

QVariant DriverResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        // As the server list's headings: the names on the left, the lock and the numbers centred.
        const bool left = section == DriverColumn || section == ServerColumn;
        return QVariant::fromValue(left ? Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter)
                                        : Qt::Alignment(Qt::AlignCenter));
    }
    // QStringList::value() gives an empty string for a section without a heading, so headings may
    // be set late.
    return role == Qt::DisplayRole ? headings_.value(section) : QVariant();
}

Qt::ItemFlags DriverResultsModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

}  // namespace lapwire::list
