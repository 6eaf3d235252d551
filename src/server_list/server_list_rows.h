#pragma once

#include <QFont>
#include <QPixmap>
#include <QString>
#include <Qt>

class AMS2ServerBrowser;
class QPushButton;
class QWidget;

// Hidden per-row tags of the server list, kept on column 0 of each row.
inline constexpr int ROW_ID_ROLE = Qt::UserRole;
inline constexpr int TAG_IP_ROLE = Qt::UserRole + 1;
inline constexpr int TAG_PORT_ROLE = Qt::UserRole + 2;
inline constexpr int TAG_QUERY_PORT_ROLE = Qt::UserRole + 3;

// The white list style shared by the server list and the favorites list.
QString list_view_style_sheet();

// A flat action button of the panels; `icon` may be null. Its accessible name is its text.
QPushButton* make_action_button(QWidget* parent, const QString& text, const QFont& font, const QString& background,
                                const QString& foreground, const QString& pressed, const QPixmap* icon, int pad_x,
                                int pad_y);

// Texts of the server list that follow the language; used when building and when re-labelling.
void set_server_headings(AMS2ServerBrowser& app);
void set_server_list_button_texts(AMS2ServerBrowser& app);
