#pragma once

// The server list panel on its own for widget tests: English texts, no shipped images, recorded
// dialogs, and five sample servers.
#include "core/server_record.h"
#include "core/texts.h"
#include "server_list/filter_bar.h"
#include "server_list/server_list_panel.h"
#include "server_list/server_table_model.h"
#include "support/recording_dialogs.h"
#include "ui_kit/theme.h"

#include <QAbstractItemModel>
#include <QList>
#include <QStringList>
#include <QTest>
#include <QTreeView>

#include <memory>
#include <optional>

namespace list_panel_test {

// The server list panel on its own, in English, with no shipped images.
struct Window {
    lapwire::ui::Theme theme;
    std::shared_ptr<DialogLog> log = std::make_shared<DialogLog>();
    RecordingDialogs dialogs{log};
    lapwire::list::ServerTableModel model;
    lapwire::list::ServerListPanel panel{
        model, theme, [](const QString& key) { return lapwire::core::translate(QStringLiteral("en"), key); }, dialogs};
    lapwire::list::ServerListPanel* const list = &panel;

    // As a load does: every record gets a row with blank players and ping; the end of the load
    // fills them in and sorts by players.
    void load(const QList<lapwire::core::ServerRecord>& records, bool finished)
    {
        for (const lapwire::core::ServerRecord& record : records) {
            model.append(std::make_shared<lapwire::core::ServerRecord>(record));
        }
        if (finished) {
            finish_load();
        }
    }

    // The load's end: players and ping fill in, the overlay goes and the list sorts by players.
    void finish_load()
    {
        model.set_values_shown(true);
        panel.finish_load();
    }

    QString cell(int row, int column) const { return panel.view()->model()->index(row, column).data().toString(); }

    QStringList names() const
    {
        QStringList result;
        for (int i = 0; i < panel.shown_count(); ++i) {
            result.append(cell(i, lapwire::list::ServerTableModel::NameColumn));
        }
        return result;
    }

    lapwire::list::FilterBar* bar() const { return panel.filter_bar(); }

    // Shows the panel at the size the main window gives it; `active` also makes it the active
    // window, which keyboard shortcuts need. False when the platform never showed it.
    bool show(bool active = false)
    {
        panel.resize(700, 600);
        panel.show();
        if (!active) {
            return QTest::qWaitForWindowExposed(&panel);
        }
        panel.activateWindow();
        return QTest::qWaitForWindowActive(&panel);
    }
};

inline lapwire::core::ServerRecord server(const QString& name, const QString& map, const QString& players,
                                          bool password = false, std::optional<int> ping = 50)
{
    lapwire::core::ServerRecord record;
    record.name = name;
    record.map = map;
    record.set_players_text(players);
    record.password_protected = password;
    record.ping = ping;
    record.ip = QStringLiteral("10.0.0.1");
    record.port = 27015;
    record.query_port = 27016;
    return record;
}

// Alpha 3/24 locked, Bravo 0/0, Charlie 24/24, Delta 25/24, Echo 12/32.
inline QList<lapwire::core::ServerRecord> sample()
{
    return {server(QStringLiteral("Alpha"), QStringLiteral("Spa Francorchamps"), QStringLiteral("3/24"), true),
            server(QStringLiteral("Bravo"), QStringLiteral("Interlagos"), QStringLiteral("0/0")),
            server(QStringLiteral("Charlie"), QStringLiteral("Imola"), QStringLiteral("24/24")),
            server(QStringLiteral("Delta"), QStringLiteral("Monza"), QStringLiteral("25/24"), false, std::nullopt),
            server(QStringLiteral("Echo"), QStringLiteral("Silverstone"), QStringLiteral("12/32"))};
}

}  // namespace list_panel_test
