// Loading the shipped images, icons and font, over which files a resource folder holds.
#include "server_list/server_list_panel.h"
#include "support/test_app.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace lapwire::list;
using namespace lapwire::ui;

namespace {

// Builds a throwaway resource folder for each data row, starts the application on it and compares
// the resulting theme, printed lines, window icon and widgets with the row's expectations. A Files
// value describes the folder, and fill() turns it into PNG files inside the callback handed to
// TestApp. The image rows show that the header gates the button icons and the window icon, while
// the lock image loads independently. Two further tests cover the forced icon sizes and the font
// with its fallback. The application window icon is shared by the whole process, so it is cleared
// before each row.
const QStringList ALL_ICONS = {
    QStringLiteral("password"),           QStringLiteral("icon"),   QStringLiteral("connect_to_server"),
    QStringLiteral("add_to_favorites"),   QStringLiteral("reload"), QStringLiteral("change_password"),
    QStringLiteral("delete_favorite"),    QStringLiteral("search"), QStringLiteral("settings"),
    QStringLiteral("favorites_headline"), QStringLiteral("info"),   QStringLiteral("details")};

// What a case puts into the resource folder: the header's size (empty: no header file; 0x0: a
// broken one), the icon files left out, the icon files that are broken, and non-square ones.
struct Files {
    // A default QSize() is -1x-1 and so invalid, which is what stands for no header file.
    QSize header;
    // Names here and in the next two lists are entries of ALL_ICONS, without folder or extension.
    // Missing wins over broken, and broken over wide, when a name is in several lists.
    QStringList missing;
    QStringList broken;
    QStringList wide;
};

// Must return void, as must the other helpers that use QVERIFY: the macro leaves the function with
// a plain return when the check fails.
void write_png(const QString& path, QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QVERIFY(image.save(path, "PNG"));
}

void write_broken(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A PNG signature followed by garbage: the reader recognises the format and then fails.
    file.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, 'x'));
}

// Expects the path of the resource folder and creates images/icons beneath it, which also provides
// the images folder the header goes into.
void fill(const QString& res, const Files& files)
{
    const QString icons = res + QStringLiteral("/images/icons");
    QDir().mkpath(icons);
    // This test has to come before isValid(), because Qt counts 0x0 as a valid size and would
    // otherwise send it to write_png().
    if (files.header == QSize(0, 0)) {
        write_broken(res + QStringLiteral("/images/Header.png"));
    } else if (files.header.isValid()) {
        write_png(res + QStringLiteral("/images/Header.png"), files.header, Qt::darkGray);
    }
    for (const QString& name : ALL_ICONS) {
        const QString path = icons + u'/' + name + QStringLiteral(".png");
        if (files.missing.contains(name)) {
            continue;
        }
        if (files.broken.contains(name)) {
            write_broken(path);
        } else {
            // The wide variant is 2:1, so an icon scaled in proportion would not come out square.
            write_png(path, files.wide.contains(name) ? QSize(64, 32) : QSize(48, 48), Qt::red);
        }
    }
}

// The map iterates in key order, so the result is sorted without further work. Expected lists must
// therefore be written alphabetically to compare equal.
QStringList sorted_keys(const std::map<QString, QPixmap>& icons)
{
    QStringList keys;
    for (const auto& [key, pixmap] : icons) {
        keys << key;
    }
    return keys;
}

}  // namespace

// Lets Files travel through a test data column and QFETCH. The macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Files)

class TestImages final : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each data row. Without it, an icon set by an earlier row would
    // still be there in the rows that expect none.
    void init() { QApplication::setWindowIcon(QIcon()); }
    void loading_follows_the_files_data();
    void loading_follows_the_files();
    void icon_sizes_are_forced();
    void font_registration_data();
    void font_registration();
};

// Each row streams its values in the order of the columns: files, header size, icon keys, lock,
// window icon, printed lines.
void TestImages::loading_follows_the_files_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QSize>("header_shown");  // invalid: no header image
    QTest::addColumn<QStringList>("icons");
    QTest::addColumn<bool>("lock");
    QTest::addColumn<bool>("window_icon");
    QTest::addColumn<QStringList>("printed");  // beginnings of the printed lines

    // Alphabetical, to match sorted_keys(). The files password and icon are absent because they
    // are checked as the lock image and the window icon, not as entries of theme.icons.
    const QStringList all = {QStringLiteral("add_to_favorites"),
                             QStringLiteral("change_password"),
                             QStringLiteral("connect_to_server"),
                             QStringLiteral("delete_favorite"),
                             QStringLiteral("details"),
                             QStringLiteral("favorites_headline"),
                             QStringLiteral("info"),
                             QStringLiteral("reload"),
                             QStringLiteral("search"),
                             QStringLiteral("settings")};
    // Works on a copy, so the full list stays intact for the other rows and the order is kept.
    const auto without = [&all](const QString& name) {
        QStringList rest = all;
        rest.removeAll(name);
        return rest;
    };

    QTest::newRow("everything, header 600 wide unscaled")
        << Files{QSize(600, 90), {}, {}, {}} << QSize(600, 90) << all << true << true << QStringList();
    // Wider than 800, so it shrinks in proportion: 450 * 800 / 900 = 400.
    QTest::newRow("header 900x450 shown at 800x400")
        << Files{QSize(900, 450), {}, {}, {}} << QSize(800, 400) << all << true << true << QStringList();
    QTest::newRow("header exactly 800 wide unscaled")
        << Files{QSize(800, 33), {}, {}, {}} << QSize(800, 33) << all << true << true << QStringList();
    // 3 * 800 / 801 is about 2.996; cutting gives 2, where rounding would give 3.
    QTest::newRow("scaled height is cut, not rounded")
        << Files{QSize(801, 3), {}, {}, {}} << QSize(800, 2) << all << true << true << QStringList();
    // 2 * 800 / 1700 is about 0.94, which cuts to a height of 0. No image can be shown, so the row
    // expects the same outcome as an unreadable header.
    QTest::newRow("header too flat to scale counts as broken")
        << Files{QSize(1700, 2), {}, {}, {}} << QSize() << QStringList() << true << false
        << QStringList{QStringLiteral("Could not load header image: ")};
    // An absent header prints nothing, unlike a broken one, yet it holds back the icons just the
    // same.
    QTest::newRow("no header: no icons, no window icon, lock still loads")
        << Files{QSize(), {}, {}, {}} << QSize() << QStringList() << true << false << QStringList();
    QTest::newRow("broken header counts as no header")
        << Files{QSize(0, 0), {}, {}, {}} << QSize() << QStringList() << true << false
        << QStringList{QStringLiteral("Could not load header image: ")};
    QTest::newRow("no info icon") << Files{QSize(600, 90), {QStringLiteral("info")}, {}, {}} << QSize(600, 90)
                                  << without(QStringLiteral("info")) << true << true << QStringList();
    QTest::newRow("no lock image") << Files{QSize(600, 90), {QStringLiteral("password")}, {}, {}} << QSize(600, 90)
                                   << all << false << true << QStringList();
    // Differs from the button icons, whose broken files each print a line.
    QTest::newRow("broken lock image: silently none") << Files{QSize(600, 90), {}, {QStringLiteral("password")}, {}}
                                                      << QSize(600, 90) << all << false << true << QStringList();
    QTest::newRow("no app icon") << Files{QSize(600, 90), {QStringLiteral("icon")}, {}, {}} << QSize(600, 90) << all
                                 << true << false << QStringList();
    QTest::newRow("broken button icon prints its line and the rest load")
        << Files{QSize(600, 90), {}, {QStringLiteral("connect_to_server")}, {}} << QSize(600, 90)
        << without(QStringLiteral("connect_to_server")) << true << true
        << QStringList{QStringLiteral("Could not load icon connect_to_server: ")};
    QTest::newRow("broken app icon") << Files{QSize(600, 90), {}, {QStringLiteral("icon")}, {}} << QSize(600, 90) << all
                                     << true << false << QStringList{QStringLiteral("Could not load app icon: ")};
    // The expected lines are compared by position, so their order here matters: settings,
    // favorites headline, info.
    QTest::newRow("broken header-bar and heading icons")
        << Files{QSize(600, 90),
                 {},
                 {QStringLiteral("settings"), QStringLiteral("favorites_headline"), QStringLiteral("info")},
                 {}}
        << QSize(600, 90)
        << QStringList{QStringLiteral("add_to_favorites"),
                       QStringLiteral("change_password"),
                       QStringLiteral("connect_to_server"),
                       QStringLiteral("delete_favorite"),
                       QStringLiteral("details"),
                       QStringLiteral("reload"),
                       QStringLiteral("search")}
        << true << true
        << QStringList{QStringLiteral("Could not load settings icon: "),
                       QStringLiteral("Could not load favorites headline icon: "),
                       QStringLiteral("Could not load info icon: ")};
}

void TestImages::loading_follows_the_files()
{
    QFETCH(Files, files);
    QFETCH(QSize, header_shown);
    QFETCH(QStringList, icons);
    QFETCH(bool, lock);
    QFETCH(bool, window_icon);
    QFETCH(QStringList, printed);

    // Has to exist before TestApp, since the lines of interest are printed while the application
    // starts.
    PrintedLines out;
    TestApp w({}, [&files](const QString& res) { fill(res, files); });
    AppUnderTest& app = *w.app;
    const Theme& theme = app.theme();

    // Other start-up output is ignored. The prefix also matches the font line checked in
    // font_registration(), so such a line would count here too.
    QStringList image_lines;
    for (const QString& line : out.lines) {
        if (line.startsWith(QStringLiteral("Could not load"))) {
            image_lines << line;
        }
    }
    // Comparing the counts first keeps the indexing below in range, because QCOMPARE leaves the
    // test on a mismatch.
    QCOMPARE(image_lines.size(), printed.size());
    for (int i = 0; i < printed.size(); ++i) {
        QVERIFY2(image_lines[i].startsWith(printed[i]), qPrintable(image_lines[i]));
        // The failure's description follows the colon.
        QVERIFY(image_lines[i].size() > printed[i].size());
    }

    // Theme and label must agree: either both carry the image at the expected size, or neither
    // exists.
    if (header_shown.isValid()) {
        QVERIFY(theme.header_image);
        QCOMPARE(theme.header_image->size(), header_shown);
        QVERIFY(app.header_label());
        QCOMPARE(app.header_label()->pixmap().size(), header_shown);
    } else {
        QVERIFY(!theme.header_image);
        QVERIFY(!app.header_label());
    }
    QCOMPARE(sorted_keys(theme.icons), icons);
    // Checked before the optional is dereferenced below.
    QCOMPARE(theme.red_lock_image.has_value(), lock);
    if (lock) {
        QCOMPARE(theme.red_lock_image->size(), QSize(16, 16));
    }

    const QIcon app_icon = QApplication::windowIcon();
    QCOMPARE(!app_icon.isNull(), window_icon);
    if (window_icon) {
        const QList<QSize> sizes = app_icon.availableSizes();
        // Other sizes may be present as well; only these six are required.
        for (int side : {16, 32, 48, 64, 128, 256}) {
            QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
        }
        QVERIFY(!w.root.windowIcon().isNull());
    }

    // The header bar falls back to the text buttons, and the panels to text-only buttons.
    QCOMPARE(app.info_button()->text(), icons.contains(QStringLiteral("info")) ? QString() : QStringLiteral("ℹ️"));
    QCOMPARE(app.settings_button()->text(),
             icons.contains(QStringLiteral("settings")) ? QString() : QStringLiteral("⚙"));
    const ServerListPanel* list = app.server_list();
    // The refresh button takes its picture from the file named reload, so the two names differ
    // here.
    QCOMPARE(list->connect_button()->icon().isNull(), !icons.contains(QStringLiteral("connect_to_server")));
    QCOMPARE(list->refresh_button()->icon().isNull(), !icons.contains(QStringLiteral("reload")));
}

// Three 64x32 sources, one for each target size, must end up square. Scaling in proportion would
// give 20x10, 24x12 and 16x8 instead.
void TestImages::icon_sizes_are_forced()
{
    const Files files{
        QSize(600, 90), {}, {}, {QStringLiteral("reload"), QStringLiteral("info"), QStringLiteral("password")}};
    TestApp w({}, [&files](const QString& res) { fill(res, files); });
    const Theme& theme = w.app->theme();
    for (const auto& [name, pixmap] : theme.icons) {
        // Header-bar and heading icons are 24 pixels a side, the remaining ones 20.
        const bool large = name == QStringLiteral("settings") || name == QStringLiteral("favorites_headline") ||
            name == QStringLiteral("info");
        QCOMPARE(pixmap.size(), large ? QSize(24, 24) : QSize(20, 20));
    }
    QCOMPARE(theme.red_lock_image->size(), QSize(16, 16));
    // A stretched solid colour stays that colour.
    QCOMPARE(theme.icons.at(QStringLiteral("reload")).toImage().pixelColor(10, 10), QColor(Qt::red));
}

void TestImages::font_registration_data()
{
    QTest::addColumn<QString>("font");  // "", "real", "garbage"
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("told");  // a line names the file that could not be used
    // Qt Test converts a plain string literal to QString when it is streamed into a row, so it
    // fits the QString column.
    QTest::newRow("shipped font") << "real" << true << false;
    QTest::newRow("no font file") << "" << false << false;
    QTest::newRow("file that adds no font") << "garbage" << false << true;
}

void TestImages::font_registration()
{
    QFETCH(QString, font);
    QFETCH(bool, loaded);
    QFETCH(bool, told);
    PrintedLines printed;
    TestApp w({}, [&font](const QString& res) {
        // Neither the copy nor the write below creates folders, so the fonts folder has to exist
        // when this callback runs. An empty font value writes nothing.
        const QString target = res + QStringLiteral("/fonts/RussoOne-Regular.ttf");
        if (font == QStringLiteral("real")) {
            // Needs the LAPWIRE_TEST_DATA environment variable; the shipped font is looked up two
            // levels above that folder. QFile::copy refuses to overwrite, so the target must not
            // exist yet.
            QVERIFY(QFile::copy(qEnvironmentVariable("LAPWIRE_TEST_DATA") +
                                    QStringLiteral("/../../fonts/RussoOne-Regular.ttf"),
                                target));
        } else if (font == QStringLiteral("garbage")) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a font");
        }
    });
    AppUnderTest& app = *w.app;
    QCOMPARE(app.theme().custom_font_loaded, loaded);
    // Matched as a whole line, path included, so the folder must be spelled exactly as res_dir()
    // returns it.
    const QString font_line =
        QStringLiteral("Could not load font: ") + w.res_dir() + QStringLiteral("/fonts/RussoOne-Regular.ttf");
    QCOMPARE(printed.lines.contains(font_line), told);
    const QFont button = app.server_list()->connect_button()->font();
    if (loaded) {
        // QFont only reports the family that was asked for. QFontInfo, on the next line, reports
        // the one actually in use, which proves the registration took effect.
        QCOMPARE(button.family(), QStringLiteral("Russo One"));
        QCOMPARE(QFontInfo(button).family(), QStringLiteral("Russo One"));
    } else {
        // Only the requested family is checked, as the fallback need not be installed on the
        // machine running the test.
        QCOMPARE(button.family(), QStringLiteral("Segoe UI"));
        QVERIFY(button.bold());
    }
    // The size is the same with either font.
    QCOMPARE(button.pointSize(), 11);
}

// Supplies main() with a QApplication, which pixmaps and widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestImages)
#include "test_images.moc"
