#include "app/details_tables.h"

#include "ui_kit/theme.h"

#include <algorithm>
#include <cmath>

QString format_time_on_server(double seconds)
{
    // The parser hands over finite, non-negative times; anything else still shows as 0:00:00.
    // A day's worth of hours is far beyond any session but keeps the conversion defined.
    const double clamped = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 1e9) : 0.0;
    const auto whole = static_cast<long long>(std::floor(clamped));
    return QStringLiteral("%1:%2:%3")
        .arg(whole / 3600)
        .arg((whole / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

std::vector<PlayerEntry> players_by_score(std::vector<PlayerEntry> players)
{
    std::stable_sort(players.begin(), players.end(),
                     [](const PlayerEntry& a, const PlayerEntry& b) { return a.score > b.score; });
    return players;
}

// ---- Players ----

PlayerTableModel::PlayerTableModel(Translate t, QObject* parent) : QAbstractTableModel(parent), t_(std::move(t)) {}

void PlayerTableModel::set_players(std::vector<PlayerEntry> players)
{
    beginResetModel();
    players_ = players_by_score(std::move(players));
    endResetModel();
}

void PlayerTableModel::retranslate()
{
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    if (!players_.empty()) {
        emit dataChanged(index(0, NameColumn), index(static_cast<int>(players_.size()) - 1, NameColumn));
    }
}

int PlayerTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(players_.size());
}

int PlayerTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PlayerTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(players_.size())) {
        return {};
    }
    const PlayerEntry& player = players_[static_cast<std::size_t>(index.row())];
    if (role == Qt::TextAlignmentRole) {
        return index.column() == NameColumn ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                            : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::AccessibleTextRole) {
        return {};
    }
    QString text;
    switch (index.column()) {
    case NameColumn:
        text = player.name.isEmpty() ? t_(QStringLiteral("connecting_player")) : player.name;
        break;
    case ScoreColumn:
        text = QString::number(player.score);
        break;
    case TimeColumn:
        text = format_time_on_server(player.seconds);
        break;
    default:
        return {};
    }
    // A tool tip that looks like markup would be shown as rich text: names come from the server.
    return role == Qt::ToolTipRole ? plain_tool_tip(text) : text;
}

QVariant PlayerTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
    case NameColumn:
        return t_(QStringLiteral("player_column"));
    case ScoreColumn:
        return t_(QStringLiteral("score_column"));
    case TimeColumn:
        return t_(QStringLiteral("time_column"));
    default:
        return {};
    }
}

// ---- Settings ----

RuleTableModel::RuleTableModel(Translate t, QObject* parent) : QAbstractTableModel(parent), t_(std::move(t)) {}

void RuleTableModel::set_rules(std::vector<ServerRule> rules)
{
    beginResetModel();
    rules_ = std::move(rules);
    endResetModel();
}

void RuleTableModel::retranslate()
{
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int RuleTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rules_.size());
}

int RuleTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RuleTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(rules_.size())) {
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::AccessibleTextRole) {
        return {};
    }
    const ServerRule& rule = rules_[static_cast<std::size_t>(index.row())];
    const QString& text = index.column() == NameColumn ? rule.name : rule.value;
    return role == Qt::ToolTipRole ? plain_tool_tip(text) : text;
}

QVariant RuleTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return section == NameColumn ? t_(QStringLiteral("setting_column")) : t_(QStringLiteral("value_column"));
}
