#include "discovery/a2s_query.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <map>
#include <exception>
#include <memory>

namespace lapwire::discovery {

namespace {
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// The timer that paces the sends also checks deadlines and the cancel flag.
constexpr milliseconds TICK{2};
// Longer time-outs are cut to this, so that a deadline in nanoseconds cannot overflow.
constexpr milliseconds MAX_TIMEOUT = std::chrono::hours(24);
// Datagrams read from a socket per wake-up. A flood can arrive faster than it is read, so reading
// until the socket is empty might never end: the rest wait for the next turn of the event loop,
// in which the timer runs too (deadlines, sends), and the cancel flag is looked at before each
// datagram, so a cancel waits for one datagram at most, never for the flood to stop.
constexpr int DATAGRAMS_PER_WAKE_UP = 64;

enum class TargetState { waiting, sent, settled };

template <typename Answer> struct TargetSlot final {
    QHostAddress address;  // null when the target is no IPv4 literal
    quint16 port = 0;
    std::size_t socket = 0;
    TargetState state = TargetState::waiting;
    bool challenged = false;
    nanoseconds first_send{0};  // the deadline runs from here, challenge round included
    nanoseconds last_send{0};   // the ping runs from here
    std::optional<Answer> answer;
    std::optional<A2sSplitAssembler> parts;  // a split answer being collected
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

// Time since `clock` started, as a duration.
nanoseconds since(const QElapsedTimer& clock)
{
    return nanoseconds(clock.nsecsElapsed());
}

// A round trip in whole milliseconds, as ServerInfo::ping holds it.
int ping_of(nanoseconds round_trip)
{
    return static_cast<int>(std::chrono::duration_cast<milliseconds>(round_trip).count());
}

// No exception may cross an event loop: the first one is kept, the loop quits, and the caller
// rethrows it once the loop has returned.
template <typename F> void run_guarded(QEventLoop& loop, std::exception_ptr& failure, F&& body)
{
    try {
        body();
    } catch (...) {
        if (!failure) {
            failure = std::current_exception();
        }
        loop.quit();
    }
}

// What a batch asks every target for, and how it reads the answers.
struct InfoRequest final {
    using Answer = ServerInfo;
    // A load fills its list top to bottom: reports keep the order of the targets.
    static constexpr bool reports_in_target_order = true;
    // A2S_INFO fits one datagram; a split one is as unusable as any other unexpected answer.
    static constexpr bool reassembles_split_answers = false;

    static QByteArray request(const QByteArray& challenge) { return a2s_info_request(challenge); }
    static std::optional<ServerInfo> parse(const QByteArray& answer, nanoseconds round_trip)
    {
        // As if read into a buffer of the A2S_INFO size: anything longer is cut there.
        std::optional<ServerInfo> info = parse_a2s_info(answer.left(static_cast<qsizetype>(A2S_MAX_ANSWER_BYTES)));
        if (info) {
            info->ping = ping_of(round_trip);
        }
        return info;
    }
};

struct PlayerRequest final {
    using Answer = std::vector<PlayerEntry>;
    // Rosters fill rows already shown: each is wanted as soon as it is in.
    static constexpr bool reports_in_target_order = false;
    // A full server's roster can outgrow one datagram.
    static constexpr bool reassembles_split_answers = true;

    static QByteArray request(const QByteArray& challenge) { return a2s_player_request(challenge); }
    static std::optional<Answer> parse(const QByteArray& answer, nanoseconds) { return parse_a2s_player(answer); }
};

template <typename Request> class Batch final {
public:
    using Answer = typename Request::Answer;
    using OnSettled = std::function<void(std::size_t, std::optional<Answer>)>;

    Batch(const std::vector<A2sTarget>& targets, std::chrono::milliseconds timeout, const OnSettled& on_settled,
          const std::atomic_bool* cancel)
        : on_settled_(on_settled), cancel_(cancel), timeout_(timeout)
    {
        slots_.resize(targets.size());
        for (std::size_t i = 0; i < targets.size(); ++i) {
            Slot& slot = slots_[i];
            if (targets[i].port > 0 && targets[i].port <= 65535) {
                slot.address = ipv4_literal(targets[i].ip);
                slot.port = static_cast<quint16>(targets[i].port);
            }
        }
    }

    void run()
    {
        clock_.start();
        // No socket to send from: every server counts as silent.
        const bool can_send = assign_sockets();
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            if (!can_send || slots_[i].address.isNull()) {
                settle(i);
            }
        }
        report_ready();
        if (done() || cancelled()) {
            return;
        }

        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(TICK);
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
    using Slot = TargetSlot<Answer>;

    // Spreads the targets over sockets, never putting two targets with the same address and port
    // on one socket, so that an answer always names exactly one target.
    bool assign_sockets()
    {
        std::vector<std::size_t> load;
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            Slot& slot = slots_[i];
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

    template <typename F> void guarded(F&& body) { run_guarded(loop_, failure_, std::forward<F>(body)); }

    bool cancelled() const { return cancel_ && cancel_->load(); }
    bool done() const { return reported_ == slots_.size(); }

    void settle(std::size_t index)
    {
        if (slots_[index].state == TargetState::settled) {
            return;
        }
        slots_[index].state = TargetState::settled;
        slots_[index].parts.reset();
        if constexpr (!Request::reports_in_target_order) {
            settle_order_.push_back(index);
        }
    }

    void on_tick()
    {
        if (cancelled()) {
            loop_.quit();
            return;
        }
        const nanoseconds now = since(clock_);
        // Sends are due one interval apart from the start; a late tick catches up.
        while (next_send_ < slots_.size() && static_cast<qint64>(sent_count_) * A2S_SEND_INTERVAL <= now) {
            const std::size_t index = next_send_++;
            if (slots_[index].state != TargetState::waiting) {
                continue;
            }
            ++sent_count_;
            send(index, Request::request({}));
            slots_[index].first_send = slots_[index].last_send;
        }
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i].state == TargetState::sent && now - slots_[i].first_send >= timeout_) {
                settle(i);
            }
        }
        report_ready();
        if (done()) {
            loop_.quit();
        }
    }

    void send(std::size_t index, const QByteArray& request)
    {
        Slot& slot = slots_[index];
        slot.last_send = since(clock_);
        if (sockets_[slot.socket]->writeDatagram(request, slot.address, slot.port) == request.size()) {
            slot.state = TargetState::sent;
        } else {
            settle(index);
        }
    }

    void read_socket(std::size_t s)
    {
        QUdpSocket& socket = *sockets_[s];
        for (int read = 0; read < DATAGRAMS_PER_WAKE_UP && socket.hasPendingDatagrams(); ++read) {
            if (cancelled()) {
                loop_.quit();
                return;
            }
            // Read whole: Windows sockets drop a datagram longer than the buffer given, where
            // other systems hand over its start.
            const QNetworkDatagram datagram = socket.receiveDatagram();
            const nanoseconds received = since(clock_);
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
            const std::size_t index = found.value();
            if (slots_[index].state != TargetState::sent) {
                continue;  // duplicates and answers after the deadline
            }
            if (received - slots_[index].first_send >= timeout_) {
                settle(index);
                continue;
            }
            accept_datagram(index, datagram.data(), received);
        }
        report_ready();
        if (done()) {
            loop_.quit();
        }
    }

    void accept_datagram(std::size_t index, const QByteArray& datagram, nanoseconds received)
    {
        if constexpr (Request::reassembles_split_answers) {
            if (is_a2s_split_datagram(datagram)) {
                // A server owes each target one answer at a time, so one set of parts per target.
                std::optional<A2sSplitAssembler>& parts = slots_[index].parts;
                if (!parts) {
                    parts.emplace();
                }
                switch (parts->add(datagram)) {
                case A2sSplitAssembler::State::collecting:
                    return;
                case A2sSplitAssembler::State::broken:
                    settle(index);
                    return;
                case A2sSplitAssembler::State::complete: {
                    const QByteArray answer = parts->answer();
                    parts.reset();
                    accept_answer(index, answer, received);
                    return;
                }
                }
            }
        }
        accept_answer(index, datagram, received);
    }

    void accept_answer(std::size_t index, const QByteArray& answer, nanoseconds received)
    {
        Slot& slot = slots_[index];
        if (const auto challenge = parse_a2s_challenge(answer)) {
            // Servers that guard against reflection ask for their challenge to be echoed once,
            // within the same deadline; a second challenge means no answer.
            if (slot.challenged) {
                settle(index);
                return;
            }
            slot.challenged = true;
            send(index, Request::request(*challenge));
            return;
        }
        slot.answer = Request::parse(answer, received - slot.last_send);
        settle(index);
    }

    void report_ready()
    {
        for (;;) {
            std::size_t index = 0;
            if constexpr (Request::reports_in_target_order) {
                if (reported_ == slots_.size() || slots_[reported_].state != TargetState::settled) {
                    return;
                }
                index = reported_;
            } else {
                if (reported_ == settle_order_.size()) {
                    return;
                }
                index = settle_order_[reported_];
            }
            if (cancelled()) {
                loop_.quit();
                return;
            }
            ++reported_;
            on_settled_(index, std::move(slots_[index].answer));
        }
    }

    const OnSettled& on_settled_;
    const std::atomic_bool* cancel_;
    const nanoseconds timeout_;
    std::vector<Slot> slots_;
    std::vector<std::unique_ptr<QUdpSocket>> sockets_;
    std::vector<QHash<quint64, std::size_t>> by_endpoint_;  // per socket: endpoint -> target
    std::vector<std::size_t> settle_order_;                 // when reports go as targets settle
    QElapsedTimer clock_;
    QEventLoop loop_;
    std::size_t next_send_ = 0;
    std::size_t sent_count_ = 0;
    std::size_t reported_ = 0;
    std::exception_ptr failure_;
};

template <typename Request>
void run_batch(const std::vector<A2sTarget>& targets, std::chrono::milliseconds timeout,
               const typename Batch<Request>::OnSettled& on_settled, const std::atomic_bool* cancel)
{
    if (targets.empty()) {
        return;
    }
    // Capped at a day, so that a deadline in nanoseconds cannot overflow.
    Batch<Request> batch(targets, std::min(timeout, MAX_TIMEOUT), on_settled, cancel);
    batch.run();
}

// The three queries of one server's details over one socket. A challenge names no query, so
// challenges are matched to the requests still waiting for their first answer in the order they
// were sent, which is the order a server answers them in. A split answer names its query only
// once reassembled: parts are collected per answer id and the whole answer goes by its type byte.
class DetailsQuery final {
public:
    DetailsQuery(const QHostAddress& address, quint16 port, milliseconds timeout, const std::atomic_bool* cancel)
        : address_(address), port_(port), cancel_(cancel), timeout_(timeout)
    {
    }

    ServerDetails run()
    {
        clock_.start();
        if (!socket_.bind(QHostAddress(QHostAddress::AnyIPv4), 0)) {
            return {};
        }
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(TICK);
        QObject::connect(&tick, &QTimer::timeout, &loop_, [this] { guarded([this] { on_tick(); }); });
        QObject::connect(&socket_, &QUdpSocket::readyRead, &loop_, [this] { guarded([this] { read_socket(); }); });
        for (Kind kind : {Kind::info, Kind::players, Kind::rules}) {
            send(kind, {});
        }
        tick.start();
        if (!done() && !cancelled()) {
            loop_.exec();
        }
        tick.stop();
        socket_.close();
        if (failure_) {
            std::rethrow_exception(failure_);
        }
        if (cancelled()) {
            return {};
        }
        return std::move(result_);
    }

private:
    enum class Kind { info, players, rules };
    static constexpr std::size_t KINDS = 3;
    // A server owes at most one split answer per query and round; more ids than that are noise.
    static constexpr std::size_t MAX_SPLIT_ANSWERS = 2 * KINDS;

    struct Request final {
        Kind kind;
        bool with_challenge;
    };

    template <typename F> void guarded(F&& body) { run_guarded(loop_, failure_, std::forward<F>(body)); }

    bool cancelled() const { return cancel_ && cancel_->load(); }
    bool done() const
    {
        return std::all_of(settled_.begin(), settled_.end(), [](bool s) { return s; });
    }
    void settle(Kind kind) { settled_[static_cast<std::size_t>(kind)] = true; }
    bool settled(Kind kind) const { return settled_[static_cast<std::size_t>(kind)]; }

    void send(Kind kind, const QByteArray& challenge)
    {
        const QByteArray request = kind == Kind::info ? a2s_info_request(challenge)
            : kind == Kind::players                   ? a2s_player_request(challenge)
                                                      : a2s_rules_request(challenge);
        if (kind == Kind::info) {
            info_sent_ = since(clock_);
        }
        if (socket_.writeDatagram(request, address_, port_) != request.size()) {
            settle(kind);
            return;
        }
        waiting_.push_back(Request{kind, !challenge.isEmpty()});
    }

    void on_tick()
    {
        if (cancelled() || since(clock_) >= timeout_) {
            loop_.quit();
        }
    }

    void read_socket()
    {
        for (int read = 0; read < DATAGRAMS_PER_WAKE_UP && socket_.hasPendingDatagrams(); ++read) {
            if (cancelled()) {
                loop_.quit();
                return;
            }
            // Whole datagrams: split parts and single answers of details can exceed the A2S_INFO buffer.
            const QNetworkDatagram datagram = socket_.receiveDatagram(65535);
            const nanoseconds received = since(clock_);
            if (received >= timeout_) {
                loop_.quit();
                return;
            }
            bool is_ipv4 = false;
            const quint32 sender = datagram.senderAddress().toIPv4Address(&is_ipv4);
            if (!is_ipv4 || sender != address_.toIPv4Address() || datagram.senderPort() != port_) {
                continue;
            }
            if (is_a2s_split_datagram(datagram.data())) {
                accept_part(datagram.data(), received);
            } else {
                accept_answer(datagram.data(), received);
            }
        }
        if (done()) {
            loop_.quit();
        }
    }

    void accept_part(const QByteArray& part, nanoseconds received)
    {
        if (part.size() < 8) {
            return;
        }
        const quint32 id = qFromLittleEndian<quint32>(part.constData() + 4);
        auto found = assemblers_.find(id);
        if (found == assemblers_.end()) {
            if (assemblers_.size() >= MAX_SPLIT_ANSWERS) {
                return;
            }
            found = assemblers_.emplace(id, A2sSplitAssembler()).first;
        }
        const auto before = found->second.state();
        if (found->second.add(part) == A2sSplitAssembler::State::complete &&
            before == A2sSplitAssembler::State::collecting) {
            accept_answer(found->second.answer(), received);
        }
    }

    void accept_answer(const QByteArray& answer, nanoseconds received)
    {
        if (answer.size() < 5 || !answer.startsWith("\xFF\xFF\xFF\xFF")) {
            return;
        }
        if (const auto challenge = parse_a2s_challenge(answer)) {
            accept_challenge(*challenge);
            return;
        }
        switch (answer[4]) {
        case 'I':
            if (!settled(Kind::info)) {
                result_.info = parse_a2s_info(answer);
                if (result_.info) {
                    result_.info->ping = ping_of(received - info_sent_);
                }
                answered(Kind::info);
            }
            break;
        case 'D':
            if (!settled(Kind::players)) {
                result_.players = parse_a2s_player(answer);
                answered(Kind::players);
            }
            break;
        case 'E':
            if (!settled(Kind::rules)) {
                result_.rules = parse_a2s_rules(answer);
                answered(Kind::rules);
            }
            break;
        default:
            break;  // nothing asked for
        }
    }

    void answered(Kind kind)
    {
        settle(kind);
        std::erase_if(waiting_, [kind](const Request& r) { return r.kind == kind; });
    }

    void accept_challenge(const QByteArray& challenge)
    {
        if (waiting_.empty()) {
            return;  // no request is owed anything
        }
        const Request request = waiting_.front();
        waiting_.erase(waiting_.begin());
        // Each query is repeated with the challenge once; a server that challenges the repeat
        // too will not answer it.
        if (request.with_challenge) {
            settle(request.kind);
            return;
        }
        send(request.kind, challenge);
    }

    const QHostAddress address_;
    const quint16 port_;
    const std::atomic_bool* cancel_;
    const nanoseconds timeout_;
    QUdpSocket socket_;
    QElapsedTimer clock_;
    QEventLoop loop_;
    std::exception_ptr failure_;
    std::array<bool, KINDS> settled_{};
    std::vector<Request> waiting_;  // requests without their first answer, oldest first
    std::map<quint32, A2sSplitAssembler> assemblers_;
    nanoseconds info_sent_{0};
    ServerDetails result_;
};
}  // namespace

std::optional<ServerInfo> query_a2s_info(const QString& ip, int port, std::chrono::milliseconds timeout,
                                         const std::atomic_bool* cancel)
{
    if (timeout.count() <= 0) {
        return std::nullopt;
    }
    std::optional<ServerInfo> result;
    query_a2s_batch(
        {A2sTarget{ip, port}}, timeout,
        [&result](std::size_t, std::optional<ServerInfo> info) { result = std::move(info); }, cancel);
    return result;
}

void query_a2s_batch(const std::vector<A2sTarget>& targets, std::chrono::milliseconds timeout,
                     const std::function<void(std::size_t, std::optional<ServerInfo>)>& on_settled,
                     const std::atomic_bool* cancel)
{
    run_batch<InfoRequest>(targets, timeout, on_settled, cancel);
}

void query_a2s_player_batch(const std::vector<A2sTarget>& targets, std::chrono::milliseconds timeout,
                            const std::function<void(std::size_t, std::optional<std::vector<PlayerEntry>>)>& on_settled,
                            const std::atomic_bool* cancel)
{
    run_batch<PlayerRequest>(targets, timeout, on_settled, cancel);
}

ServerDetails query_a2s_details(const QString& ip, int port, std::chrono::milliseconds timeout,
                                const std::atomic_bool* cancel)
{
    const QHostAddress address = ipv4_literal(ip);
    if (address.isNull() || port <= 0 || port > 65535 || timeout.count() <= 0 || (cancel && cancel->load())) {
        return {};
    }
    // Capped at a day, so that the deadline in nanoseconds cannot overflow.
    DetailsQuery query(address, static_cast<quint16>(port), std::min(timeout, MAX_TIMEOUT), cancel);
    return query.run();
}

}  // namespace lapwire::discovery
