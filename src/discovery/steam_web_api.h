#pragma once

#include "core/result.h"
#include "core/texts.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>
#include <optional>

namespace lapwire::discovery {

inline constexpr const char* STEAM_WEB_API_SERVER_LIST_URL =
    "https://api.steampowered.com/IGameServersService/GetServerList/v1/";

// Answers larger than this are refused: a real list of 5000 servers is a few megabytes.
inline constexpr qint64 MAX_API_ANSWER_BYTES = 32LL * 1024 * 1024;

// Why the Web API gave no server list.
struct WebApiFailure final {
    enum class Kind {
        refused_url,  // steam_api_url, or a redirect, names an address the key may not be sent to
        no_answer,    // no HTTP answer: no connection, a time-out, a transfer that broke off
        too_large,    // the answer is larger than MAX_API_ANSWER_BYTES
        http_status,  // an HTTP answer other than 200 (see http_status)
        bad_answer,   // the body is not JSON, or not shaped like a server list (see server_entry.h)
        cancelled,
    };
    Kind kind;
    core::Wording words;  // for the status line, in the language it is shown in; never the key
    QString detail;       // the same in English, for the log and tests
    int http_status = 0;  // the status of Kind::http_status
};

// A failure worded by `words`, its detail their English.
WebApiFailure web_api_failure(WebApiFailure::Kind kind, core::Wording words, int http_status = 0);

// What the configuration says about the Web API.
struct ApiConfig final {
    QString key;       // steam_api_key; empty when absent or unreadable
    QUrl service_url;  // steam_api_url, or the public service
    // Kind::refused_url when steam_api_url names an address that may not be used.
    std::optional<WebApiFailure> url_failure;
    // True when service_url was named by the installation's file, which the user may not have
    // written: the Settings window then says where a typed key goes.
    bool url_from_installation = false;
};

// The two config.json files: the installation's (shared, read-only to the program) and the user's.
struct ApiConfigFiles final {
    QString installation;
    QString user;
};

// The service address comes from the installation's file when it names one, else from the user's;
// the key from the user's file when it holds one, else from the installation's. So a site-wide
// address never keeps a user from their own key, and a key typed by one user never reaches another.
// A file that cannot be read or parsed counts as saying nothing. steam_api_url must be https; plain
// http is accepted for a loopback address only (test stand-ins and the demo).
ApiConfig read_api_config(const ApiConfigFiles& files);
// The same for a single file.
ApiConfig read_api_config(const QString& config_path);

// A key as typed into the Settings window: 32 hexadecimal characters once the surrounding blanks
// are gone, returned in upper case; nothing for anything else.
std::optional<QString> normalized_api_key(const QString& typed);

// Why config.json could not take a key.
struct ConfigFileFailure final {
    enum class Kind {
        unreadable,     // config.json exists but cannot be read or parsed
        not_an_object,  // it holds JSON, but no object
        not_written,
    };
    Kind kind;
    QString detail;  // names the file and what is wrong, never the key
};

// Puts `key` into config.json as steam_api_key, keeping every other member and their order, through
// a temporary file and a rename, readable by the owner only. A missing file is created. A file that
// exists but cannot be read or parsed, or holds no JSON object, is left untouched: the user may have
// written it by hand. Returns why the key was not stored, or nothing.
std::optional<ConfigFileFailure> store_api_key(const QString& config_path, const QString& key);

// The GetServerList request: key, limit=5000 and filter=\appid\<appid> with the backslashes
// percent-encoded.
QUrl build_server_list_url(const QUrl& service_url, const QString& key, int appid);

// Sends the GET and waits (10 s to connect, 10 s for each wait for data), verifying the
// certificate against the trusted roots. A redirect is followed only to where steam_api_url could
// point (https, or plain http on this computer). Returns the body of a 200 answer, or why there is
// none; a 200 whose transfer breaks off is a failure, not an answer. Blocks the calling thread,
// which needs no event loop of its own. Returns early (Kind::cancelled) when `cancel` becomes true.
core::Result<QByteArray, WebApiFailure> fetch_server_list(const QUrl& url, const QString& key,
                                                          const std::atomic_bool* cancel);

// The text with every occurrence of the key replaced by three asterisks.
QString redact_key(QString text, const QString& key);

}  // namespace lapwire::discovery
