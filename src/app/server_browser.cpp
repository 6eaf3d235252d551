#include "app/server_browser.h"

#include "core/dark_title_bar.h"
#include "core/diagnostics.h"
#include "core/texts.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

namespace {
void set_background(QWidget* widget, const QString& color)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor(color));
    widget->setPalette(palette);
}
}  // namespace

AMS2ServerBrowser::AMS2ServerBrowser(QWidget* root_window, AppPaths app_paths, std::unique_ptr<Dialogs> dialog_impl)
    : root(root_window),
      paths(std::move(app_paths)),
      dialogs(dialog_impl ? std::move(dialog_impl) : make_qt_dialogs()),
      dispatcher_(this)
{
    // 1. Fixed-size main window.
    root->setFixedSize(1100, 750);
    // 2. Members are initialised above; the window takes the dark background.
    set_background(root, colors.bg_dark);
    root->setObjectName(QStringLiteral("lapwire_main_window"));
    // 3. Directories.
    settings_file = paths.settings_file();
    // 4. Settings: the language is known from here on.
    load_settings();
    // 5. Title.
    root->setWindowTitle(t(QStringLiteral("title")));
    // 6. Dark title bar (Windows only; elsewhere the call does nothing).
#ifdef Q_OS_WIN
    QCoreApplication::processEvents();
    std::string error;
    if (!apply_dark_title_bar_native(static_cast<std::uintptr_t>(root->winId()), error)) {
        print_line(QStringLiteral("Could not set dark title bar: ") + QString::fromStdString(error));
    }
#endif
    // 7. Images and icons.
    load_images();
    // 8. Favorites.
    favorites_file = paths.favorites_file();
    favorites = load_favorites();
    // 9. Load state.
    current_servers.clear();
    searching = false;
    last_sort_col.reset();
    last_sort_reverse = false;
    // 10. Custom font.
    load_custom_font();
    // 11. Widgets; the first load follows 500 ms later.
    create_widgets();
}

AMS2ServerBrowser::~AMS2ServerBrowser()
{
    stop_worker();
    dispatcher_.clear();
}

QString AMS2ServerBrowser::t(const QString& key) const
{
    return translate(current_language, key);
}

void AMS2ServerBrowser::post_to_ui(int delay_ms, std::function<void()> task)
{
    dispatcher_.post(delay_ms, std::move(task));
}

void AMS2ServerBrowser::load_settings()
{
    SettingsValues values{current_language, vr_mode, vr_type};
    load_settings_file(settings_file, values);
    current_language = values.current_language;
    vr_mode = values.vr_mode;
    vr_type = values.vr_type;
}

void AMS2ServerBrowser::save_settings()
{
    save_settings_file(settings_file, SettingsValues{current_language, vr_mode, vr_type});
}

void AMS2ServerBrowser::apply_dark_title_bar(QWidget* window)
{
    std::string error;
    apply_dark_title_bar_native(static_cast<std::uintptr_t>(window->winId()), error);
}

QDialog* AMS2ServerBrowser::make_overlay(const QString& title, int width, int height)
{
    auto* window = new QDialog(root, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    window->setFixedSize(width, height);
    set_background(window, colors.bg_dark);
    // The main window takes no input while the child is open.
    window->setWindowModality(Qt::ApplicationModal);
#ifdef Q_OS_WIN
    QCoreApplication::processEvents();
    apply_dark_title_bar(window);
#endif
    const QRect main = root->geometry();
    window->move(main.x() + main.width() / 2 - width / 2, main.y() + main.height() / 2 - height / 2);
    return window;
}

void AMS2ServerBrowser::create_widgets()
{
    auto* outer = new QVBoxLayout(root);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Header bar.
    header_bar = new QWidget(root);
    header_bar->setObjectName(QStringLiteral("header_bar"));
    set_background(header_bar, colors.bg_medium);
    auto* header_layout = new QHBoxLayout(header_bar);
    header_layout->setContentsMargins(0, 0, 10, 0);
    header_layout->setSpacing(0);
    if (header_image) {
        header_label = new QLabel(header_bar);
        header_label->setPixmap(*header_image);
        header_label->setFixedSize(header_image->size());
        header_label->setAccessibleName(QStringLiteral("Lapwire"));
        // The 15 px around the image come from a layout, which keeps them whatever style applies.
        auto* header_box = new QVBoxLayout;
        header_box->setContentsMargins(15, 15, 15, 15);
        header_box->addWidget(header_label);
        header_layout->addLayout(header_box);
    }
    header_layout->addStretch(1);

    const auto make_header_button = [this](const char* icon_name, const QString& text, int point_size,
                                           const QString& accessible) {
        auto* button = new QPushButton(header_bar);
        button->setCursor(Qt::PointingHandCursor);
        button->setFlat(true);
        button->setAccessibleName(accessible);
        button->setToolTip(accessible);
        const auto icon = icons.find(QString::fromLatin1(icon_name));
        if (icon != icons.end()) {
            button->setIcon(QIcon(icon->second));
            button->setIconSize(icon->second.size());
            button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: %1; padding: 0; }"
                                                 "QPushButton:pressed { background: %1; }")
                                      .arg(colors.bg_medium));
        } else {
            button->setText(text);
            QFont font(QStringLiteral("Segoe UI"), point_size);
            button->setFont(font);
            button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: %1; color: %2; padding: 0 2px; }"
                                                 "QPushButton:pressed { background: %1; }")
                                      .arg(colors.bg_medium, colors.accent));
        }
        return button;
    };
    settings_btn = make_header_button("settings", QStringLiteral("⚙"), 20, t(QStringLiteral("settings")));
    info_btn = make_header_button("info", QStringLiteral("ℹ️"), 18, t(QStringLiteral("info")));
    connect(settings_btn, &QPushButton::clicked, this, &AMS2ServerBrowser::open_settings);
    connect(info_btn, &QPushButton::clicked, this, &AMS2ServerBrowser::open_info);
    auto* settings_box = new QVBoxLayout;
    settings_box->setContentsMargins(0, 15, 0, 15);
    settings_box->addWidget(settings_btn);
    auto* info_box = new QVBoxLayout;
    info_box->setContentsMargins(15, 15, 0, 15);
    info_box->addWidget(info_btn);
    header_layout->addLayout(settings_box);
    header_layout->addLayout(info_box);
    outer->addWidget(header_bar);

    // Main container with the two panels, 20 px apart.
    auto* main_container = new QWidget(root);
    set_background(main_container, colors.bg_dark);
    auto* main_layout = new QHBoxLayout(main_container);
    main_layout->setContentsMargins(15, 10, 15, 10);
    main_layout->setSpacing(20);
    left_container = new QWidget(main_container);
    set_background(left_container, colors.bg_dark);
    right_container = new QWidget(main_container);
    set_background(right_container, colors.bg_dark);
    // Asks for 320 px; the favorites list's columns and scroll bar set the actual width.
    right_container->setMinimumWidth(320);
    main_layout->addWidget(left_container, 1);
    main_layout->addWidget(right_container, 0);
    outer->addWidget(main_container, 1);

    create_server_list(left_container);
    create_favorites_panel(right_container);

    post_to_ui(500, [this] { load_servers(); });
}
