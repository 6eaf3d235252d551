// A stand-in for the desktop's tray host on the session bus: owns org.kde.StatusNotifierWatcher at
// /StatusNotifierWatcher, says a host is registered and takes the items that register. Qt reads
// the watcher's properties through its introspection data, so they are real properties here.
// Run by the tests' wrapper on their private session bus; it serves until it is ended.
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>

#include <cstdio>

class WatcherAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ host_registered)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(int ProtocolVersion READ protocol_version)

public:
    explicit WatcherAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent) {}

    bool host_registered() const { return true; }
    QStringList items() const { return items_; }
    int protocol_version() const { return 0; }

public slots:
    // An item names its bus name or its object path; a path alone belongs to the caller.
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message)
    {
        const QString item = service.startsWith(u'/') ? message.service() + service : service;
        if (!items_.contains(item)) {
            items_.append(item);
        }
        emit StatusNotifierItemRegistered(item);
    }
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void status_notifier_host_registered();

private:
    QStringList items_;
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QObject watcher;
    new WatcherAdaptor(&watcher);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher) ||
        !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))) {
        std::fprintf(stderr, "tray host stand-in: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    return QCoreApplication::exec();
}

#include "tray_host_stand_in.moc"
