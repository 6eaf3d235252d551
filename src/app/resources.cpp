#include "app/server_browser.h"

#include "core/diagnostics.h"
#include "app/lanczos.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QWidget>

#include <stdexcept>

namespace {

// A decode failure carries the image reader's own description, which ends up in the printed line.
class ImageError final : public std::runtime_error {
public:
    explicit ImageError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

QString error_text(const std::exception& e)
{
    return QString::fromStdString(e.what());
}

QImage read_image(const QString& path)
{
    QImageReader reader(path);
    // The file name decides nothing; a PNG saved under another extension still loads.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull()) {
        throw ImageError(path + QStringLiteral(": ") + reader.errorString());
    }
    return image;
}

// Square sizes are forced: a file that is not square is stretched to the square.
QPixmap load_square(const QString& path, int side)
{
    return QPixmap::fromImage(lanczos_resize(read_image(path), QSize(side, side)));
}

}  // namespace

void AMS2ServerBrowser::load_images()
{
    const QString images = paths.resource_dir + QStringLiteral("/images");
    const QString icon_dir = images + QStringLiteral("/icons");
    const auto exists = [](const QString& path) { return QFileInfo(path).isFile(); };

    // The lock image is independent of everything else.
    red_lock_image.reset();
    const QString lock = icon_dir + QStringLiteral("/password.png");
    if (exists(lock)) {
        try {
            red_lock_image = load_square(lock, 16);
        } catch (const std::exception&) {
            red_lock_image.reset();
        }
    }

    header_image.reset();
    icons.clear();
    const QString header = images + QStringLiteral("/Header.png");
    // Without the header image the shipped icon set counts as absent: the buttons keep their plain
    // text and the toolkit keeps its default window icon.
    if (!exists(header)) {
        return;
    }
    try {
        QImage image = read_image(header);
        if (image.width() > 800) {
            // Ratio first, then the height times the ratio, cut to a whole number.
            const double ratio = 800.0 / image.width();
            const int height = static_cast<int>(image.height() * ratio);
            if (height < 1) {
                // A strip so flat that it would scale to no height at all cannot be shown.
                throw ImageError(header + QStringLiteral(": cannot scale %1x%2 to width 800")
                                              .arg(image.width())
                                              .arg(image.height()));
            }
            image = lanczos_resize(image, QSize(800, height));
        }
        header_image = QPixmap::fromImage(image);
    } catch (const std::exception& e) {
        // Not one of the per-icon failures: the whole set stays unloaded.
        print_line(QStringLiteral("Could not load header image: ") + error_text(e));
        header_image.reset();
        icons.clear();
        return;
    }

    const QString app_icon = icon_dir + QStringLiteral("/icon.png");
    if (exists(app_icon)) {
        try {
            const QImage source = read_image(app_icon);
            QIcon window_icon;
            for (const int side : {16, 32, 48, 64, 128, 256}) {
                window_icon.addPixmap(QPixmap::fromImage(lanczos_resize(source, QSize(side, side))));
            }
            // The default for every later window too.
            QApplication::setWindowIcon(window_icon);
            root->setWindowIcon(window_icon);
        } catch (const std::exception& e) {
            print_line(QStringLiteral("Could not load app icon: ") + error_text(e));
        }
    }

    for (const char* name : {"connect_to_server", "add_to_favorites", "reload", "change_password", "delete_favorite",
                             "search"}) {
        const QString icon_name = QString::fromLatin1(name);
        const QString path = icon_dir + u'/' + icon_name + QStringLiteral(".png");
        if (!exists(path)) {
            continue;
        }
        try {
            icons[icon_name] = load_square(path, 20);
        } catch (const std::exception& e) {
            print_line(QStringLiteral("Could not load icon ") + icon_name + QStringLiteral(": ") + error_text(e));
        }
    }

    const auto load_24 = [&](const QString& name, const QString& failure_prefix) {
        const QString path = icon_dir + u'/' + name + QStringLiteral(".png");
        if (!exists(path)) {
            return;
        }
        try {
            icons[name] = load_square(path, 24);
        } catch (const std::exception& e) {
            print_line(failure_prefix + error_text(e));
        }
    };
    load_24(QStringLiteral("settings"), QStringLiteral("Could not load settings icon: "));
    load_24(QStringLiteral("favorites_headline"), QStringLiteral("Could not load favorites headline icon: "));
    load_24(QStringLiteral("info"), QStringLiteral("Could not load info icon: "));
}

void AMS2ServerBrowser::load_custom_font()
{
    custom_font_loaded = false;
    const QString path = paths.font_dir + QStringLiteral("/RussoOne-Regular.ttf");
    if (!QFileInfo(path).isFile()) {
        return;
    }
    // Registered for this process only, which is what makes the family usable by the widgets.
    const int id = QFontDatabase::addApplicationFont(path);
    custom_font_loaded = id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty();
}

QFont AMS2ServerBrowser::button_font(int point_size) const
{
    if (custom_font_loaded) {
        return QFont(QStringLiteral("Russo One"), point_size);
    }
    QFont font(QStringLiteral("Segoe UI"), point_size);
    font.setBold(true);
    return font;
}
