#include "app/server_browser.h"

#include "app/about_window.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QFont ui_font(int point_size, bool bold = false, bool underline = false)
{
    QFont font(QStringLiteral("Segoe UI"), point_size);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

QLabel* make_line(QWidget* parent, const QString& text, const QFont& font, const QString& color)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color));
    return label;
}

// A link is a flat button drawn as underlined text, so it takes keyboard focus and has a name.
QPushButton* make_link(QWidget* parent, const QString& text, const QUrl& url, int point_size, const QString& color)
{
    auto* link = new QPushButton(text, parent);
    link->setFont(ui_font(point_size, false, true));
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setAccessibleName(text);
    link->setToolTip(url.toString());
    link->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 0; }"
                                       "QPushButton:focus { outline: none; border-bottom: 1px dotted %1; }")
                            .arg(color));
    QObject::connect(link, &QPushButton::clicked, link, [url] { QDesktopServices::openUrl(url); });
    return link;
}

}  // namespace

void AMS2ServerBrowser::open_info()
{
    if (info_window) {
        info_window->raise();
        info_window->activateWindow();
        return;
    }
    QDialog* window = make_overlay(QStringLiteral("Info"), 450, 350);
    window->setObjectName(QStringLiteral("info_window"));
    info_window = window;

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(40, 30, 40, 30);
    layout->setSpacing(0);
    const auto add = [layout](QWidget* widget, int space_below) {
        layout->addWidget(widget, 0, Qt::AlignHCenter);
        layout->addSpacing(space_below);
    };

    QLabel* name = make_line(window, QString::fromLatin1(PROGRAM_NAME), ui_font(18, true), colors.accent);
    name->setObjectName(QStringLiteral("program_name"));
    add(name, 5);
    QLabel* version = make_line(window, QStringLiteral("v" LAPWIRE_VERSION), ui_font(10), colors.text_secondary);
    version->setObjectName(QStringLiteral("program_version"));
    add(version, 20);
    // The year is read each time the window opens, so a long-running program shows the new one.
    QLabel* ownership = make_line(
        window, QStringLiteral("© %1 %2").arg(today().year()).arg(QString::fromLatin1(PUBLISHER_NAME)),
        ui_font(10), colors.text);
    ownership->setObjectName(QStringLiteral("ownership_line"));
    add(ownership, 10);
    QLabel* license = make_line(window, QString::fromLatin1(LICENSE_NAME), ui_font(10), colors.text_secondary);
    license->setObjectName(QStringLiteral("license_name"));
    add(license, 2);
    const QString license_url = QString::fromLatin1(LICENSE_URL);
    QPushButton* license_link = make_link(window, license_url, QUrl(license_url), 9, colors.accent);
    license_link->setObjectName(QStringLiteral("license_link"));
    add(license_link, 20);
    add(make_line(window, QStringLiteral("Website:"), ui_font(10), colors.text_secondary), 5);
    const QString site = QString::fromLatin1(PUBLISHER_SITE);
    QPushButton* site_link = make_link(window, site, QUrl(QStringLiteral("https://") + site), 11, colors.accent);
    site_link->setObjectName(QStringLiteral("website_link"));
    add(site_link, 30);
    layout->addStretch(1);

    auto* close = new QPushButton(QStringLiteral("Close"), window);
    close->setObjectName(QStringLiteral("close_btn"));
    close->setFont(ui_font(10, true));
    close->setFlat(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setAccessibleName(close->text());
    close->setDefault(true);
    close->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; padding: 8px 30px; }"
                                        "QPushButton:pressed { background: %3; }"
                                        "QPushButton:focus { outline: none; border: 1px solid %4; padding: 7px 29px; }")
                             .arg(colors.bg_light, colors.text, colors.bg_medium, colors.text_secondary));
    connect(close, &QPushButton::clicked, window, &QDialog::close);
    layout->addWidget(close, 0, Qt::AlignHCenter);

    window->show();
}
