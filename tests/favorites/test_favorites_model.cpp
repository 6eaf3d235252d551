// The favorites list's model without a display: what each row shows for each load state, and
// that changes to the book reach views as row changes, so a selection survives them.
#include "favorites/favorites_book.h"
#include "favorites/favorites_model.h"
#include "support/favorites_folder.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QtTest>

using namespace lapwire::core;
using namespace lapwire::favorites;

namespace {

using Status = FavoritesModel::Status;

QString shown(const FavoritesModel& model, int row, int column)
{
    return model.index(row, column).data().toString();
}

Status status(const FavoritesModel& model, int row)
{
    return static_cast<Status>(model.index(row, FavoritesModel::StatusColumn).data(FavoritesModel::StatusRole).toInt());
}

}  // namespace

class TestFavoritesModel final : public QObject, private FavoritesFolder {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(fresh_folder());
        book_ = std::make_unique<FavoritesBook>(path_, key_dir());
        book_->add(FavoritesBook::make(QStringLiteral("Alpha"), QStringLiteral("1.1.1.1"), 27015, 27016, QString()));
        Favorite nameless = FavoritesBook::make(QString(), QStringLiteral("2.2.2.2"), 27020, 27020, QString());
        nameless.name.reset();
        book_->add(nameless);
    }

    void rows_by_load_state()
    {
        FavoritesModel model(*book_);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(shown(model, 0, FavoritesModel::NameColumn), QStringLiteral("Alpha"));
        QCOMPARE(shown(model, 1, FavoritesModel::NameColumn), QStringLiteral("Unbekannt"));
        // Before any load has finished.
        QCOMPARE(status(model, 0), Status::unknown);
        QCOMPARE(shown(model, 0, FavoritesModel::PlayersColumn), QString());

        // A finished load that listed Alpha (by address and game port, not the query port).
        const FavoritesModel::LiveIndex index{
            {ServerRecord::make_address_key(QStringLiteral("1.1.1.1"), QStringLiteral("27015")),
             listed_server(QStringLiteral("1.1.1.1"), 27015, QStringLiteral("7/24"))}};
        model.set_live_status(index, true);
        QCOMPARE(status(model, 0), Status::online);
        QCOMPARE(shown(model, 0, FavoritesModel::PlayersColumn), QStringLiteral("7/24"));
        QCOMPARE(status(model, 1), Status::offline);
        QCOMPARE(shown(model, 1, FavoritesModel::PlayersColumn), QString());

        // A new load: the rows keep what they show until the next refresh, which greys them.
        model.forget_live_status();
        QCOMPARE(status(model, 0), Status::online);
        model.refresh();
        QCOMPARE(status(model, 0), Status::unknown);
        QCOMPARE(shown(model, 0, FavoritesModel::PlayersColumn), QString());
    }

    void book_changes_keep_the_selection()
    {
        FavoritesModel model(*book_);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QItemSelectionModel selection(&model);
        selection.select(model.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

        model.set_live_status({}, true);
        book_->add(FavoritesBook::make(QStringLiteral("Gamma"), QStringLiteral("3.3.3.3"), 27030, 27030, QString()));
        model.favorite_added();
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(shown(model, 2, FavoritesModel::NameColumn), QStringLiteral("Gamma"));
        QVERIFY(selection.isRowSelected(1));

        // Removing the first row moves the selected one up with it.
        book_->remove(0);
        model.favorite_removed(0);
        QCOMPARE(model.rowCount(), 2);
        QVERIFY(selection.isRowSelected(0));
        QCOMPARE(shown(model, 0, FavoritesModel::NameColumn), QStringLiteral("Unbekannt"));
        QCOMPARE(resets.size(), 0);
    }

    void a_book_changed_behind_its_back_is_read_afresh()
    {
        FavoritesModel model(*book_);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        book_->remove(1);
        book_->remove(0);
        // Told of one removal where two happened: the model reads the whole book again.
        model.favorite_removed(0);
        QCOMPARE(model.rowCount(), 0);
    }

private:
    std::unique_ptr<FavoritesBook> book_;
};

QTEST_GUILESS_MAIN(TestFavoritesModel)
#include "test_favorites_model.moc"
