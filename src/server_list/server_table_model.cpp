/*
 * Serves the server list's rows to Qt views from shared records, working out each cell's text,
 * sort value and tips when a view asks. Three vectors run in parallel, one entry per row: the
 * records, their lower-cased search texts and their friends, so code that adds, clears or rewrites
 * rows must keep them in step. Rows enter through append(), and update_values() later rewrites
 * records in place. Players and ping read blank, and sort as equal, until set_values_shown(true);
 * clear() blanks them again for the next load.
 */
#include "server_list/server_table_model.h"

#include "core/driver_name.h"
#include "core/texts.h"
#include "server_list/server_filter.h"

#include <algorithm>
#include <cmath>

namespace lapwire::list {

namespace {

// The number the ping column sorts by: its milliseconds, 9999 for none (shown as "-").
long long ping_sort_key(const std::optional<int>& ping)
{
    // A negative ping counts as none too: 42 gives 42, while -1 and an empty value both give 9999.
    return ping && *ping >= 0 ? *ping : 9999;
}

// At most this many names are spelled out; the rest are counted ("+3").
constexpr qsizetype MAX_NAMED_FRIENDS = 5;

}  // namespace

// The English texts stand until set_friends_text() and set_usual_text() replace them.
ServerTableModel::ServerTableModel(QObject* parent)
    : QAbstractTableModel(parent),
      friends_text_(core::translate(QStringLiteral("en"), QStringLiteral("friends_on_server"))),
      usual_text_(core::translate(QStringLiteral("en"), QStringLiteral("usual_at_this_time")))
{
}

void ServerTableModel::set_usual_players(UsualPlayers usual)
{
    // No signal is needed: usual_description() calls the function afresh each time a tip or spoken
    // description is asked for.
    usual_players_ = std::move(usual);
}

void ServerTableModel::set_usual_text(const QString& text)
{
    usual_text_ = text;
}

QString ServerTableModel::usual_description(int row) const
{
    if (!usual_players_) {
        return {};
    }
    const std::optional<double> usual = usual_players_(record(row).address_key());
    if (!usual) {
        return {};
    }
    // The clamp comes before the rounding, so a negative estimate shows as 0; halves round up, so
    // 11.5 shows as 12.
    const long long count = std::llround(std::max(0.0, *usual));
    // replace() edits in place, hence the copy: the template must keep its "%1" for the next call.
    return QString(usual_text_).replace(QStringLiteral("%1"), QString::number(count));
}

void ServerTableModel::set_friends_text(const QString& text)
{
    friends_text_ = text;
}

void ServerTableModel::set_friends_on(QHash<QString, QStringList> friends)
{
    // Stored before the loop, which looks up each row's names in the new map, as append() does for
    // later rows.
    friends_by_address_ = std::move(friends);
    // Only the rows whose friends changed are repainted, in runs of neighbouring rows; the view
    // keeps its selection and scroll.
    int first_changed = -1;
    bool changed = false;
    // Ends the open run of changed rows, if there is one; `end` is the row after its last. With
    // rows 2 to 4 changed and row 5 not, report(5) emits 2 to 4.
    const auto report = [this, &first_changed, &changed](int end) {
        if (first_changed >= 0) {
            changed = true;
            emit dataChanged(index(first_changed, NameColumn), index(end - 1, NameColumn));
            first_changed = -1;
        }
    };
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        // An address missing from the map gives an empty list, so that row loses its mark. The
        // comparison below heeds order: the same names reordered count as a change.
        QStringList now = friends_by_address_.value(records_[static_cast<std::size_t>(row)]->address_key());
        QStringList& shown = friends_[static_cast<std::size_t>(row)];
        if (now == shown) {
            report(row);
            continue;
        }
        shown = std::move(now);
        if (first_changed < 0) {
            first_changed = row;
        }
    }
    // Ends a run that reaches the last row, which no unchanged row has closed.
    report(rows);
    // Sent once, after every row has its new names; during the dataChanged signals above, later
    // rows may still hold the old ones.
    if (changed) {
        emit friends_changed();
    }
}

QString ServerTableModel::friends_description(int row) const
{
    const QStringList& names = friends_on(row);
    if (names.isEmpty()) {
        return QString();
    }
    // With seven friends, the first five are joined and " +2" follows.
    QString joined = names.mid(0, MAX_NAMED_FRIENDS).join(QStringLiteral(", "));
    if (names.size() > MAX_NAMED_FRIENDS) {
        joined += QStringLiteral(" +%1").arg(names.size() - MAX_NAMED_FRIENDS);
    }
    return QString(friends_text_).replace(QStringLiteral("%1"), joined);
}

void ServerTableModel::set_lock_symbol_shown(bool shown)
{
    lock_symbol_shown_ = shown;
}

void ServerTableModel::set_headings(const QStringList& headings)
{
    headings_ = headings;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void ServerTableModel::clear()
{
    beginResetModel();
    records_.clear();
    search_keys_.clear();
    friends_.clear();
    // Set directly, since the reset makes views read every cell again anyway.
    values_shown_ = false;
    endResetModel();
}

void ServerTableModel::append(std::shared_ptr<core::ServerRecord> record)
{
    const int row = static_cast<int>(records_.size());
    beginInsertRows(QModelIndex(), row, row);
    // Both derived entries are read from the record before the move below empties the pointer, so
    // `record` must not be null.
    search_keys_.emplace_back(core::unicode_lower(record->name), core::unicode_lower(record->map));
    friends_.push_back(friends_by_address_.isEmpty() ? QStringList()
                                                     : friends_by_address_.value(record->address_key()));
    records_.push_back(std::move(record));
    endInsertRows();
}

void ServerTableModel::set_values_shown(bool shown)
{
    if (shown == values_shown_) {
        return;
    }
    values_shown_ = shown;
    // Without rows there is no valid index to report.
    if (!records_.empty()) {
        emit dataChanged(index(0, PlayersColumn), index(rowCount() - 1, PingColumn), {Qt::DisplayRole});
    }
}

bool ServerTableModel::update_values(const std::vector<core::LiveUpdate>& updates)
{
    // Rows are found by the record object itself, not by its address, so an update for a record no
    // longer in the list is skipped. Building the map once spares a row_of() scan per update.
    QHash<const core::ServerRecord*, std::size_t> rows;
    rows.reserve(static_cast<qsizetype>(records_.size()));
    for (std::size_t row = 0; row < records_.size(); ++row) {
        rows.insert(records_[row].get(), row);
    }
    bool changed = false;
    for (const core::LiveUpdate& update : updates) {
        const auto found = rows.constFind(update.record.get());
        if (found == rows.constEnd()) {
            continue;
        }
        core::ServerRecord& record = *records_[found.value()];
        const core::ServerRecord& values = update.values;
        record.name = values.name;
        record.map = values.map;
        record.players = values.players;
        record.player_count = values.player_count;
        record.max_players = values.max_players;
        record.password_protected = values.password_protected;
        record.ping = values.ping;
        // Remade with the name and track, or a search would go on matching the old ones.
        search_keys_[found.value()] = {core::unicode_lower(record.name), core::unicode_lower(record.map)};
        changed = true;
    }
    if (changed) {
        // One signal covers the whole table, however many records were written. A match proves
        // there is at least one row, so both indexes are valid.
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    }
    return changed;
}

int ServerTableModel::row_of(const core::ServerRecord* record) const
{
    for (std::size_t row = 0; row < records_.size(); ++row) {
        if (records_[row].get() == record) {
            return static_cast<int>(row);
        }
    }
    return -1;
}

std::shared_ptr<core::ServerRecord> ServerTableModel::record_at(int row) const
{
    if (row < 0 || row >= rowCount()) {
        return nullptr;
    }
    // The caller shares ownership, so the record outlives a clear().
    return records_[static_cast<std::size_t>(row)];
}

QString ServerTableModel::cell_text(int row, int column) const
{
    // record() does not check the row; callers must pass a valid one, as data() makes sure.
    const core::ServerRecord& r = record(row);
    switch (column) {
    case LockColumn:
        return r.password_protected && lock_symbol_shown_ ? QStringLiteral("🔴") : QString();
    case NameColumn:
        return r.name;
    case MapColumn:
        return r.map;
    case PlayersColumn:
        return values_shown_ ? r.players : QString();
    case PingColumn:
        return values_shown_ ? r.ping_text() : QString();
    default:
        return QString();
    }
}

QVariant ServerTableModel::sort_key(int row, int column) const
{
    const core::ServerRecord& r = record(row);
    switch (column) {
    case PlayersColumn:
        if (!values_shown_) {
            // The same value for every row, so hidden counts do not affect the order.
            return 0LL;
        }
        return r.player_count ? QVariant(*r.player_count) : QVariant(r.players);
    case PingColumn:
        return values_shown_ ? ping_sort_key(r.ping) : ping_sort_key(std::nullopt);
    case NameColumn:
    case MapColumn:
        return cell_text(row, column);
    default:
        return {};
    }
}

QModelIndex ServerTableModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || column >= ColumnCount ||
        static_cast<std::size_t>(row) >= records_.size()) {
        return QModelIndex();
    }
    return createIndex(row, column);
}

int ServerTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: rows have no children, so any valid parent has none.
    return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

int ServerTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ServerTableModel::data(const QModelIndex& index, int role) const
{
    // Guards the unchecked row access in the helpers below.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return cell_text(index.row(), index.column());
    case Qt::AccessibleTextRole:
        // A screen reader says the friends with the name, as the mark shows them beside it.
        if (index.column() == NameColumn && !friends_on(index.row()).isEmpty()) {
            return QString(cell_text(index.row(), index.column()) + QStringLiteral(". ") +
                           friends_description(index.row()));
        }
        return cell_text(index.row(), index.column());
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        if (index.column() == NameColumn || index.column() == PlayersColumn) {
            const QString description =
                index.column() == NameColumn ? friends_description(index.row()) : usual_description(index.row());
            // An invalid value rather than an empty string tells the view that there is no tip.
            return description.isEmpty() ? QVariant() : QVariant(description);
        }
        return {};
    case FriendsRole:
        return index.column() == NameColumn ? QVariant(friends_on(index.row())) : QVariant();
    case ProtectedRole:
        // Answered for every column, unlike FriendsRole, which only the name cell answers.
        return record(index.row()).password_protected;
    case SortRole:
        return sort_key(index.row(), index.column());
    case Qt::TextAlignmentRole:
        // Name and track give no alignment, which leaves the view's default in place.
        if (index.column() == LockColumn || index.column() == PlayersColumn || index.column() == PingColumn) {
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        }
        return {};
    default:
        return {};
    }
}

QVariant ServerTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        // Columns beyond the given headings, or all of them before set_headings(), get an empty
        // heading.
        return section < headings_.size() ? headings_.at(section) : QString();
    }
    if (role == Qt::TextAlignmentRole) {
        const bool left = section == NameColumn || section == MapColumn;
        return QVariant::fromValue(left ? Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter)
                                        : Qt::Alignment(Qt::AlignCenter));
    }
    return {};
}

}  // namespace lapwire::list
