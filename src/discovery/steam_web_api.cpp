#include "discovery/steam_web_api.h"

#include "core/json_file.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <chrono>
#include <memory>

namespace lapwire::discovery {

namespace {
// How long the transfer may stand still, in connecting or in waiting for more data.
constexpr std::chrono::seconds TRANSFER_TIMEOUT{10};
// How often a running request looks at its cancel flag.
constexpr std::chrono::milliseconds CANCEL_POLL{50};
// The most of the body that waits in Qt's buffer before it is taken out.
constexpr qint64 READ_PIECE_BYTES = 256 * 1024;

bool is_loopback_host(const QString& host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// https anywhere, plain http on this computer only: the request carries the key.
bool may_carry_key(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
        (scheme == u"https" || (scheme == u"http" && is_loopback_host(url.host())));
}
}  // namespace

namespace {
// What one file says; members it does not hold stay empty.
struct ConfigMembers final {
    QString key;
    std::optional<nlohmann::ordered_json> url;
};

ConfigMembers read_config_members(const QString& path)
{
    ConfigMembers members;
    if (path.isEmpty()) {
        return members;
    }
    const auto file = core::read_json_file(path);
    if (!file || !file->is_object()) {
        return members;
    }
    const auto& object = *file;
    if (const auto key = object.find("steam_api_key"); key != object.end() && key->is_string()) {
        members.key = QString::fromStdString(key->get<std::string>()).trimmed();
    }
    if (const auto url = object.find("steam_api_url"); url != object.end()) {
        members.url = *url;
    }
    return members;
}
}  // namespace

ApiConfig read_api_config(const ApiConfigFiles& files)
{
    ConfigMembers installation;
    // In a folder where both are the same file it is the user's.
    if (files.installation != files.user) {
        installation = read_config_members(files.installation);
    }
    const ConfigMembers user = read_config_members(files.user);

    ApiConfig config;
    config.service_url = QUrl(QString::fromLatin1(STEAM_WEB_API_SERVER_LIST_URL));
    config.key = user.key.isEmpty() ? installation.key : user.key;
    if (const auto& url = installation.url ? installation.url : user.url) {
        const QUrl service(url->is_string() ? QString::fromStdString(url->get<std::string>()) : QString(),
                           QUrl::StrictMode);
        if (may_carry_key(service)) {
            config.service_url = service;
            config.url_from_installation = installation.url.has_value();
        } else {
            config.url_failure =
                web_api_failure(WebApiFailure::Kind::refused_url, core::Wording{QStringLiteral("api_url_refused"), {}});
        }
    }
    return config;
}

ApiConfig read_api_config(const QString& config_path)
{
    return read_api_config(ApiConfigFiles{QString(), config_path});
}

std::optional<QString> normalized_api_key(const QString& typed)
{
    const QString key = typed.trimmed();
    if (key.size() != 32) {
        return std::nullopt;
    }
    for (const QChar c : key) {
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hex) {
            return std::nullopt;
        }
    }
    return key.toUpper();
}

std::optional<ConfigFileFailure> store_api_key(const QString& config_path, const QString& key)
{
    auto file = core::read_json_file(config_path);
    nlohmann::ordered_json config = nlohmann::ordered_json::object();
    if (file) {
        if (!file->is_object()) {
            return ConfigFileFailure{ConfigFileFailure::Kind::not_an_object,
                                     QStringLiteral("%1 holds no JSON object; it was left as it is.").arg(config_path)};
        }
        config = std::move(*file);
    } else if (file.error().kind != core::JsonFileFailure::Kind::missing) {
        return ConfigFileFailure{
            ConfigFileFailure::Kind::unreadable,
            QStringLiteral("%1 cannot be read (%2); it was left as it is.").arg(config_path, file.error().detail)};
    }
    // An existing member keeps its place; a new one goes last.
    config["steam_api_key"] = key.toStdString();
    QDir().mkpath(QFileInfo(config_path).absolutePath());
    if (const auto failure = core::write_json_file(config_path, config)) {
        return ConfigFileFailure{ConfigFileFailure::Kind::not_written,
                                 QStringLiteral("%1: %2").arg(config_path, failure->detail)};
    }
    return std::nullopt;
}

QUrl build_server_list_url(const QUrl& service_url, const QString& key, int appid)
{
    QUrl url = service_url;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("key"), key);
    query.addQueryItem(QStringLiteral("limit"), QStringLiteral("5000"));
    query.addQueryItem(QStringLiteral("filter"), QStringLiteral("\\appid\\") + QString::number(appid));
    url.setQuery(query);
    return url;
}

WebApiFailure web_api_failure(WebApiFailure::Kind kind, core::Wording words, int http_status)
{
    QString detail = words.in_english();
    return WebApiFailure{kind, std::move(words), std::move(detail), http_status};
}

QString redact_key(QString text, const QString& key)
{
    if (key.isEmpty()) {
        return text;
    }
    text.replace(key, QStringLiteral("***"), Qt::CaseSensitive);
    // Error texts may carry the URL percent-encoded.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(key));
    if (encoded != key) {
        text.replace(encoded, QStringLiteral("***"), Qt::CaseInsensitive);
    }
    return text;
}

core::Result<QByteArray, WebApiFailure> fetch_server_list(const QUrl& url, const QString& key,
                                                          const std::atomic_bool* cancel)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // The transfer time-out restarts with every byte, so it bounds both the connection and each
    // wait for data.
    request.setTransferTimeout(static_cast<int>(std::chrono::milliseconds(TRANSFER_TIMEOUT).count()));
    request.setRawHeader("Accept", "application/json");
    // A redirect is followed only where the request itself may go: a stand-in on plain http may
    // not send the key on to plain http elsewhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);

    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QEventLoop loop;
    bool too_large = false;
    bool cancelled = false;
    QString refused_redirect_host;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The body is taken out of the reply piece by piece as it arrives, into one buffer of our own,
    // and Qt stops reading from the network while a piece waits: so the download is held once, not
    // once in Qt's buffer and again in a copy made at the end, which a parse of a large answer
    // then had to share the memory with.
    QByteArray body;
    reply->setReadBufferSize(READ_PIECE_BYTES);
    // An answer past the cap is dropped as soon as it shows: by its announced length, or by what
    // has arrived. The progress signal alone would not do, as Qt sends it at most every so often
    // and a fast sender gets far past the cap in between; every piece that arrives is looked at.
    const auto refuse_if_too_large = [&](qint64 received, qint64 total) {
        if (!too_large && (received > MAX_API_ANSWER_BYTES || total > MAX_API_ANSWER_BYTES)) {
            too_large = true;
            body = QByteArray();
            reply->abort();
        }
        return too_large;
    };
    const auto take_arrived = [&] {
        const qint64 available = reply->bytesAvailable();
        if (available <= 0 || refuse_if_too_large(body.size() + available, -1)) {
            return;
        }
        const qsizetype had = body.size();
        body.resize(had + static_cast<qsizetype>(available));
        const qint64 read = reply->read(body.data() + had, available);
        body.resize(had + static_cast<qsizetype>(std::max<qint64>(read, 0)));
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        const qint64 total = length.isValid() ? length.toLongLong() : -1;
        // An announced length within the cap is room taken at once, so the buffer never grows.
        if (!refuse_if_too_large(0, total) && total > body.capacity()) {
            body.reserve(static_cast<qsizetype>(total));
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, take_arrived);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop,
                     [&](qint64 received, qint64 total) { refuse_if_too_large(received, total); });
    QObject::connect(reply.get(), &QNetworkReply::redirected, &loop, [&](const QUrl& target) {
        if (may_carry_key(target)) {
            body = QByteArray();  // whatever came before the redirect is not the answer
            Q_EMIT reply->redirectAllowed();
        } else {
            refused_redirect_host = target.host().isEmpty() ? target.scheme() : target.host();
            reply->abort();
        }
    });
    QTimer cancel_poll;
    if (cancel) {
        QObject::connect(&cancel_poll, &QTimer::timeout, &loop, [&] {
            if (cancel->load()) {
                cancelled = true;
                reply->abort();
            }
        });
        cancel_poll.start(CANCEL_POLL);
    }
    if (!reply->isFinished()) {
        loop.exec();
    }
    cancel_poll.stop();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto failure = [&key](WebApiFailure::Kind kind, const QString& text_key, QStringList args) {
        for (QString& arg : args) {
            arg = redact_key(arg, key);
        }
        return web_api_failure(kind, core::Wording{text_key, std::move(args)});
    };
    const auto too_large_failure = [&failure] {
        return failure(WebApiFailure::Kind::too_large, QStringLiteral("api_too_large"),
                       {QString::number(MAX_API_ANSWER_BYTES / (1024 * 1024))});
    };
    if (too_large) {
        return too_large_failure();
    }
    if (!refused_redirect_host.isEmpty()) {
        return failure(WebApiFailure::Kind::refused_url, QStringLiteral("api_redirect_refused"),
                       {refused_redirect_host});
    }
    if (cancelled) {
        // Never shown: a cancelled load reports nothing.
        return web_api_failure(WebApiFailure::Kind::cancelled, core::as_it_came(QStringLiteral("cancelled")));
    }
    if (status.isValid() && status.toInt() > 0 &&
        !(status.toInt() == 200 && reply->error() > QNetworkReply::NoError &&
          reply->error() < QNetworkReply::ContentAccessDenied)) {
        // An answer with its status; a 200 whose transfer broke off (connection or proxy error,
        // time-out) falls through to the transfer failures below instead of being parsed.
        take_arrived();
        if (too_large) {
            return too_large_failure();
        }
        if (status.toInt() != 200) {
            // Shown by its number alone, in the fixed texts of an HTTP status.
            return web_api_failure(
                WebApiFailure::Kind::http_status,
                core::as_it_came(QStringLiteral("the Steam Web API answered with HTTP status %1").arg(status.toInt())),
                status.toInt());
        }
        return body;
    }
    if (reply->error() == QNetworkReply::OperationCanceledError) {
        return failure(WebApiFailure::Kind::no_answer, QStringLiteral("api_no_answer_in_time"),
                       {url.host(), QString::number(TRANSFER_TIMEOUT.count())});
    }
    // Qt's own words for what went wrong with the transfer.
    return failure(WebApiFailure::Kind::no_answer, QString(), {reply->errorString()});
}

}  // namespace lapwire::discovery
