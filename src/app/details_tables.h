#pragma once

#include "core/texts.h"
#include "discovery/a2s_details.h"

#include <QAbstractTableModel>
#include <QString>

#include <vector>

// The time a player has been on the server as h:mm:ss (whole seconds, rounded down); hours are
// not capped at 24.
QString format_time_on_server(double seconds);

// The players in the order the details list them: highest score first, equal scores in the
// order the server sent them.
std::vector<PlayerEntry> players_by_score(std::vector<PlayerEntry> players);

// The players of one server: name (a connecting player's empty name shown as such), score and
// time on the server, highest score first.
class PlayerTableModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { NameColumn, ScoreColumn, TimeColumn, ColumnCount };

    explicit PlayerTableModel(Translate t, QObject* parent = nullptr);

    void set_players(std::vector<PlayerEntry> players);
    const std::vector<PlayerEntry>& players() const { return players_; }
    // The headings and the connecting player's name follow the language.
    void retranslate();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    Translate t_;
    std::vector<PlayerEntry> players_;
};

// The server's settings as it lists them, in its order.
class RuleTableModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { NameColumn, ValueColumn, ColumnCount };

    explicit RuleTableModel(Translate t, QObject* parent = nullptr);

    void set_rules(std::vector<ServerRule> rules);
    const std::vector<ServerRule>& rules() const { return rules_; }
    void retranslate();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    Translate t_;
    std::vector<ServerRule> rules_;
};
