#include "discovery/a2s_query.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>
#include <exception>
#include <memory>

namespace {
// The timer that paces the sends also checks deadlines and the cancel flag.
constexpr int TICK_MS = 2;

enum class TargetState { waiting, sent, settled };

struct TargetSlot final {
    QHostAddress address;   // null when the target is no IPv4 literal
    quint16 port = 0;
    std::size_t socket = 0;
    TargetState state = TargetState::waiting;
    bool challenged = false;
    qint64 first_send_ns = 0;  // the deadline runs from here, challenge round included
    qint64 last_send_ns = 0;   // the ping runs from here
    std::optional<ServerInfo> info;
};

quint64 endpoint_key(const QHostAddress& address, quint16 port)
{
    return (static_cast<quint64>(address.toIPv4Address()) << 16) | port;
}

// The address of an IPv4 literal in dotted-quad form ("203.0.113.7"); null for anything else.
// The Web API lists servers by such literals. A host name would need a blocking look-up before
// any deadline runs and without regard to the cancel flag, so a server listed by name simply gives
// no live details; short forms ("127.1") and leading zeros (octal to some resolvers) are no
// literals either.
QHostAddress ipv4_literal(const QString& text)
{
    const QList<QStringView> parts = QStringView(text).split(u'.');
    if (parts.size() != 4) {
        return {};
    }
    quint32 address = 0;
    for (const QStringView part : parts) {
        if (part.isEmpty() || part.size() > 3 || (part.size() > 1 && part.front() == u'0')) {
            return {};
        }
        uint value = 0;
        for (const QChar c : part) {
            if (c < u'0' || c > u'9') {
                return {};
            }
            value = value * 10 + static_cast<uint>(c.unicode() - u'0');
        }
        if (value > 255) {
            return {};
        }
        address = (address << 8) | value;
    }
    return QHostAddress(address);
}

class Batch final {
public:
    Batch(const std::vector<A2sTarget>& targets, std::chrono::milliseconds timeout,
          const std::function<void(std::size_t, std::optional<ServerInfo>)>& on_settled,
          const std::atomic_bool* cancel)
        : on_settled_(on_settled), cancel_(cancel), timeout_ns_(static_cast<qint64>(timeout.count()) * 1'000'000)
    {
        slots_.resize(targets.size());
        for (std::size_t i = 0; i < targets.size(); ++i) {
            TargetSlot& slot = slots_[i];
            if (targets[i].port > 0 && targets[i].port <= 65535) {
                slot.address = ipv4_literal(targets[i].ip);
                slot.port = static_cast<quint16>(targets[i].port);
            }
        }
    }

    void run()
    {
        clock_.start();
        if (!assign_sockets()) {
            // No socket to send from: every server counts as silent.
            for (TargetSlot& slot : slots_) {
                slot.state = TargetState::settled;
            }
        }
        for (TargetSlot& slot : slots_) {
            if (slot.address.isNull()) {
                slot.state = TargetState::settled;
            }
        }
        report_ready();
        if (done() || cancelled()) {
            return;
        }

        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(TICK_MS);
        QObject::connect(&tick, &QTimer::timeout, &loop_, [this] { guarded([this] { on_tick(); }); });
        for (std::size_t s = 0; s < sockets_.size(); ++s) {
            QObject::connect(sockets_[s].get(), &QUdpSocket::readyRead, &loop_,
                             [this, s] { guarded([this, s] { read_socket(s); }); });
        }
        tick.start();
        on_tick();
        if (!done() && !cancelled() && !failure_) {
            loop_.exec();
        }
        tick.stop();
        for (auto& socket : sockets_) {
            socket->close();
        }
        if (failure_) {
            std::rethrow_exception(failure_);
        }
    }

private:
    // Spreads the targets over sockets, never putting two targets with the same address and port
    // on one socket, so that an answer always names exactly one target.
    bool assign_sockets()
    {
        std::vector<std::size_t> load;
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            TargetSlot& slot = slots_[i];
            if (slot.address.isNull()) {
                continue;
            }
            const quint64 key = endpoint_key(slot.address, slot.port);
            std::size_t chosen = sockets_.size();
            for (std::size_t s = sockets_.size(); s-- > 0;) {
                if (load[s] < A2S_TARGETS_PER_SOCKET && !by_endpoint_[s].contains(key)) {
                    chosen = s;
                    break;
                }
            }
            if (chosen == sockets_.size()) {
                auto socket = std::make_unique<QUdpSocket>();
                if (!socket->bind(QHostAddress(QHostAddress::AnyIPv4), 0)) {
                    return false;
                }
                sockets_.push_back(std::move(socket));
                by_endpoint_.emplace_back();
                load.push_back(0);
            }
            slot.socket = chosen;
            by_endpoint_[chosen].insert(key, i);
            ++load[chosen];
        }
        return true;
    }

    template <typename F>
    void guarded(F&& body)
    {
        // No exception may cross the event loop; it is rethrown once the loop has returned.
        try {
            body();
        } catch (...) {
            if (!failure_) {
                failure_ = std::current_exception();
            }
            loop_.quit();
        }
    }

    bool cancelled() const { return cancel_ && cancel_->load(); }
    bool done() const { return next_report_ == slots_.size(); }

    void on_tick()
    {
        if (cancelled()) {
            loop_.quit();
            return;
        }
        const qint64 now = clock_.nsecsElapsed();
        // Sends are due one interval apart from the start; a late tick catches up.
        const qint64 interval_ns = std::chrono::nanoseconds(A2S_SEND_INTERVAL).count();
        while (next_send_ < slots_.size() && static_cast<qint64>(sent_count_) * interval_ns <= now) {
            TargetSlot& slot = slots_[next_send_++];
            if (slot.state != TargetState::waiting) {
                continue;
            }
            ++sent_count_;
            send(slot, a2s_info_request());
            slot.first_send_ns = slot.last_send_ns;
        }
        for (TargetSlot& slot : slots_) {
            if (slot.state == TargetState::sent && now - slot.first_send_ns >= timeout_ns_) {
                slot.state = TargetState::settled;
            }
        }
        report_ready();
        if (done()) {
            loop_.quit();
        }
    }

    void send(TargetSlot& slot, const QByteArray& request)
    {
        slot.last_send_ns = clock_.nsecsElapsed();
        const qint64 written = sockets_[slot.socket]->writeDatagram(request, slot.address, slot.port);
        slot.state = written == request.size() ? TargetState::sent : TargetState::settled;
    }

    void read_socket(std::size_t s)
    {
        QUdpSocket& socket = *sockets_[s];
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket.receiveDatagram(static_cast<qint64>(A2S_MAX_ANSWER_BYTES));
            const qint64 received_ns = clock_.nsecsElapsed();
            bool is_ipv4 = false;
            const quint32 sender = datagram.senderAddress().toIPv4Address(&is_ipv4);
            if (!is_ipv4 || datagram.senderPort() <= 0) {
                continue;
            }
            const quint64 key = endpoint_key(QHostAddress(sender), static_cast<quint16>(datagram.senderPort()));
            const auto found = by_endpoint_[s].constFind(key);
            if (found == by_endpoint_[s].constEnd()) {
                continue;  // not from an address and port asked on this socket
            }
            TargetSlot& slot = slots_[found.value()];
            if (slot.state != TargetState::sent) {
                continue;  // duplicates and answers after the deadline
            }
            if (received_ns - slot.first_send_ns >= timeout_ns_) {
                slot.state = TargetState::settled;
                continue;
            }
            accept_answer(slot, datagram.data(), received_ns);
        }
        report_ready();
        if (done()) {
            loop_.quit();
        }
    }

    void accept_answer(TargetSlot& slot, const QByteArray& answer, qint64 received_ns)
    {
        if (const auto challenge = parse_a2s_challenge(answer)) {
            // Servers that guard against reflection ask for their challenge to be echoed once,
            // within the same deadline; a second challenge means no answer.
            if (slot.challenged) {
                slot.state = TargetState::settled;
                return;
            }
            slot.challenged = true;
            send(slot, a2s_info_request(*challenge));
            return;
        }
        slot.info = parse_a2s_info(answer);
        if (slot.info) {
            slot.info->ping = static_cast<int>((received_ns - slot.last_send_ns) / 1'000'000);
        }
        slot.state = TargetState::settled;
    }

    void report_ready()
    {
        while (next_report_ < slots_.size() && slots_[next_report_].state == TargetState::settled) {
            if (cancelled()) {
                loop_.quit();
                return;
            }
            const std::size_t index = next_report_++;
            on_settled_(index, std::move(slots_[index].info));
        }
    }

    const std::function<void(std::size_t, std::optional<ServerInfo>)>& on_settled_;
    const std::atomic_bool* cancel_;
    const qint64 timeout_ns_;
    std::vector<TargetSlot> slots_;
    std::vector<std::unique_ptr<QUdpSocket>> sockets_;
    std::vector<QHash<quint64, std::size_t>> by_endpoint_;  // per socket: endpoint -> target
    QElapsedTimer clock_;
    QEventLoop loop_;
    std::size_t next_send_ = 0;
    std::size_t sent_count_ = 0;
    std::size_t next_report_ = 0;
    std::exception_ptr failure_;
};
}  // namespace

std::pair<std::optional<ServerInfo>, std::optional<int>> query_a2s_info(const QString& ip, int port, double timeout_s)
{
    if (!(timeout_s > 0)) {
        return {std::nullopt, std::nullopt};
    }
    std::optional<ServerInfo> result;
    // Capped at a day before the conversion, which is undefined for a double beyond the range.
    const auto timeout = std::chrono::milliseconds(static_cast<qint64>(std::min(timeout_s, 86'400.0) * 1000.0));
    query_a2s_batch({A2sTarget{ip, port}}, timeout,
                    [&result](std::size_t, std::optional<ServerInfo> info) { result = std::move(info); });
    if (!result) {
        return {std::nullopt, std::nullopt};
    }
    const int ping = result->ping;
    return {std::move(result), ping};
}

void query_a2s_batch(const std::vector<A2sTarget>& targets, std::chrono::milliseconds timeout,
                     const std::function<void(std::size_t, std::optional<ServerInfo>)>& on_settled,
                     const std::atomic_bool* cancel)
{
    if (targets.empty()) {
        return;
    }
    Batch batch(targets, timeout, on_settled, cancel);
    batch.run();
}

ServerDetails query_a2s_details(const QString&, int, std::chrono::milliseconds, const std::atomic_bool*)
{
    return {};  // placeholder until the details queries are written
}
