#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Stands in for the web browser (as QDesktopServices' handler of a scheme): records what would have
// been opened.
class UrlRecorder final : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.push_back(url); }
};
