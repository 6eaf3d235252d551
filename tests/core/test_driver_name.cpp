// The key driver names are matched by, in the driver search and the friends list alike.
#include "core/driver_name.h"

#include <QtTest>

using namespace lapwire::core;

// Proves that driver_name_key gives two spellings of one name the same key and keeps different
// names apart: Qt Test runs same_key once per row of same_key_data, which holds two names and
// whether their keys must match.
class TestDriverName final : public QObject {
    Q_OBJECT

private slots:
    void same_key_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("case") << QStringLiteral("Max Verstappen") << QStringLiteral("MAX verstappen") << true;
        QTest::newRow("composed and decomposed ö") << QStringLiteral("Jörg") << QStringLiteral("Jo\u0308rg") << true;
        QTest::newRow("decomposed capital Ö") << QStringLiteral("jörg") << QStringLiteral("JO\u0308RG") << true;
        QTest::newRow("spaces around") << QStringLiteral(" Ana\t") << QStringLiteral("ana") << true;
        // The small form ends in ς, while capital Σ lower-cases one to one to σ, so lower-casing
        // letter by letter would leave the two keys different.
        QTest::newRow("final sigma") << QStringLiteral("ΟΔΥΣΣΕΥΣ") << QStringLiteral("οδυσσευς") << true;
        QTest::newRow("accent is not dropped") << QStringLiteral("Jörg") << QStringLiteral("Jorg") << false;
        QTest::newRow("inner spaces count") << QStringLiteral("Ana Li") << QStringLiteral("AnaLi") << false;
    }

    void same_key()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(driver_name_key(a) == driver_name_key(b), same);
        // A key is its own key.
        QCOMPARE(driver_name_key(driver_name_key(a)), driver_name_key(a));
    }
};

QTEST_GUILESS_MAIN(TestDriverName)
#include "test_driver_name.moc"
