#include "ui_kit/resources.h"

#include "core/diagnostics.h"
#include "core/texts.h"
#include "ui_kit/lanczos.h"
#include "ui_kit/theme.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QWidget>

namespace lapwire::ui {

namespace {

// An image, or why it could not be read (the image reader's own description, for the printed line).
struct ImageRead final {
    QImage image;
    QString error;

    bool ok() const { return error.isEmpty(); }
};

ImageRead read_image(const QString& path)
{
    QImageReader reader(path);
    // The file name decides nothing; a PNG saved under another extension still loads.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull()) {
        return ImageRead{QImage(), path + QStringLiteral(": ") + reader.errorString()};
    }
    return ImageRead{std::move(image), QString()};
}

// Square sizes are forced: a file that is not square is stretched to the square.
ImageRead read_square(const QString& path, int side)
{
    ImageRead read = read_image(path);
    if (read.ok()) {
        read.image = lanczos_resize(read.image, QSize(side, side));
    }
    return read;
}

// The header at most 800 px wide: ratio first, then the height times the ratio, cut to a whole number.
ImageRead read_header(const QString& path)
{
    ImageRead read = read_image(path);
    if (!read.ok() || read.image.width() <= 800) {
        return read;
    }
    const double ratio = 800.0 / read.image.width();
    const int height = static_cast<int>(read.image.height() * ratio);
    if (height < 1) {
        // A strip so flat that it would scale to no height at all cannot be shown.
        return ImageRead{
            QImage(),
            path +
                QStringLiteral(": cannot scale %1x%2 to width 800").arg(read.image.width()).arg(read.image.height())};
    }
    read.image = lanczos_resize(read.image, QSize(800, height));
    return read;
}

bool file_exists(const QString& path)
{
    return QFileInfo(path).isFile();
}

void load_window_icon(const QString& path, QWidget* window)
{
    if (!file_exists(path)) {
        return;
    }
    const ImageRead source = read_image(path);
    if (!source.ok()) {
        core::print_line(core::same_in_every_language(QStringLiteral("line_app_icon")).arg(source.error));
        return;
    }
    QIcon window_icon;
    for (const int side : {16, 32, 48, 64, 128, 256}) {
        window_icon.addPixmap(QPixmap::fromImage(lanczos_resize(source.image, QSize(side, side))));
    }
    // The default for every later window too.
    QApplication::setWindowIcon(window_icon);
    window->setWindowIcon(window_icon);
}

}  // namespace

void load_theme_images(Theme& theme_, const QString& resource_dir, QWidget* window)
{
    const QString icon_dir = resource_dir + QStringLiteral("/images/icons");
    const auto icon_path = [&icon_dir](const QString& name) -> QString {
        return icon_dir + u'/' + name + QStringLiteral(".png");
    };

    // The lock image is independent of everything else.
    theme_.red_lock_image.reset();
    if (file_exists(icon_path(QStringLiteral("password")))) {
        const ImageRead lock = read_square(icon_path(QStringLiteral("password")), 16);
        if (lock.ok()) {
            theme_.red_lock_image = QPixmap::fromImage(lock.image);
        }
    }

    theme_.header_image.reset();
    theme_.icons.clear();
    const QString header = resource_dir + QStringLiteral("/images/Header.png");
    // Without the header image the shipped icon set counts as absent: the buttons keep their plain
    // text and the toolkit keeps its default window icon.
    if (!file_exists(header)) {
        return;
    }
    const ImageRead header_read = read_header(header);
    if (!header_read.ok()) {
        // Not one of the per-icon failures: the whole set stays unloaded.
        core::print_line(QStringLiteral("Could not load header image: ") + header_read.error);
        return;
    }
    theme_.header_image = QPixmap::fromImage(header_read.image);

    load_window_icon(icon_path(QStringLiteral("icon")), window);
    // `failure_line` is the printed line, with the failure's description still to go in.
    const auto load_icon = [&](const QString& name, int side, const QString& failure_line) {
        if (!file_exists(icon_path(name))) {
            return;
        }
        const ImageRead read = read_square(icon_path(name), side);
        if (read.ok()) {
            theme_.icons[name] = QPixmap::fromImage(read.image);
        } else {
            core::print_line(failure_line.arg(read.error));
        }
    };
    for (const char* name : {"connect_to_server", "add_to_favorites", "reload", "change_password", "delete_favorite",
                             "search", "details"}) {
        const QString icon_name = QString::fromLatin1(name);
        load_icon(icon_name, 20, core::same_in_every_language(QStringLiteral("line_icon")).arg(icon_name));
    }
    load_icon(QStringLiteral("settings"), 24, core::same_in_every_language(QStringLiteral("line_settings_icon")));
    load_icon(QStringLiteral("favorites_headline"), 24,
              core::same_in_every_language(QStringLiteral("line_favorites_headline_icon")));
    load_icon(QStringLiteral("info"), 24, core::same_in_every_language(QStringLiteral("line_info_icon")));
}

void load_custom_font(Theme& theme_, const QString& font_dir)
{
    theme_.custom_font_loaded = false;
    const QString path = font_dir + QStringLiteral("/RussoOne-Regular.ttf");
    if (!file_exists(path)) {
        return;
    }
    // Registered for this process only, which is what makes the family usable by the widgets.
    const int id = QFontDatabase::addApplicationFont(path);
    theme_.custom_font_loaded = id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty();
    if (!theme_.custom_font_loaded) {
        // Said like a failed image: a shipped file that is there but unusable is worth a line.
        core::print_line(QStringLiteral("Could not load font: ") + path);
    }
}

}  // namespace lapwire::ui
