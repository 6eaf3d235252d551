/*
 * Keeps a searchable directory of the drivers on each server and shows it as a flat table, either
 * of all drivers or of friends alone. New rosters go through DriverDirectory::update, which folds
 * names again only for rosters that changed; the model then refills shown_, the pointers to the
 * entries behind its rows. With a sort column set, the whole sorted directory is cached in
 * ordered_ and a search merely filters it. An update can replace the entries that shown_ and
 * ordered_ point to, so both are put right before the model reset ends.
 */
#include "server_list/driver_search.h"

#include "core/driver_name.h"
#include "server_list/sort_order.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>
#include <iterator>

namespace lapwire::list {

DriverDirectory::DriverDirectory(const core::RosterList& rosters)
{
    update(rosters);
}

// Returns the indexes of changed rosters in ascending order, which merge_into_order relies on when
// it sizes its table by the last one. Going from 5 rosters to 3 with roster 1 changed gives 1, 3,
// 4.
std::vector<std::size_t> DriverDirectory::update(const core::RosterList& rosters)
{
    std::vector<std::size_t> changed;
    const std::size_t before = rosters_.size();
    rosters_.resize(rosters.size());
    for (std::size_t i = 0; i < rosters.size(); ++i) {
        const core::ServerRoster& now = rosters[i];
        Roster& known = rosters_[i];
        // Lists that share their data compare equal at once; only a list rebuilt with the same
        // names is compared name by name, which still costs less than folding them.
        if (known.server == now.server && known.state == now.state && known.drivers == now.drivers) {
            // Skipping leaves this roster's entries where they are, as the pointers kept in
            // ordered_ require. The server is compared as a pointer, so numbers that change inside
            // the same record do not count as a change.
            continue;
        }
        changed.push_back(i);
        known.server = now.server;
        known.state = now.state;
        known.drivers = now.drivers;
        // Emptied before the state is looked at, so a roster without an answer keeps none of its
        // earlier drivers.
        known.entries.clear();
        if (now.state != core::ServerRoster::State::answered) {
            continue;
        }
        known.entries.reserve(static_cast<std::size_t>(now.drivers.size()));
        for (const QString& driver : now.drivers) {
            known.entries.push_back(Entry{driver, core::driver_name_key(driver), i});
        }
        names_folded_ += known.entries.size();
    }
    for (std::size_t i = rosters.size(); i < before; ++i) {
        changed.push_back(i);
    }
    return changed;
}

// Matches anywhere in the folded name. An empty key is contained in every name and yields the
// whole directory, roster by roster. The pointers hold until update rebuilds the roster they point
// into.
std::vector<const DriverDirectory::Entry*> DriverDirectory::find(const QString& search_text) const
{
    const QString key = core::driver_name_key(search_text);
    std::vector<const Entry*> found;
    for (const Roster& roster : rosters_) {
        for (const Entry& entry : roster.entries) {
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

void DriverResultsModel::set_rosters(core::RosterList rosters, const core::FriendsOnServers& friends_on)
{
    // The reset opens before anything changes, because update may destroy entries that shown_
    // still points to; find_rows replaces those pointers before it closes.
    beginResetModel();
    rosters_ = std::move(rosters);
    const std::vector<std::size_t> changed = directory_.update(rosters_);
    // Taken before the merge: ranked stores the friend mark with each row, and merged rows must be
    // marked by the same friends as the rows already in order.
    if (take_friends(friends_on)) {
        ordered_valid_ = false;  // other drivers carry the mark now
    }
    // By name the drivers of unchanged rosters keep their places; by a server's numbers, which
    // change in place, the order is made afresh.
    if (ordered_valid_ && sort_column_ == DriverColumn) {
        merge_into_order(changed);
    } else {
        ordered_valid_ = false;
    }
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

// Replaces the friends, dropping empty keys and repeats of a key already seen. The result tells
// whether the set of keys differs, since that alone moves the marks. A friend who merely changed
// servers gives false, though the new seats are stored.
bool DriverResultsModel::take_friends(const core::FriendsOnServers& friends_on)
{
    friends_.clear();
    QSet<QString> keys;
    for (const core::FriendsOnServers::Whereabouts& listed : friends_on.friends) {
        if (!listed.key.isEmpty() && !keys.contains(listed.key)) {
            keys.insert(listed.key);
            friends_.push_back(listed);
        }
    }
    if (keys == friend_keys_) {
        return false;
    }
    friend_keys_ = std::move(keys);
    return true;
}

void DriverResultsModel::set_friends_on(const core::FriendsOnServers& friends_on)
{
    beginResetModel();
    if (take_friends(friends_on)) {
        ordered_valid_ = false;
    }
    find_rows();
    endResetModel();
}

void DriverResultsModel::set_friends_only()
{
    beginResetModel();
    friends_only_ = true;
    find_rows();
    endResetModel();
}

void DriverResultsModel::set_friend_text(const QString& text)
{
    friend_text_ = text;
}

bool DriverResultsModel::entry_is_friend(const DriverDirectory::Entry& entry) const
{
    // A friend seen nowhere is one whatever the marks say.
    return entry.roster == DriverDirectory::NO_ROSTER || friend_keys_.contains(entry.folded);
}

bool DriverResultsModel::is_friend(int row) const
{
    return row >= 0 && row < rowCount() && entry_is_friend(*shown_[static_cast<std::size_t>(row)]);
}

void DriverResultsModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount) {
        return;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Needed to move the persistent indexes below: a row is recognised again by the address of its
    // entry.
    const std::vector<const DriverDirectory::Entry*> before = shown_;
    sort_column_ = column;
    sort_order_ = order;
    ordered_valid_ = false;
    // find_rows would rebuild the friends' own entries here, and the addresses in `before` would
    // no longer stand for the same rows. The directory's entries are not touched by sorting, so
    // the other view can use it.
    if (friends_only_) {
        order_rows();  // the rows stay the same entries, in another order
    } else {
        find_rows();  // the directory's entries, in the new order
    }
    QHash<const DriverDirectory::Entry*, int> row_of;
    row_of.reserve(static_cast<qsizetype>(shown_.size()));
    for (std::size_t row = 0; row < shown_.size(); ++row) {
        row_of.insert(shown_[row], static_cast<int>(row));
    }
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    // If the entry of row 3 now stands at row 0, an index on row 3 moves to row 0 in the same
    // column.
    for (const QModelIndex& index : from) {
        const int row = row_of.value(before[static_cast<std::size_t>(index.row())], -1);
        to.append(row >= 0 ? this->index(row, index.column()) : QModelIndex());
    }
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

DriverResultsModel::Ranked DriverResultsModel::ranked(const DriverDirectory::Entry* entry) const
{
    // Whether a row is a friend's is looked up once, not in every comparison.
    return Ranked{entry, entry->roster, entry_is_friend(*entry)};
}

// Sorts the friends' rows in place. Those who are driving come ahead of those seen nowhere, and
// the two stretches are sorted apart, so the latter stay at the bottom whatever the column or
// direction.
void DriverResultsModel::order_rows()
{
    if (sort_column_ < 0) {
        return;
    }
    std::vector<Ranked> rows;
    rows.reserve(shown_.size());
    for (const DriverDirectory::Entry* entry : shown_) {
        rows.push_back(ranked(entry));
    }
    const auto cmp = [this](const Ranked& a, const Ranked& b) { return comes_before(a, b); };
    const auto not_seen_start = std::find_if(
        rows.begin(), rows.end(), [](const Ranked& row) { return row.entry->roster == DriverDirectory::NO_ROSTER; });
    std::sort(rows.begin(), not_seen_start, cmp);
    std::sort(not_seen_start, rows.end(), cmp);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        shown_[row] = rows[row].entry;
    }
}

void DriverResultsModel::make_order()
{
    ordered_.clear();
    for (const DriverDirectory::Entry* entry : directory_.find(QString())) {
        ordered_.push_back(ranked(entry));
    }
    std::sort(ordered_.begin(), ordered_.end(),
              [this](const Ranked& a, const Ranked& b) { return comes_before(a, b); });
    ordered_valid_ = true;
}

// Brings ordered_ up to date without sorting all of it. This needs an order that was valid before
// the update and a sort by driver: the rows that stay are then still in sequence, and just the
// changed rosters' drivers are sorted and merged in.
void DriverResultsModel::merge_into_order(const std::vector<std::size_t>& changed)
{
    if (changed.empty()) {
        return;
    }
    // The changed rosters' drivers leave (their entries may be gone), and come back sorted.
    std::vector<char> is_changed(changed.back() + 1, 0);
    for (const std::size_t roster : changed) {
        is_changed[roster] = 1;
    }
    // Reads the roster number copied into the row, not the entry. With rosters 1 and 4 changed
    // there are five flags; a row of roster 7 lies beyond them and stays.
    std::erase_if(ordered_, [&is_changed](const Ranked& row) {
        return row.roster < is_changed.size() && is_changed[row.roster];
    });
    std::vector<Ranked> fresh;
    for (const std::size_t roster : changed) {
        // An index past the end is a roster that was dropped: its rows have left and nothing
        // replaces them.
        if (roster < rosters_.size()) {
            for (const DriverDirectory::Entry& entry : directory_.entries_of(roster)) {
                fresh.push_back(ranked(&entry));
            }
        }
    }
    const auto cmp = [this](const Ranked& a, const Ranked& b) { return comes_before(a, b); };
    std::sort(fresh.begin(), fresh.end(), cmp);
    std::vector<Ranked> merged;
    merged.reserve(ordered_.size() + fresh.size());
    std::merge(ordered_.begin(), ordered_.end(), fresh.begin(), fresh.end(), std::back_inserter(merged), cmp);
    ordered_ = std::move(merged);
}

bool DriverResultsModel::in_found_order(const Ranked& first, const Ranked& second)
{
    // By roster, and within one in the order its server sent them (the entries of a roster lie in
    // that order); the friends seen nowhere lie in the order of their names.
    if (first.roster != second.roster) {
        return first.roster < second.roster;
    }
    return std::less<>()(first.entry, second.entry);
}

// By driver, friends lead in both directions and the name follows; by another column the server's
// value decides first, then friends, then the name. Ending in in_found_order means two different
// rows never tie, so std::sort, which is not stable, still gives a repeatable order.
bool DriverResultsModel::comes_before(const Ranked& first, const Ranked& second) const
{
    const DriverDirectory::Entry* a = first.entry;
    const DriverDirectory::Entry* b = second.entry;
    const bool descending = sort_order_ == Qt::DescendingOrder;
    const auto by_name = [a, b] {
        const int folded = compare_code_points(a->folded, b->folded);
        return folded != 0 ? folded : compare_code_points(a->driver, b->driver);
    };
    // Negative when only `a` is a friend.
    const int friends = int(second.is_friend) - int(first.is_friend);
    if (sort_column_ == DriverColumn) {
        if (friends != 0) {
            return friends < 0;
        }
        if (const int name = by_name(); name != 0) {
            return descending ? name > 0 : name < 0;
        }
        return in_found_order(first, second);
    }
    int by_column = 0;
    // A friend seen nowhere has no server to read, so by_column stays 0 and the name decides.
    if (a->roster != DriverDirectory::NO_ROSTER && b->roster != DriverDirectory::NO_ROSTER) {
        const core::ServerRecord& x = *rosters_[a->roster].server;
        const core::ServerRecord& y = *rosters_[b->roster].server;
        const auto three_way = [](auto p, auto q) { return p < q ? -1 : (q < p ? 1 : 0); };
        switch (sort_column_) {
        case LockColumn:
            by_column = three_way(int(x.password_protected), int(y.password_protected));
            break;
        case ServerColumn:
            by_column = compare_code_points(x.name, y.name);
            break;
        case PlayersColumn:
            // An unknown count stands as -1, below the 0 of an empty server.
            by_column = three_way(x.player_count.value_or(-1), y.player_count.value_or(-1));
            break;
        case PingColumn:
            // No ping sorts as the slowest.
            by_column = three_way(x.ping && *x.ping >= 0 ? *x.ping : 9999, y.ping && *y.ping >= 0 ? *y.ping : 9999);
            break;
        default:
            break;
        }
    }
    if (by_column != 0) {
        // Only the server's value turns round with the direction. Descending by players, 12
        // against 20 gives -1 and so false, and the 20 goes first. Ties go on to friends first and
        // names ascending either way.
        return descending ? by_column > 0 : by_column < 0;
    }
    if (friends != 0) {
        return friends < 0;
    }
    if (const int name = by_name(); name != 0) {
        return name < 0;
    }
    return in_found_order(first, second);
}

void DriverResultsModel::set_all_drivers()
{
    beginResetModel();
    friends_only_ = false;
    friend_rows_.clear();
    find_rows();
    endResetModel();
}

void DriverResultsModel::set_not_seen_text(const QString& text)
{
    not_seen_text_ = text;
    if (!not_seen_.empty()) {
        emit dataChanged(index(0, ServerColumn), index(rowCount() - 1, ServerColumn));
    }
}

// Fills shown_ for the present view, search and order. It sends no signals, so callers wrap it in
// a model reset or a layout change. The counts are zeroed first and stay 0 while all drivers are
// shown.
void DriverResultsModel::find_rows()
{
    not_seen_.clear();
    friends_driving_ = 0;
    friends_matching_ = 0;
    if (friends_only_) {
        find_friend_rows();
        order_rows();
    } else if (sort_column_ < 0) {
        shown_ = directory_.find(search_text_);
    } else {
        // The drivers in order, narrowed by the search: a keystroke sorts nothing.
        if (!ordered_valid_) {
            // The friends view does not use this order, so one that went out of date there is
            // rebuilt only when all drivers are shown again.
            make_order();
        }
        const QString key = core::driver_name_key(search_text_);
        shown_.clear();
        shown_.reserve(key.isEmpty() ? ordered_.size() : 0);
        for (const Ranked& row : ordered_) {
            if (key.isEmpty() || row.entry->folded.contains(key)) {
                shown_.push_back(row.entry);
            }
        }
    }
}

// Gives each friend who passes the search one row per seat that still holds, or a single row in
// not_seen_. It expects find_rows to have emptied not_seen_ and the counts. A friend with seats on
// two servers makes two rows but is counted once.
void DriverResultsModel::find_friend_rows()
{
    using Entry = DriverDirectory::Entry;
    // Where each friend drives comes as it was found; only the search narrows it here, so
    // nothing is folded but the search text.
    const QString search_key = core::driver_name_key(search_text_);
    friend_rows_.clear();
    for (const core::FriendsOnServers::Whereabouts& listed : friends_) {
        if (!listed.key.contains(search_key)) {
            continue;
        }
        ++friends_matching_;
        bool driving = false;
        for (const core::FriendsOnServers::Seat& seat : listed.seats) {
            // A seat names its roster by index, so it counts only while that place holds the same
            // server with an answer. A friend whose seats all fail this is listed as seen nowhere.
            if (seat.roster < rosters_.size() && rosters_[seat.roster].server == seat.server &&
                rosters_[seat.roster].state == core::ServerRoster::State::answered) {
                friend_rows_.push_back(Entry{seat.driver, listed.key, seat.roster});
                driving = true;
            }
        }
        if (driving) {
            ++friends_driving_;
        } else {
            not_seen_.push_back(Entry{listed.name, listed.key, DriverDirectory::NO_ROSTER});
        }
    }
    // By name, and one name's servers in roster order.
    const auto by_key = [](const Entry& a, const Entry& b) { return a.folded < b.folded; };
    std::stable_sort(friend_rows_.begin(), friend_rows_.end(), by_key);
    // This also lays not_seen_ out in memory by name, which in_found_order relies on when it
    // compares addresses.
    std::stable_sort(not_seen_.begin(), not_seen_.end(), by_key);
    // Pointers into the rows only now that they have stopped growing.
    shown_.clear();
    shown_.reserve(friend_rows_.size() + not_seen_.size());
    for (const Entry& entry : friend_rows_) {
        shown_.push_back(&entry);
    }
    // These must come last: order_rows takes the first entry without a roster as the start of the
    // second stretch.
    for (const Entry& entry : not_seen_) {
        shown_.push_back(&entry);
    }
}

// Serves server values that changed in place: views are told to read the cells again, but no row
// moves, even when sorted by such a value. Without rows there would be no last index to name.
void DriverResultsModel::refresh_values()
{
    if (!shown_.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    }
}

QString DriverResultsModel::driver(int row) const
{
    return row >= 0 && row < rowCount() ? shown_[static_cast<std::size_t>(row)]->driver : QString();
}

// Null both for a row outside the table and for a friend seen on no server, so callers have to
// test it.
std::shared_ptr<core::ServerRecord> DriverResultsModel::server(int row) const
{
    if (row < 0 || row >= rowCount()) {
        return nullptr;
    }
    const std::size_t roster = shown_[static_cast<std::size_t>(row)]->roster;
    return roster == DriverDirectory::NO_ROSTER ? nullptr : rosters_[roster].server;
}

bool DriverResultsModel::not_seen(int row) const
{
    return row >= 0 && row < rowCount() && shown_[static_cast<std::size_t>(row)]->roster == DriverDirectory::NO_ROSTER;
}

int DriverResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int DriverResultsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DriverResultsModel::data(const QModelIndex& index, int role) const
{
    // Turns away indexes of another model or outside the present rows, since shown_ is then read
    // without a further check.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    const DriverDirectory::Entry& entry = *shown_[static_cast<std::size_t>(index.row())];
    if (entry.roster == DriverDirectory::NO_ROSTER) {
        // Has to come before the roster number is used as an index, because NO_ROSTER has no place
        // in rosters_.
        return not_seen_data(index, role);
    }
    const core::ServerRecord& server = *rosters_[entry.roster].server;
    if (role == ProtectedRole) {
        return server.password_protected;
    }
    if (index.column() == DriverColumn) {
        if (const std::optional<QVariant> mark = friend_mark_data(entry, role)) {
            return *mark;
        }
    }
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) {
        if (role == Qt::TextAlignmentRole && index.column() != DriverColumn && index.column() != ServerColumn) {
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        }
        return {};
    }
    switch (index.column()) {
    case LockColumn:
        // A screen reader gets the column's heading for a protected server, whether or not the
        // symbol is drawn.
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

// No value means the mark has no say in this role and the caller goes on; an empty QVariant is
// itself the answer that there is nothing to show. For a friend "Ann" and the mark text "Friend",
// the accessible text is "Ann. Friend".
std::optional<QVariant> DriverResultsModel::friend_mark_data(const DriverDirectory::Entry& entry, int role) const
{
    if (role != FriendsRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole &&
        role != Qt::AccessibleDescriptionRole) {
        return std::nullopt;
    }
    const bool is_friend = entry_is_friend(entry);
    switch (role) {
    case FriendsRole:
        return is_friend ? QVariant(QStringList{entry.driver}) : QVariant();
    case Qt::AccessibleTextRole:
        // A screen reader says what the mark shows.
        return is_friend && !friend_text_.isEmpty() ? QVariant(entry.driver + QStringLiteral(". ") + friend_text_)
                                                    : QVariant(entry.driver);
    default:
        return is_friend && !friend_text_.isEmpty() ? QVariant(friend_text_) : QVariant();
    }
}

QVariant DriverResultsModel::not_seen_data(const QModelIndex& index, int role) const
{
    // A friend seen on no server: the name with the friends' mark and what the server cell says,
    // nothing else.
    if (role == ProtectedRole) {
        return false;
    }
    if (index.column() == DriverColumn) {
        if (const std::optional<QVariant> mark =
                friend_mark_data(*shown_[static_cast<std::size_t>(index.row())], role)) {
            return *mark;
        }
    }
    if (role == Qt::TextAlignmentRole) {
        return index.column() != DriverColumn && index.column() != ServerColumn
            ? QVariant::fromValue(Qt::Alignment(Qt::AlignCenter))
            : QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) {
        return {};
    }
    // The driver's accessible text was already answered with the mark above, so the driver case
    // here serves the display alone.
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
    // value() gives an empty string when fewer headings were set than there are columns.
    return role == Qt::DisplayRole ? headings_.value(section) : QVariant();
}

Qt::ItemFlags DriverResultsModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

}  // namespace lapwire::list
