// The one-line summaries of a week and of a server's last days, as a pure table.
#include "charts/week_summary.h"

#include <QRegularExpression>
#include <QtTest>

using namespace lapwire::charts;
using namespace lapwire::core;

namespace {

// A week written as "all=2 1:20-22=10 4:20=9": every hour known with 2, then Tuesday 20 to 22
// (inclusive) at 10 and Friday 20 at 9; days from Monday 0. "unknown" marks hours that were
// never seen ("1:21=unknown"). Hours not named stay unknown.
WeekActivity week_of(const QString& written)
{
    WeekActivity week;
    // samples and average are always written together, because samples alone tells an unknown hour
    // from an empty one: "unknown" gives 0 and 0, while "=0" gives 30 samples with an average of
    // 0, an hour that was seen with nobody there.
    const auto set = [&week](int h, const QString& value) {
        if (value == QStringLiteral("unknown")) {
            week.samples[h] = 0;
            week.average[h] = 0;
        } else {
            week.samples[h] = 30;
            week.average[h] = value.toDouble();
        }
    };
    // The groups are day, first hour, optional last hour and value, so "4:22-23=10" gives 4, 22,
    // 23 and 10. The value group takes any text, which lets both "8.5" and "unknown" through. The
    // pattern does not check ranges: a row has to keep its days within 0 to 6 and its hours within
    // 0 to 23 itself.
    static const QRegularExpression entry(QStringLiteral(R"(^(\d):(\d+)(?:-(\d+))?=(.+)$)"));
    // Entries apply from left to right and a later one overwrites an earlier one, so "all=" has to
    // come first. In "1:20-22=10 1:21=unknown" the hour 21 ends up unknown. An empty text has no
    // parts and leaves the whole week unknown.
    for (const QString& part : written.split(u' ', Qt::SkipEmptyParts)) {
        if (part.startsWith(QStringLiteral("all="))) {
            for (int h = 0; h < HOURS_PER_WEEK; ++h) {
                set(h, part.mid(4));
            }
            continue;
        }
        const QRegularExpressionMatch match = entry.match(part);
        // qFatal ends the whole test program, so a mistyped entry cannot be skipped and leave its
        // row testing another week than the one written.
        if (!match.hasMatch()) {
            qFatal("bad week entry %s", qPrintable(part));
        }
        const int day = match.captured(1).toInt();
        const int from = match.captured(2).toInt();
        // A single hour is a range of one. A range cannot run over midnight: with "22-1" the loop
        // below would set nothing, which is why the tables write a night as two entries,
        // "4:22-23=10 5:0-1=10".
        const int to = match.captured(3).isEmpty() ? from : match.captured(3).toInt();
        for (int hour = from; hour <= to; ++hour) {
            set(hour_of_week(day, hour), match.captured(4));
        }
    }
    return week;
}

Translate in(const QString& language)
{
    // The language is captured by value because the callers pass temporaries and the returned
    // function is used after in() has returned.
    return [language](const QString& key) { return translate(language, key); };
}

}  // namespace

// Qt Test runs each slot ending in _data first and then calls the slot of the same name once per
// row, with QFETCH reading the columns by name. A new case is therefore usually just a new row.
class TestWeekSummary final : public QObject {
    Q_OBJECT

private slots:
    void busiest_hours_data();
    void busiest_hours();
    void every_language_has_each_form_data();
    void every_language_has_each_form();
    void last_days_data();
    void last_days();
    void usual_counts_are_whole_numbers();
};

void TestWeekSummary::busiest_hours_data()
{
    QTest::addColumn<QString>("week");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no history") << ""
                                << "No history yet: Lapwire learns when people race while it is open.";
    QTest::newRow("only unknown hours") << "2:20=unknown"
                                        << "No history yet: Lapwire learns when people race while it is open.";
    QTest::newRow("always empty") << "all=0"
                                  << "Usually empty at every hour seen so far.";
    // One known hour is enough to leave the "No history yet" answer, even when its average is 0
    // and the other 167 hours are unknown.
    QTest::newRow("one hour seen, empty") << "3:12=0"
                                          << "Usually empty at every hour seen so far.";
    QTest::newRow("one busy hour") << "all=1 1:20=10"
                                   << "Usually busiest: Tuesday 20–21";
    QTest::newRow("one hour seen at all") << "5:9=3"
                                          << "Usually busiest: Saturday 9–10";
    // Hours need not be equal to join a range. The peak is 10, and 9 and 8.5 are both close enough
    // to it, so Tuesday and Thursday each give 20–23 and are named together.
    QTest::newRow("two days share a range") << "all=2 1:20=10 1:21=9 1:22=10 3:20-21=10 3:22=8.5"
                                            << "Usually busiest: Tuesday and Thursday 20–23";
    QTest::newRow("three days share a range") << "all=1 0:19-20=6 2:19-20=6 4:19-20=6"
                                              << "Usually busiest: Monday, Wednesday and Friday 19–21";
    // This row and the next pin the limit from both sides: with a peak of 10, an hour at 8 still
    // belongs to the range and one at 7.9 does not.
    QTest::newRow("the share's edge counts") << "all=1 1:20=10 1:21=8"
                                             << "Usually busiest: Tuesday 20–22";
    QTest::newRow("just under the share does not") << "all=1 1:20=10 1:21=7.9"
                                                   << "Usually busiest: Tuesday 20–21";
    QTest::newRow("past midnight stays on its day") << "all=1 4:22-23=10 5:0-1=10"
                                                    << "Usually busiest: Friday 22–2";
    // The week is a ring here: its last hour, Sunday 23, and its first, Monday 0, form one range
    // named after the day it starts on.
    QTest::newRow("Sunday night runs into Monday") << "all=1 6:23=10 0:0=10"
                                                   << "Usually busiest: Sunday 23–1";
    QTest::newRow("a long run is cut at midnight") << "all=1 5:10-23=10 6:0-15=10"
                                                   << "Usually busiest: Saturday 10–24; Sunday 0–16";
    // Unlike the Friday 22–2 row, this run reaches 8 in the morning, so it is split at midnight
    // and each day gets its own range.
    QTest::newRow("a night that goes on past six is cut") << "all=1 4:22-23=10 5:0-7=10"
                                                          << "Usually busiest: Friday 22–24; Saturday 0–8";
    // Monday's 9 is within the share of the peak of 10 and is listed, but after Wednesday's 10,
    // although Monday comes earlier in the week.
    QTest::newRow("the fullest range first") << "all=1 0:20=9 2:18=10"
                                             << "Usually busiest: Wednesday 18–19; Monday 20–21";
    QTest::newRow("equal peaks in the week's order") << "all=1 4:20=10 0:18=10"
                                                     << "Usually busiest: Monday 18–19; Friday 20–21";
    QTest::newRow("an unknown hour splits a range") << "all=1 1:20-22=10 1:21=unknown"
                                                    << "Usually busiest: Tuesday 20–21; Tuesday 22–23";
    QTest::newRow("unknown hours around are not busy") << "1:20=10 1:21=10"
                                                       << "Usually busiest: Tuesday 20–22";
    QTest::newRow("more than three ranges")
        << "all=1 0:1=10 1:3=10 2:5=10 3:7=10"
        << "Usually busiest: Monday 1–2; Tuesday 3–4; Wednesday 5–6, and at other times";
    QTest::newRow("as busy at every hour") << "all=5"
                                           << "Usually as busy at every hour of the week.";
    // 9 against a peak of 10 is within the share, so all 168 hours count as busy and no range is
    // left to single out.
    QTest::newRow("nearly as busy at every hour") << "all=9 3:3=10"
                                                  << "Usually as busy at every hour of the week.";
}

void TestWeekSummary::busiest_hours()
{
    QFETCH(QString, week);
    QFETCH(QString, expected);
    QCOMPARE(busiest_summary(week_of(week), in(QStringLiteral("en"))), expected);
}

void TestWeekSummary::every_language_has_each_form_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("week");
    QTest::addColumn<QString>("expected");
    // The languages share these two weeks, so their rows differ in wording alone: one needs two
    // day names joined, the other a range over midnight (22, 23 and 0, written 22–1). The hour
    // mark also varies: French puts it after both hours, German and Spanish once at the end,
    // Italian nowhere.
    const QString two_days = QStringLiteral("all=2 1:20-22=10 3:20-22=10");
    const QString night = QStringLiteral("all=1 4:22-23=10 5:0=10");
    QTest::newRow("de two days") << "de" << two_days << "Meist am vollsten: Dienstag und Donnerstag 20–23 Uhr";
    QTest::newRow("fr two days") << "fr" << two_days << "Le plus fréquenté en général : mardi et jeudi 20 h–23 h";
    QTest::newRow("es two days") << "es" << two_days << "Normalmente más concurrido: martes y jueves 20–23 h";
    QTest::newRow("it two days") << "it" << two_days << "Di solito più frequentato: martedì e giovedì 20–23";
    QTest::newRow("de night") << "de" << night << "Meist am vollsten: Freitag 22–1 Uhr";
    QTest::newRow("fr night") << "fr" << night << "Le plus fréquenté en général : vendredi 22 h–1 h";
    QTest::newRow("de none") << "de"
                             << ""
                             << "Noch kein Verlauf: Lapwire lernt, wann gefahren wird, solange es geöffnet ist.";
    QTest::newRow("fr none") << "fr"
                             << ""
                             << "Pas encore d'historique : Lapwire apprend quand on court tant qu'il est ouvert.";
    QTest::newRow("es none") << "es"
                             << ""
                             << "Aún no hay historial: Lapwire aprende cuándo se corre mientras está abierto.";
    QTest::newRow("it none") << "it"
                             << ""
                             << "Nessuno storico ancora: Lapwire impara quando si corre mentre è aperto.";
    QTest::newRow("de empty") << "de"
                              << "all=0"
                              << "Bisher zu jeder gesehenen Stunde meist leer.";
    QTest::newRow("it every hour") << "it"
                                   << "all=3"
                                   << "Di solito ugualmente frequentato a ogni ora della settimana.";
    QTest::newRow("es more")
        << "es"
        << "all=1 0:1=10 1:3=10 2:5=10 3:7=10"
        << "Normalmente más concurrido: lunes 1–2 h; martes 3–4 h; miércoles 5–6 h, y a otras horas";
}

void TestWeekSummary::every_language_has_each_form()
{
    QFETCH(QString, language);
    QFETCH(QString, week);
    QFETCH(QString, expected);
    QCOMPARE(busiest_summary(week_of(week), in(language)), expected);
}

void TestWeekSummary::last_days_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QList<int>>("players");
    QTest::addColumn<QString>("expected");
    // Samples an hour apart from Tuesday 2027-01-05 19:00 UTC.
    QTest::newRow("not seen") << "en" << QList<int>{} << "Lapwire has not seen this server in the last 7 days.";
    QTest::newRow("nobody") << "en" << QList<int>{0, 0, 0} << "Nobody on this server in the last 7 days.";
    QTest::newRow("the most") << "en" << QList<int>{3, 14, 9} << "Most players in the last 7 days: 14 (Tuesday 20:00)";
    // The samples fall at 19:00, 20:00 and 21:00. The 14 occurs at both ends, and the later one
    // gives the time.
    QTest::newRow("the latest of equal ones")
        << "en" << QList<int>{14, 2, 14} << "Most players in the last 7 days: 14 (Tuesday 21:00)";
    // The sixth sample is five hours after 19:00, so it is named by its own calendar day,
    // Wednesday 00:00, and not by the evening it continues as in the weekly summary.
    QTest::newRow("past midnight") << "de" << QList<int>{1, 2, 3, 4, 5, 6}
                                   << "Die meisten Spieler der letzten 7 Tage: 6 (Mittwoch 00:00)";
    QTest::newRow("it") << "it" << QList<int>{0, 0, 0} << "Nessuno su questo server negli ultimi 7 giorni.";
}

void TestWeekSummary::last_days()
{
    QFETCH(QString, language);
    QFETCH(QList<int>, players);
    QFETCH(QString, expected);
    // Start and summary both use UTC, so the weekdays and times expected in the table do not
    // depend on the time zone of the machine.
    const std::int64_t start = QDateTime(QDate(2027, 1, 5), QTime(19, 0), QTimeZone::utc()).toSecsSinceEpoch();
    std::vector<PlayerCountSample> samples;
    for (qsizetype i = 0; i < players.size(); ++i) {
        samples.push_back(PlayerCountSample{start + i * 3600, players[i]});
    }
    QCOMPARE(last_days_summary(samples, in(language), QTimeZone::utc()), expected);
}

// A half rounds up (12.5 gives 13), and a negative average is shown as 0, not as a negative count.
void TestWeekSummary::usual_counts_are_whole_numbers()
{
    QCOMPARE(usual_count_text(12.4), QStringLiteral("12"));
    QCOMPARE(usual_count_text(12.5), QStringLiteral("13"));
    QCOMPARE(usual_count_text(0.2), QStringLiteral("0"));
    QCOMPARE(usual_count_text(-1), QStringLiteral("0"));
}

QTEST_GUILESS_MAIN(TestWeekSummary)
#include "test_week_summary.moc"
