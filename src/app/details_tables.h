#pragma once

#include "core/texts.h"
#include "discovery/a2s_details.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <utility>
#include <vector>

namespace lapwire::app {

// The time a player has been on the server as h:mm:ss (whole seconds, rounded down); hours are
// not capped at 24.
QString format_time_on_server(double seconds);

// The players in the order the details list them: highest score first, equal scores in the
// order the server sent them.
std::vector<discovery::PlayerEntry> players_by_score(std::vector<discovery::PlayerEntry> players);

// The shape both tables of the details window share: read-only rows of plain text under
// headings that follow the language. A tool tip shows a cell's text as it is, never as markup:
// the texts come from the server.
class DetailsTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The headings, and the columns whose cells are in the user's language, follow the language.
    void retranslate();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

protected:
    // `heading_keys` name the columns' headings in column order; `translated_columns` are the
    // columns whose cells hold translated text.
    DetailsTableModel(core::Translate t, QStringList heading_keys, QList<int> translated_columns, QObject* parent);

    const core::Translate& t() const { return t_; }
    virtual int row_count() const = 0;
    virtual QString cell_text(int row, int column) const = 0;
    // The alignment of a column's cells; nothing leaves the view's own.
    virtual QVariant cell_alignment(int column) const;

private:
    core::Translate t_;
    QStringList heading_keys_;
    QList<int> translated_columns_;
};

// A details table over a list of `Row`s, in the order it is given them.
template <typename Row> class DetailsTable : public DetailsTableModel {
public:
    const std::vector<Row>& rows() const { return rows_; }

protected:
    using DetailsTableModel::DetailsTableModel;

    void set_rows(std::vector<Row> rows)
    {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    int row_count() const override { return static_cast<int>(rows_.size()); }
    const Row& row(int index) const { return rows_[static_cast<std::size_t>(index)]; }

private:
    std::vector<Row> rows_;
};

// The players of one server: name (a connecting player's empty name shown as such), score and
// time on the server, highest score first.
class PlayerTableModel final : public DetailsTable<discovery::PlayerEntry> {
    Q_OBJECT

public:
    enum Column { NameColumn, ScoreColumn, TimeColumn, ColumnCount };

    explicit PlayerTableModel(core::Translate t, QObject* parent = nullptr);

    void set_players(std::vector<discovery::PlayerEntry> players);
    const std::vector<discovery::PlayerEntry>& players() const { return rows(); }

private:
    QString cell_text(int row, int column) const override;
    QVariant cell_alignment(int column) const override;
};

// The server's settings as it lists them, in its order.
class RuleTableModel final : public DetailsTable<discovery::ServerRule> {
    Q_OBJECT

public:
    enum Column { NameColumn, ValueColumn, ColumnCount };

    explicit RuleTableModel(core::Translate t, QObject* parent = nullptr);

    void set_rules(std::vector<discovery::ServerRule> rules) { set_rows(std::move(rules)); }
    const std::vector<discovery::ServerRule>& rules() const { return rows(); }

private:
    QString cell_text(int row, int column) const override;
};

}  // namespace lapwire::app
