// The columns of the favorites list, the RECENT list and the server list in every language: the
// dots, the players, the times and the locks are as wide as what they show, the name takes the
// rest, and a heading wider than its column is cut and shows whole as its tool tip. On the
// offscreen platform, each panel on its own.
#include "core/texts.h"
#include "favorites/favorites_book.h"
#include "favorites/user_lists.h"
#include "favorites/favorites_model.h"
#include "favorites/favorites_panel.h"
#include "favorites/recent_panel.h"
#include "favorites/recent_model.h"
#include "favorites/recent_servers.h"
#include "server_list/server_list_panel.h"
#include "server_list/server_table_model.h"
#include "support/recording_dialogs.h"
#include "ui_kit/theme.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QTreeView>

using namespace lapwire::core;
using namespace lapwire::favorites;

namespace {

// The heading's tool tip where the pointer rests on it; empty when none shows.
QString heading_tip(QTreeView* view, int section)
{
    // A tool tip goes a moment after it is told to.
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); })) {
        return QStringLiteral("(a tool tip that does not go)");
    }
    QHeaderView* header = view->header();
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    QHelpEvent request(QEvent::ToolTip, at, header->viewport()->mapToGlobal(at));
    QApplication::sendEvent(header->viewport(), &request);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// Every heading is whole or cut with its tool tip; returns how many were cut.
int check_headings(QTreeView* view)
{
    int cut = 0;
    for (int section = 0; section < view->header()->count(); ++section) {
        const QString heading = view->model()->headerData(section, Qt::Horizontal).toString();
        const bool is_cut = lapwire::ui::heading_is_cut(heading, view->columnWidth(section));
        const QString tip = heading_tip(view, section);
        if (is_cut) {
            ++cut;
            if (tip != lapwire::ui::plain_tool_tip(heading)) {
                qWarning("heading %s: tool tip \"%s\"", qPrintable(heading), qPrintable(tip));
                return -1;
            }
        } else if (!tip.isEmpty()) {
            qWarning("whole heading %s has the tool tip \"%s\"", qPrintable(heading), qPrintable(tip));
            return -1;
        }
    }
    return cut;
}

int sum_of_columns(const QTreeView* view)
{
    int sum = 0;
    for (int section = 0; section < view->header()->count(); ++section) {
        sum += view->columnWidth(section);
    }
    return sum;
}

Translate in(const QString& language)
{
    return [language](const QString& key) { return translate(language, key); };
}

// Room a cell's text needs beside the item's margins.
constexpr int CELL_MARGINS = 8;

}  // namespace

class TestListColumns final : public QObject {
    Q_OBJECT

private slots:
    void recent_data()
    {
        QTest::addColumn<QString>("language");
        for (const QString& language : interface_languages()) {
            QTest::newRow(qPrintable(language)) << language;
        }
    }

    // A server's name is not cut where the list has room for it: the status dots keep the
    // favorites' 50 pixels, the players and the times take what their longest text needs.
    void recent()
    {
        QFETCH(QString, language);
        QTemporaryDir dir;
        RecentList recent(dir.filePath(QStringLiteral("recent.json")));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QString name = QStringLiteral("[ES] Sim Racing League");
        const qint64 ago[] = {0, 59 * 60, 23 * 3600, 36 * 3600, 29 * 86400, 400 * 86400};
        for (std::size_t i = 0; i < std::size(ago); ++i) {
            QVERIFY(!recent.record_join(name + u' ' + QString::number(i), QStringLiteral("203.0.113.9"),
                                        27015 + static_cast<int>(i), now.addSecs(-ago[std::size(ago) - 1 - i])));
        }
        lapwire::ui::Theme theme;
        RecordingDialogs dialogs(std::make_shared<DialogLog>());
        RecentPanel panel(theme, in(language), dialogs, recent);
        panel.resize(364, 500);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QTreeView* view = panel.view();
        QCOMPARE(view->model()->rowCount(), int(std::size(ago)));

        const QFontMetrics cells(lapwire::ui::ui_font(9));
        QCOMPARE(view->columnWidth(RecentModel::StatusColumn), 50);
        int joined = 0;
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            const QString text = view->model()->index(row, RecentModel::JoinedColumn).data().toString();
            QVERIFY(!text.isEmpty());
            joined = std::max(joined, cells.horizontalAdvance(text));
        }
        QVERIFY2(view->columnWidth(RecentModel::JoinedColumn) >= joined + CELL_MARGINS,
                 qPrintable(QString::number(view->columnWidth(RecentModel::JoinedColumn))));
        // No more than the times need, whatever the heading.
        QVERIFY(view->columnWidth(RecentModel::JoinedColumn) <= joined + 2 * CELL_MARGINS);
        QVERIFY(view->columnWidth(RecentModel::PlayersColumn) >=
                cells.horizontalAdvance(QStringLiteral("24/24")) + CELL_MARGINS);
        QVERIFY(view->columnWidth(RecentModel::PlayersColumn) <= 50);
        // The name takes the rest, and there the name is whole.
        QCOMPARE(sum_of_columns(view), view->viewport()->width());
        QVERIFY2(view->columnWidth(RecentModel::NameColumn) >=
                     cells.horizontalAdvance(name + QStringLiteral(" 0")) + CELL_MARGINS,
                 qPrintable(QString::number(view->columnWidth(RecentModel::NameColumn))));
        QVERIFY(check_headings(view) >= 0);
    }

    void favorites_data() { recent_data(); }

    // The favorites list keeps its 50 and 80 pixels for the dots and the players in every
    // language; the name takes the rest.
    void favorites()
    {
        QFETCH(QString, language);
        QTemporaryDir dir;
        FavoritesList list(dir.filePath(QStringLiteral("favorites.json")), dir.path());
        lapwire::ui::Theme theme;
        RecordingDialogs dialogs(std::make_shared<DialogLog>());
        FavoritesPanel panel(theme, in(language), dialogs, list);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QTreeView* view = panel.findChild<QTreeView*>(QStringLiteral("fav_tree"));
        QVERIFY(view);
        QCOMPARE(view->columnWidth(FavoritesModel::StatusColumn), 50);
        QCOMPARE(view->columnWidth(FavoritesModel::PlayersColumn), 80);
        QVERIFY(view->columnWidth(FavoritesModel::NameColumn) >= 220);
        QCOMPARE(sum_of_columns(view), view->viewport()->width());
        QVERIFY(check_headings(view) >= 0);
    }

    void server_list_data() { recent_data(); }

    // The lock cells keep the 50 pixels the lock needs in every language ("Mot de passe" is cut
    // and shows whole as its tool tip), and the names take what the other columns leave.
    void server_list()
    {
        QFETCH(QString, language);
        lapwire::ui::Theme theme;
        RecordingDialogs dialogs(std::make_shared<DialogLog>());
        lapwire::list::ServerTableModel model;
        lapwire::list::ServerListPanel panel(model, theme, in(language), dialogs);
        panel.resize(700, 600);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QTreeView* view = panel.view();
        using lapwire::list::ServerTableModel;
        QCOMPARE(view->columnWidth(ServerTableModel::LockColumn), 50);
        QCOMPARE(sum_of_columns(view), view->viewport()->width());
        QCOMPARE(view->columnWidth(ServerTableModel::NameColumn),
                 view->viewport()->width() - 50 - view->columnWidth(ServerTableModel::MapColumn) -
                     view->columnWidth(ServerTableModel::PlayersColumn) -
                     view->columnWidth(ServerTableModel::PingColumn));
        const int cut = check_headings(view);
        QVERIFY(cut >= 0);
        if (language == QStringLiteral("fr")) {
            QCOMPARE(heading_tip(view, ServerTableModel::LockColumn),
                     lapwire::ui::plain_tool_tip(QStringLiteral("Mot de passe")));
        }
    }

    // A cut heading ends in "…" inside its column instead of being clipped on both sides.
    void a_cut_heading_ends_in_an_ellipsis()
    {
        const QString shown = lapwire::ui::shown_heading(QStringLiteral("Mot de passe"), 50);
        QVERIFY2(shown.endsWith(u'…') && shown.size() > 1, qPrintable(shown));
        QVERIFY(QStringLiteral("Mot de passe").startsWith(shown.chopped(1)));
        QVERIFY(!lapwire::ui::heading_is_cut(shown, 50));
        QCOMPARE(lapwire::ui::shown_heading(QStringLiteral("Ping"), 60), QStringLiteral("Ping"));
    }

    // Some heading is cut somewhere, so that the tool tips above were asked for; the RECENT list's
    // players heading is one in every language.
    void a_cut_heading_shows_whole()
    {
        QTemporaryDir dir;
        RecentList recent(dir.filePath(QStringLiteral("recent.json")));
        lapwire::ui::Theme theme;
        RecordingDialogs dialogs(std::make_shared<DialogLog>());
        RecentPanel panel(theme, in(QStringLiteral("fr")), dialogs, recent);
        panel.resize(364, 500);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QCOMPARE(heading_tip(panel.view(), RecentModel::PlayersColumn),
                 lapwire::ui::plain_tool_tip(QStringLiteral("Joueurs")));
        QCOMPARE(heading_tip(panel.view(), RecentModel::NameColumn), QString());
    }
};

QTEST_MAIN(TestListColumns)
#include "test_list_columns.moc"
