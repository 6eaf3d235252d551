/*
 * Feeds the read-only tables of players and settings. The base model answers Qt's calls for
 * headings, text, tool tips and alignment, and asks the derived table for its row count and cell
 * texts. New rows replace the old ones whole, inside a model reset, and the player table sorts
 * them first. A change of language leaves the rows alone and only announces that headings and
 * translated cells read differently.
 */
#include "app/details_tables.h"

#include "ui_kit/theme.h"

#include <algorithm>
#include <cmath>

namespace lapwire::app {

QString format_time_on_server(double seconds)
{
    // The parser hands over finite, non-negative times; anything else still shows as 0:00:00.
    // A day's worth of hours is far beyond any session but keeps the conversion defined.
    const double clamped = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 1e9) : 0.0;
    // For 3725.9 this gives 3725: 3725 / 3600 is 1, 62 % 60 is 2 and 3725 % 60 is 5, shown as
    // 1:02:05.
    const auto whole = static_cast<long long>(std::floor(clamped));
    return QStringLiteral("%1:%2:%3")
        .arg(whole / 3600)
        .arg((whole / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

std::vector<discovery::PlayerEntry> players_by_score(std::vector<discovery::PlayerEntry> players)
{
    // A plain sort could swap players with equal scores. The comparison has to stay strict: `>=`
    // would break the ordering the sort relies on.
    std::stable_sort(
        players.begin(), players.end(),
        [](const discovery::PlayerEntry& a, const discovery::PlayerEntry& b) { return a.score > b.score; });
    return players;
}

// ---- The shared shape ----

DetailsTableModel::DetailsTableModel(core::Translate t, QStringList heading_keys, QList<int> translated_columns,
                                     QObject* parent)
    : QAbstractTableModel(parent), t_(std::move(t)), heading_keys_(std::move(heading_keys)),
      translated_columns_(std::move(translated_columns))
{
}

void DetailsTableModel::retranslate()
{
    // Texts are looked up afresh on each data() and headerData() call, so there is nothing stored
    // to rewrite; the signals make the views ask again.
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    const int rows = row_count();
    // Without rows the last row would be -1, which is no valid index to announce.
    if (rows == 0) {
        return;
    }
    for (const int column : translated_columns_) {
        emit dataChanged(index(0, column), index(rows - 1, column));
    }
}

int DetailsTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows, so a valid parent, which is a cell, has
    // none.
    return parent.isValid() ? 0 : row_count();
}

int DetailsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(heading_keys_.size());
}

QVariant DetailsTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= row_count()) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        return cell_alignment(index.column());
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::AccessibleTextRole) {
        return {};
    }
    const QString text = cell_text(index.row(), index.column());
    // A tool tip that looks like markup would be shown as rich text: names come from the server.
    return role == Qt::ToolTipRole ? ui::plain_tool_tip(text) : text;
}

QVariant DetailsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (section < 0 || section >= heading_keys_.size()) {
        return {};
    }
    return t_(heading_keys_.at(section));
}

QVariant DetailsTableModel::cell_alignment(int) const
{
    return {};
}

// ---- Players ----

PlayerTableModel::PlayerTableModel(core::Translate t, QObject* parent)
    : DetailsTable(std::move(t),
                   {QStringLiteral("player_column"), QStringLiteral("score_column"), QStringLiteral("time_column")},
                   {NameColumn}, parent)
{
}

void PlayerTableModel::set_players(std::vector<discovery::PlayerEntry> players)
{
    set_rows(players_by_score(std::move(players)));
}

QString PlayerTableModel::cell_text(int row, int column) const
{
    // The parameter hides the method of the same name, hence `this->`. row() does not check its
    // index; data() has done so before it calls here.
    const discovery::PlayerEntry& player = this->row(row);
    switch (column) {
    case NameColumn:
        // This is the one translated cell text, which is why the constructor lists NameColumn
        // among the translated columns.
        return player.name.isEmpty() ? t()(QStringLiteral("connecting_player")) : player.name;
    case ScoreColumn:
        return QString::number(player.score);
    case TimeColumn:
        return format_time_on_server(player.seconds);
    default:
        return {};
    }
}

QVariant PlayerTableModel::cell_alignment(int column) const
{
    return column == NameColumn ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                : QVariant(Qt::AlignRight | Qt::AlignVCenter);
}

// ---- Settings ----

RuleTableModel::RuleTableModel(core::Translate t, QObject* parent)
    : DetailsTable(std::move(t), {QStringLiteral("setting_column"), QStringLiteral("value_column")}, {}, parent)
{
}

QString RuleTableModel::cell_text(int row, int column) const
{
    const discovery::ServerRule& rule = this->row(row);
    return column == NameColumn ? rule.name : rule.value;
}

}  // namespace lapwire::app
