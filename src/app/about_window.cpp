/*
 * Builds the whole About dialog in its constructor: a single centred column of text lines and
 * links, with a Close button at the foot. Two local helpers make the widgets, and the constructor
 * adds them from top to bottom, each with its own gap. After that only clicks matter: a link hands
 * its address to the desktop, and Close closes the dialog.
 */
#include "app/about_window.h"

#include "app/child_window.h"
#include "core/texts.h"
#include "ui_kit/theme.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace lapwire::app {

namespace {

QLabel* make_line(QWidget* parent, const QString& object_name, const QString& text, const QFont& font,
                  const QString& color)
{
    QLabel* label = ui::make_plain_label(parent, text, font, color);
    label->setAlignment(Qt::AlignCenter);
    label->setObjectName(object_name);
    return label;
}

// A link is a flat button drawn as underlined text, so it takes keyboard focus and has a name.
QPushButton* make_link(QWidget* parent, const QString& object_name, const QString& text, const QUrl& url,
                       int point_size, const QString& color)
{
    auto* link = new QPushButton(text, parent);
    link->setObjectName(object_name);
    link->setFont(ui::ui_font(point_size, false, true));
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setAccessibleName(text);
    link->setToolTip(url.toString());
    link->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 0; }"
                                       // The focus ring marks a link reached by the keyboard.
                                       "QPushButton:focus { outline: none; }")
                            .arg(color));
    // The address is captured by value because the QUrl passed in is a temporary that is gone long
    // before a click.
    QObject::connect(link, &QPushButton::clicked, link, [url] { QDesktopServices::openUrl(url); });
    return link;
}

}  // namespace

// Every widget gets the dialog as its parent and is destroyed with it. Neither the theme nor the
// date is stored, so the lines keep the colours and year they were built with. Creation order is
// also the Tab order: licence link, website link, Close.
AboutWindow::AboutWindow(QWidget* root, const ui::Theme& theme, const QDate& today) : QDialog(root)
{
    const ui::Palette& colors = theme.colors;
    const auto text = [](const char* key) { return core::same_in_every_language(QString::fromLatin1(key)); };
    setup_child_window(this, root, colors, text("about_title"), 450, 350);
    setObjectName(QStringLiteral("info_window"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 30, 40, 30);
    layout->setSpacing(0);
    // The layout's own spacing is 0, so the gap under a widget comes from the number given here.
    // Centring also keeps a link at its natural width, so the empty space beside it is not
    // clickable.
    const auto add = [layout](QWidget* widget, int space_below) {
        layout->addWidget(widget, 0, Qt::AlignHCenter);
        layout->addSpacing(space_below);
    };

    add(make_line(this, QStringLiteral("program_name"), text("about_program"), ui::ui_font(18, true),
                  colors.accent),
        5);
    add(make_line(this, QStringLiteral("program_version"), text("about_version").arg(QStringLiteral(LAPWIRE_VERSION)), ui::ui_font(10),
                  colors.text_secondary),
        20);
    // The year is read each time the window opens, so a long-running program shows the new one.
    add(make_line(this, QStringLiteral("ownership_line"),
                  text("about_ownership").arg(today.year()).arg(QString::fromLatin1(PUBLISHER_NAME)), ui::ui_font(10),
                  colors.text),
        10);
    add(make_line(this, QStringLiteral("license_name"), text("about_license"), ui::ui_font(10),
                  colors.text_secondary),
        2);
    const QString license_url = QString::fromLatin1(LICENSE_URL);
    add(make_link(this, QStringLiteral("license_link"), license_url, QUrl(license_url), 9, colors.accent), 20);
    add(ui::make_plain_label(this, text("about_website"), ui::ui_font(10), colors.text_secondary), 5);
    // The constant has no scheme, and QUrl would read it as a relative path, so the scheme is
    // added for the target only. The label stays bare, while the tooltip shows the full address.
    const QString site = QString::fromLatin1(PUBLISHER_SITE);
    add(make_link(this, QStringLiteral("website_link"), site, QUrl(QStringLiteral("https://") + site), 11,
                  colors.accent),
        30);
    // Takes up the spare height, which keeps Close at the bottom margin.
    layout->addStretch(1);

    QPushButton* close =
        ui::make_window_button(this, text("about_close"), colors.bg_light, colors.text, colors.bg_medium, 30);
    close->setObjectName(QStringLiteral("close_btn"));
    // Enter presses Close unless a link has the focus: push buttons in a dialog are auto-default,
    // so the focused one takes the key.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    layout->addWidget(close, 0, Qt::AlignHCenter);
}

}  // namespace lapwire::app
