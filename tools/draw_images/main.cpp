// Draws the shipped images: images/Header.png and images/icons/*.png, and the Windows program icon
// packaging/windows/lapwire.ico.
//
//   draw_images <source folder>
//
// Run it on the offscreen platform (QT_QPA_PLATFORM=offscreen) after changing a drawing, then
// commit the PNGs. The wordmark uses fonts/RussoOne-Regular.ttf from the same folder.
//
// Icons are drawn on a 64-pixel canvas (the app icon on 256) and scaled down by the program, so
// strokes are kept thick enough to survive 20 pixels. Each icon's colour is chosen for the button
// it sits on: black on the lime CONNECT buttons, white or lime on the dark grey ones, the error
// red on REMOVE FROM FAVORITES, a red lock on the white server list.
//
// The app icon is drawn once more at each size Windows shows a program in (16 to 256 pixels) and
// kept as packaging/windows/lapwire.ico, which the Windows build puts into lapwire.exe. Drawing
// each size from the paths keeps the small ones sharp, and keeping the file means the cross build
// needs no host program of its own to make it.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cstdio>
#include <functional>

namespace {

const QColor LIME(0xb7, 0xff, 0x00);
const QColor WHITE(0xff, 0xff, 0xff);
const QColor BLACK(0x00, 0x00, 0x00);
const QColor ERROR_RED(0xff, 0x33, 0x66);
const QColor LOCK_RED(0xd9, 0x1e, 0x3c);
const QColor BG_DARK(0x0a, 0x0a, 0x0a);
const QColor BG_MEDIUM(0x1a, 0x1a, 0x1a);

QString out_dir;
int failures = 0;

void save(const QImage& image, const QString& relative)
{
    const QString path = out_dir + u'/' + relative;
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        ++failures;
    } else {
        std::printf("%s\n", qPrintable(path));
    }
}

QImage render(int side, const std::function<void(QPainter&)>& paint)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(side / 64.0, side / 64.0);
    paint(p);
    p.end();
    return image;
}

void draw_icon(const QString& name, int side, const std::function<void(QPainter&)>& paint)
{
    save(render(side, paint), QStringLiteral("images/icons/") + name + QStringLiteral(".png"));
}

void append_le(QByteArray& bytes, quint32 value, int size)
{
    for (int i = 0; i < size; ++i) {
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xff));
    }
}

// One .ico entry. Sizes below 256 as a 32-bit bitmap with its (empty) AND mask, as every Windows
// reads them; 256 as PNG, as Windows Vista and later expect at that size.
QByteArray ico_entry(const QImage& drawn)
{
    const QImage image = drawn.convertToFormat(QImage::Format_ARGB32);
    QByteArray bytes;
    if (image.width() >= 256) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
    const int side = image.width();
    const int mask_row = (side + 31) / 32 * 4;
    append_le(bytes, 40, 4);  // BITMAPINFOHEADER
    append_le(bytes, static_cast<quint32>(side), 4);
    append_le(bytes, static_cast<quint32>(2 * side), 4);  // colour rows and mask rows
    append_le(bytes, 1, 2);
    append_le(bytes, 32, 2);
    append_le(bytes, 0, 4);  // BI_RGB
    append_le(bytes, static_cast<quint32>(side * side * 4 + mask_row * side), 4);
    append_le(bytes, 0, 16);
    for (int y = side - 1; y >= 0; --y) {  // bottom row first; BGRA, as ARGB32 lies in memory
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < side; ++x) {
            append_le(bytes, row[x], 4);
        }
    }
    bytes.append(QByteArray(mask_row * side, '\0'));
    return bytes;
}

void write_ico(const QString& relative, const std::function<void(QPainter&)>& paint)
{
    const QList<int> sides{16, 20, 24, 32, 40, 48, 64, 128, 256};
    QList<QByteArray> entries;
    for (const int side : sides) {
        entries.append(ico_entry(render(side, paint)));
    }
    QByteArray ico;
    append_le(ico, 0, 2);
    append_le(ico, 1, 2);  // an icon, not a cursor
    append_le(ico, static_cast<quint32>(sides.size()), 2);
    quint32 offset = static_cast<quint32>(6 + 16 * sides.size());
    for (qsizetype i = 0; i < sides.size(); ++i) {
        const quint32 side = static_cast<quint32>(sides[i]);
        ico.append(static_cast<char>(side & 0xff));  // 256 is written as 0
        ico.append(static_cast<char>(side & 0xff));
        append_le(ico, 0, 2);  // no palette
        append_le(ico, 1, 2);  // planes
        append_le(ico, 32, 2);
        append_le(ico, static_cast<quint32>(entries[i].size()), 4);
        append_le(ico, offset, 4);
        offset += static_cast<quint32>(entries[i].size());
    }
    for (const QByteArray& entry : entries) {
        ico.append(entry);
    }
    const QString path = out_dir + u'/' + relative;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(ico) != ico.size()) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        ++failures;
    } else {
        std::printf("%s\n", qPrintable(path));
    }
}

QPen stroke(const QColor& color, double width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QPainterPath star(QPointF centre, double outer, double inner)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        const double angle = qDegreesToRadians(-90.0 + i * 36.0);
        const QPointF point(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        if (i == 0) {
            path.moveTo(point);
        } else {
            path.lineTo(point);
        }
    }
    path.closeSubpath();
    return path;
}

void lock(QPainter& p, const QColor& body, const QColor& keyhole)
{
    p.setPen(stroke(body, 7));
    p.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    shackle.moveTo(19, 30);
    shackle.lineTo(19, 21);
    shackle.arcTo(QRectF(19, 8, 26, 26), 180, -180);
    shackle.lineTo(45, 30);
    p.drawPath(shackle);
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(10, 28, 44, 32), 6, 6);
    p.setBrush(keyhole);
    p.drawEllipse(QPointF(32, 41), 5, 5);
    p.drawRect(QRectF(30, 42, 4, 10));
}

void gear(QPainter& p, const QColor& color, QPointF c, double outer, double teeth_depth, double hole)
{
    QPainterPath body;
    const int teeth = 8;
    for (int i = 0; i < teeth * 4; ++i) {
        // Each tooth: rising edge, top, falling edge, valley.
        const int phase = i % 4;
        const double r = (phase == 1 || phase == 2) ? outer : outer - teeth_depth;
        const double angle = qDegreesToRadians((i - 0.5) * 360.0 / (teeth * 4));
        const QPointF point(c.x() + r * std::cos(angle), c.y() + r * std::sin(angle));
        if (i == 0) {
            body.moveTo(point);
        } else {
            body.lineTo(point);
        }
    }
    body.closeSubpath();
    QPainterPath hole_path;
    hole_path.addEllipse(c, hole, hole);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(body.subtracted(hole_path));
}

void draw_icons()
{
    // Lock cells of the white server list.
    draw_icon(QStringLiteral("password"), 64, [](QPainter& p) { lock(p, LOCK_RED, WHITE); });

    // CONNECT and CONNECT TO FAVORITE: black on lime. A play triangle inside a ring.
    draw_icon(QStringLiteral("connect_to_server"), 64, [](QPainter& p) {
        p.setPen(stroke(BLACK, 6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(32, 32), 26, 26);
        QPainterPath triangle;
        triangle.moveTo(25, 18);
        triangle.lineTo(47, 32);
        triangle.lineTo(25, 46);
        triangle.closeSubpath();
        p.setPen(stroke(BLACK, 3));
        p.setBrush(BLACK);
        p.drawPath(triangle);
    });

    // ADD TO FAVORITES on dark grey: a lime star with a white plus.
    draw_icon(QStringLiteral("add_to_favorites"), 64, [](QPainter& p) {
        p.setPen(stroke(LIME, 3));
        p.setBrush(LIME);
        p.drawPath(star(QPointF(27, 33), 25, 11));
        p.setPen(stroke(WHITE, 7));
        p.drawLine(QPointF(52, 40), QPointF(52, 60));
        p.drawLine(QPointF(42, 50), QPointF(62, 50));
    });

    // REFRESH: a white circular arrow.
    draw_icon(QStringLiteral("reload"), 64, [](QPainter& p) {
        p.setPen(stroke(WHITE, 7));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(10, 10, 44, 44), 60 * 16, 280 * 16);
        // Arrow head at the arc's start (60 degrees, upper right), pointing along the turn.
        const double a = qDegreesToRadians(60.0);
        const QPointF tip(32 + 22 * std::cos(a), 32 - 22 * std::sin(a));
        QPainterPath head;
        head.moveTo(tip + QPointF(-14, -6));
        head.lineTo(tip + QPointF(6, -4));
        head.lineTo(tip + QPointF(0, 15));
        head.closeSubpath();
        p.setPen(stroke(WHITE, 2));
        p.setBrush(WHITE);
        p.drawPath(head);
    });

    // CHANGE PASSWORD: a white key.
    draw_icon(QStringLiteral("change_password"), 64, [](QPainter& p) {
        p.setPen(stroke(WHITE, 7));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(20, 32), 11, 11);
        p.drawLine(QPointF(31, 32), QPointF(58, 32));
        p.drawLine(QPointF(50, 32), QPointF(50, 44));
        p.drawLine(QPointF(58, 32), QPointF(58, 42));
    });

    // REMOVE FROM FAVORITES: a waste bin in the error red of its text.
    draw_icon(QStringLiteral("delete_favorite"), 64, [](QPainter& p) {
        p.setPen(stroke(ERROR_RED, 6));
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(10, 16), QPointF(54, 16));
        p.drawLine(QPointF(25, 16), QPointF(27, 8));
        p.drawLine(QPointF(27, 8), QPointF(37, 8));
        p.drawLine(QPointF(37, 8), QPointF(39, 16));
        QPainterPath bin;
        bin.moveTo(15, 22);
        bin.lineTo(19, 58);
        bin.lineTo(45, 58);
        bin.lineTo(49, 22);
        p.drawPath(bin);
        p.setPen(stroke(ERROR_RED, 4));
        p.drawLine(QPointF(27, 28), QPointF(28, 50));
        p.drawLine(QPointF(37, 28), QPointF(36, 50));
    });

    // DETAILS on dark grey: a white list with lime bullets, the look of the player table it opens.
    draw_icon(QStringLiteral("details"), 64, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(LIME);
        for (const double y : {14.0, 32.0, 50.0}) {
            p.drawEllipse(QPointF(12, y), 6, 6);
        }
        p.setPen(stroke(WHITE, 7));
        for (const double y : {14.0, 32.0, 50.0}) {
            p.drawLine(QPointF(26, y), QPointF(58, y));
        }
    });

    // Search box on the dark grey filter bar: a white magnifier.
    draw_icon(QStringLiteral("search"), 64, [](QPainter& p) {
        p.setPen(stroke(WHITE, 7));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(26, 26), 16, 16);
        p.setPen(stroke(WHITE, 9));
        p.drawLine(QPointF(38, 38), QPointF(56, 56));
    });

    // Header bar buttons (on #1a1a1a): lime gear and lime info mark.
    draw_icon(QStringLiteral("settings"), 64, [](QPainter& p) { gear(p, LIME, QPointF(32, 32), 29, 8, 9); });
    draw_icon(QStringLiteral("info"), 64, [](QPainter& p) {
        p.setPen(stroke(LIME, 5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(32, 32), 27, 27);
        p.setPen(Qt::NoPen);
        p.setBrush(LIME);
        p.drawEllipse(QPointF(32, 19), 5, 5);
        p.drawRoundedRect(QRectF(27.5, 27, 9, 23), 3, 3);
    });

    // Favorites heading strip: a lime star.
    draw_icon(QStringLiteral("favorites_headline"), 64, [](QPainter& p) {
        p.setPen(stroke(LIME, 3));
        p.setBrush(LIME);
        p.drawPath(star(QPointF(32, 34), 29, 12.5));
    });

    // The application icon: a lime lap line around a bold L on a dark rounded tile.
    const auto app_icon = [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(BG_MEDIUM);
        p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
        p.setPen(stroke(LIME, 4.5));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(9, 9, 46, 46), 110 * 16, 300 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(WHITE);
        QPainterPath letter;
        letter.moveTo(23, 18);
        letter.lineTo(31, 18);
        letter.lineTo(31, 39);
        letter.lineTo(43, 39);
        letter.lineTo(43, 46);
        letter.lineTo(23, 46);
        letter.closeSubpath();
        p.drawPath(letter);
        p.setBrush(LIME);
        p.drawEllipse(QPointF(20.5, 12.5), 4.5, 4.5);
    };
    draw_icon(QStringLiteral("icon"), 256, app_icon);
    write_ico(QStringLiteral("packaging/windows/lapwire.ico"), app_icon);
}

// The header wordmark: "LAP" in white and "WIRE" in lime, Russo One, on a transparent
// background so that it sits on the header bar's own colour, with a lime rule under it.
void draw_header(const QString& font_family)
{
    const int width = 300;
    const int height = 48;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QFont font(font_family);
    font.setPixelSize(34);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    p.setFont(font);
    const QFontMetricsF metrics(font);
    const double baseline = 34;
    const QString lap = QStringLiteral("LAP");
    const QString wire = QStringLiteral("WIRE");
    double x = 2;
    p.setPen(WHITE);
    p.drawText(QPointF(x, baseline), lap);
    x += metrics.horizontalAdvance(lap);
    p.setPen(LIME);
    p.drawText(QPointF(x, baseline), wire);
    const double text_end = x + metrics.horizontalAdvance(wire);

    // A speed rule: a lime bar under the word that thins out to the right.
    QLinearGradient fade(QPointF(2, 0), QPointF(width, 0));
    fade.setColorAt(0.0, LIME);
    fade.setColorAt(0.55, LIME);
    QColor clear = LIME;
    clear.setAlpha(0);
    fade.setColorAt(1.0, clear);
    p.setPen(Qt::NoPen);
    p.setBrush(fade);
    QPainterPath rule;
    rule.moveTo(2, 40);
    rule.lineTo(width - 2, 41);
    rule.lineTo(width - 2, 42);
    rule.lineTo(2, 44);
    rule.closeSubpath();
    p.drawPath(rule);

    // Small caption to the right of the word.
    QFont caption(font_family);
    caption.setPixelSize(11);
    caption.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    p.setFont(caption);
    p.setPen(QColor(0xa0, 0xa0, 0xa0));
    p.drawText(QPointF(text_end + 12, baseline), QStringLiteral("AMS2 SERVERS"));
    p.end();
    save(image, QStringLiteral("images/Header.png"));
}

}  // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_images <source folder>\n");
        return 2;
    }
    out_dir = QString::fromLocal8Bit(argv[1]);
    QDir(out_dir).mkpath(QStringLiteral("images/icons"));
    QDir(out_dir).mkpath(QStringLiteral("packaging/windows"));
    const int id = QFontDatabase::addApplicationFont(out_dir + QStringLiteral("/fonts/RussoOne-Regular.ttf"));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        std::fprintf(stderr, "fonts/RussoOne-Regular.ttf is missing or unreadable\n");
        return 1;
    }
    draw_icons();
    draw_header(families.first());
    return failures == 0 ? 0 : 1;
}
