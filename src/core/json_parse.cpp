#include "core/json_parse.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lapwire::core {

namespace {

// How many values pass between two looks at the cancel flag: a few microseconds of work.
constexpr unsigned CANCEL_CHECK_INTERVAL = 256;

// The heap block a request of `size` bytes takes, as glibc's allocator hands them out: 8 bytes of
// its own, rounded up to 16, 32 at least; a large block is mapped in whole pages of its own.
constexpr std::size_t heap_block(std::size_t size)
{
    constexpr std::size_t large = 128 * 1024;
    constexpr std::size_t page = 4096;
    if (size >= large) {
        return (size + 16 + page - 1) & ~(page - 1);
    }
    return std::max<std::size_t>(32, (size + 8 + 15) & ~std::size_t{15});
}

// What a string's characters take beyond the string object itself: nothing for a short one kept
// inside the object, else its block.
template <typename String> std::size_t characters_block(const String& text)
{
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const auto* self = reinterpret_cast<const unsigned char*>(&text);
    const bool inside = data >= self && data < self + sizeof(String);
    return inside ? 0 : heap_block((text.capacity() + 1) * sizeof(typename String::value_type));
}

bool starts_with(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// A lexer failure in our words. The lexer names the fault in fixed English phrases; only these
// are looked at, never the token it stopped in.
std::string describe_lexer_fault(std::string_view fault)
{
    if (starts_with(fault, "invalid string: control character")) {
        return "a control character (a line break, a tab) inside a text in quotes";
    }
    if (starts_with(fault, "invalid string: ill-formed UTF-8")) {
        return "bytes that are not UTF-8";
    }
    if (starts_with(fault, "invalid string: missing closing quote")) {
        return "a text in quotes that is never closed";
    }
    if (starts_with(fault, "invalid string: forbidden character after backslash")) {
        return "a backslash that starts no known escape";
    }
    if (starts_with(fault, "invalid string")) {
        return "a \\u escape that is no valid character";
    }
    if (starts_with(fault, "invalid number")) {
        return "a number that is not written correctly";
    }
    if (starts_with(fault, "invalid literal")) {
        return "a word that is not true, false or null (texts need double quotes)";
    }
    if (starts_with(fault, "invalid comment")) {
        return "a comment, which JSON does not allow";
    }
    return "something that is not JSON";
}

// The parser's name of a token, as the user would call it.
std::string token_words(std::string_view token)
{
    if (token == "string literal") {
        return "a text in quotes";
    }
    if (token == "number literal") {
        return "a number";
    }
    if (token == "true literal" || token == "false literal" || token == "null literal") {
        return std::string(token.substr(0, token.find(' ')));
    }
    if (token == "'[', '{', or a literal") {
        return "a value";
    }
    return std::string(token);  // a quoted bracket, colon or comma
}

// What the parser expected, in words; the parser names only the closing bracket where a comma
// would do as well.
std::string expected_words(std::string_view token)
{
    if (token == "string literal") {
        return "a member name in double quotes";
    }
    if (token == "']'") {
        return "',' or ']'";
    }
    if (token == "'}'") {
        return "',' or '}'";
    }
    return token_words(token);
}

// Where the parser's message quotes the token it stopped in: only for a fault the lexer found
// inside a token.
std::size_t lexer_quote_at(const std::string& message, const std::string& last_token)
{
    return message.find("; last read: '" + last_token + "'");
}

// A syntax failure in our words, from the parser's message with the token it quotes left out.
std::string describe_syntax_fault(const std::string& message, const std::string& last_token, bool blank)
{
    const std::size_t quote_at = lexer_quote_at(message, last_token);
    const std::size_t dash = message.find(" - ");
    if (quote_at != std::string::npos && dash != std::string::npos && dash < quote_at) {
        return describe_lexer_fault(std::string_view(message).substr(dash + 3, quote_at - dash - 3));
    }
    // "... - unexpected <token>[; expected <token>]": token names are fixed words, never text read.
    const std::size_t unexpected = message.find("- unexpected ");
    if (unexpected == std::string::npos) {
        return "something that is not JSON";
    }
    const std::string_view rest = std::string_view(message).substr(unexpected + 13);
    const std::size_t semicolon = rest.find("; expected ");
    const std::string_view found = rest.substr(0, semicolon);
    const std::string_view expected =
        semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 11);
    if (found == "end of input") {
        return blank ? "the file holds no JSON value" : "the JSON ends before it is complete";
    }
    if (expected == "end of input") {
        return "more text after the JSON value has ended";
    }
    if (expected.empty()) {
        return token_words(found) + " where it does not belong";
    }
    return token_words(found) + " where " + expected_words(expected) + " was expected";
}

// The length in bytes of a whole token that the parser did not expect, when the message names
// one. The lexer keeps the bytes of texts and numbers only; the others have fixed lengths.
std::size_t unexpected_token_length(const std::string& message, const std::string& last_token)
{
    const std::size_t unexpected = message.find("- unexpected ");
    if (unexpected == std::string::npos || lexer_quote_at(message, last_token) != std::string::npos) {
        return 1;
    }
    const std::string_view rest = std::string_view(message).substr(unexpected + 13);
    const std::string_view found = rest.substr(0, rest.find("; expected "));
    if (found == "string literal" || found == "number literal") {
        return last_token.size();
    }
    if (found == "true literal" || found == "null literal") {
        return 4;
    }
    if (found == "false literal") {
        return 5;
    }
    return 1;  // a bracket, colon or comma; the end of the text counts as one byte too
}

bool is_blank(const QByteArray& text)
{
    for (const char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            return false;
        }
    }
    return true;
}

// The offset of the bracket that opens level max_depth + 1. Only called once the parser stopped
// there, so everything before it is well-formed and a plain count of brackets outside texts is
// exact.
std::size_t offset_of_too_deep(const QByteArray& text, std::size_t max_depth)
{
    std::size_t depth = 0;
    bool in_text = false;
    bool escaped = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_text) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_text = false;
            }
            continue;
        }
        if (c == '"') {
            in_text = true;
        } else if (c == '[' || c == '{') {
            if (++depth > max_depth) {
                return static_cast<std::size_t>(i);
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return static_cast<std::size_t>(text.size());
}

// Builds the value as nlohmann's own DOM parser does, but counts the depth itself. The parser's
// callback interface could do that too, yet it walks the parent's members after every finished
// object or array, which makes a list of n entries cost n² steps.
template <typename Json> class LimitedDomBuilder final {
public:
    using number_integer_t = typename Json::number_integer_t;
    using number_unsigned_t = typename Json::number_unsigned_t;
    using number_float_t = typename Json::number_float_t;
    using string_t = typename Json::string_t;
    using binary_t = typename Json::binary_t;

    LimitedDomBuilder(Json& root, std::size_t max_depth, std::size_t max_bytes, const std::atomic_bool* cancel,
                      bool blank, JsonNumbers numbers)
        : root_(root), max_depth_(max_depth), max_bytes_(max_bytes), cancel_(cancel), blank_(blank),
          keep_number_text_(numbers == JsonNumbers::keep_text)
    {
    }

    bool null() { return put(nullptr, 0); }
    bool boolean(bool value) { return put(value, 0); }
    bool number_integer(number_integer_t value)
    {
        // Only a text with a minus sign comes here (others are unsigned), so a zero was "-0".
        if (keep_number_text_ && value == 0) {
            return put_kept_number("-0");
        }
        return put(value, 0);
    }
    bool number_unsigned(number_unsigned_t value) { return put(value, 0); }
    bool number_float(number_float_t value, const string_t& text)
    {
        if (keep_number_text_ && Json(value).dump() != text) {
            return put_kept_number(text);
        }
        return put(value, 0);
    }
    bool string(string_t& value)
    {
        const std::size_t bytes = heap_block(sizeof(string_t)) + characters_block(value);
        return put(std::move(value), bytes);
    }
    bool binary(binary_t& value)
    {
        const std::size_t bytes = heap_block(sizeof(binary_t)) + heap_block(value.capacity());
        return put(Json::binary(std::move(value)), bytes);
    }

    bool start_object(std::size_t) { return open(Json::value_t::object); }
    bool start_array(std::size_t) { return open(Json::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(string_t& name)
    {
        auto& members = stack_.back()->template get_ref<typename Json::object_t&>();
        const std::size_t name_bytes = characters_block(name);
        if constexpr (keeps_member_order) {
            // The ordered object is a plain list that looks each name up from the start, so an
            // object of n members would cost n² steps: names are found through an index of the
            // innermost object instead. A repeated name keeps its place and takes the later value,
            // as the library's own parse does. The index holds a node with a copy of each name and
            // up to three bucket pointers per name (while it rehashes) until the object closes.
            const std::size_t index_bytes =
                heap_block(sizeof(void*) + sizeof(std::pair<const string_t, std::size_t>) + sizeof(std::size_t)) +
                name_bytes + 3 * sizeof(void*);
            if (!charge(name_bytes + index_bytes) || !make_room(members)) {
                return false;
            }
            index_bytes_.back() += index_bytes;
            auto& index = indexes_.back();
            const auto [found, added] = index.try_emplace(name, members.size());
            if (added) {
                members.emplace_back(std::move(name), nullptr);
            }
            member_ = &(members.begin() + static_cast<std::ptrdiff_t>(found->second))->second;
        } else {
            // A tree node: three links and a colour, then the name and the value.
            constexpr std::size_t node_bytes =
                heap_block(4 * sizeof(void*) + sizeof(typename Json::object_t::value_type));
            if (!charge(node_bytes + name_bytes)) {
                return false;
            }
            member_ = &members[std::move(name)];
        }
        return true;
    }

    template <class Exception>
    bool parse_error(std::size_t position, const std::string& last_token, const Exception& error)
    {
        // 406 is nlohmann's "number overflow": a number beyond what a double holds.
        const bool overflow = error.id == 406;
        // `position` counts the bytes read, the end of the text as one more. A fault inside a
        // token is at the last byte read; a whole token in the wrong place, or a number too
        // large, is named where it starts.
        const std::size_t length = overflow ? last_token.size() : unexpected_token_length(error.what(), last_token);
        const std::size_t offset = position >= length ? position - length : 0;
        failure_ = JsonParseFailure{
            overflow ? JsonParseFailure::Kind::number_too_large : JsonParseFailure::Kind::syntax, offset,
            overflow ? std::string("a number too large to read")
                     : describe_syntax_fault(error.what(), last_token, blank_),
            error.what()};
        return false;
    }

    bool cancelled() const { return cancelled_; }
    bool too_deep() const { return too_deep_; }
    bool too_large() const { return too_large_; }
    const std::optional<JsonParseFailure>& failure() const { return failure_; }

private:
    bool should_stop()
    {
        if (cancel_ && ++since_check_ >= CANCEL_CHECK_INTERVAL) {
            since_check_ = 0;
            if (cancel_->load(std::memory_order_relaxed)) {
                cancelled_ = true;
            }
        }
        return cancelled_;
    }

    // Counts `bytes` more against the budget; false (and the parse stops) past it.
    bool charge(std::size_t bytes)
    {
        bytes_ += bytes;
        if (bytes_ > max_bytes_) {
            too_large_ = true;
            return false;
        }
        return true;
    }

    // Makes room for one more element of a full list by doubling it, as the library would, but
    // with the new block counted before the move, while the old one is still held.
    template <typename List> bool make_room(List& list)
    {
        if (list.size() < list.capacity()) {
            return true;
        }
        using Element = typename List::value_type;
        const std::size_t capacity = std::max<std::size_t>(1, 2 * list.capacity());
        if (!charge(heap_block(capacity * sizeof(Element)))) {
            return false;
        }
        if (list.capacity() > 0) {
            bytes_ -= heap_block(list.capacity() * sizeof(Element));
        }
        list.reserve(capacity);
        return true;
    }

    bool put_kept_number(const std::string& text)
    {
        const std::size_t cost = heap_block(sizeof(binary_t)) + heap_block(text.size());
        return put(Json::binary(typename binary_t::container_type(text.begin(), text.end()), KEPT_NUMBER_SUBTYPE),
                   cost);
    }

    // `bytes`: the blocks the value holds of its own (a string's, an empty list's or object's).
    template <typename Value> bool put(Value&& value, std::size_t bytes)
    {
        if (should_stop() || !charge(bytes)) {
            return false;
        }
        if (stack_.empty()) {
            root_ = Json(std::forward<Value>(value));
            last_ = &root_;
        } else if (stack_.back()->is_array()) {
            auto& elements = stack_.back()->template get_ref<typename Json::array_t&>();
            if (!make_room(elements)) {
                return false;
            }
            elements.emplace_back(std::forward<Value>(value));
            last_ = &elements.back();
        } else {
            *member_ = Json(std::forward<Value>(value));
            last_ = member_;
        }
        return true;
    }

    bool open(typename Json::value_t type)
    {
        if (stack_.size() >= max_depth_) {
            too_deep_ = true;
            return false;
        }
        const std::size_t bytes = type == Json::value_t::object ? heap_block(sizeof(typename Json::object_t))
                                                                : heap_block(sizeof(typename Json::array_t));
        if (!put(type, bytes)) {
            return false;
        }
        stack_.push_back(last_);
        if constexpr (keeps_member_order) {
            indexes_.emplace_back();
            index_bytes_.push_back(0);
        }
        return true;
    }

    bool close()
    {
        stack_.pop_back();
        if constexpr (keeps_member_order) {
            indexes_.pop_back();
            bytes_ -= index_bytes_.back();
            index_bytes_.pop_back();
        }
        return !should_stop();
    }

    Json& root_;
    const std::size_t max_depth_;
    const std::size_t max_bytes_;
    std::size_t bytes_ = 0;  // the estimate of what the value and the name indexes hold now
    bool too_large_ = false;
    const std::atomic_bool* cancel_;
    const bool blank_;
    const bool keep_number_text_;
    static constexpr bool keeps_member_order = std::is_same_v<Json, nlohmann::ordered_json>;
    std::vector<Json*> stack_;  // the open arrays and objects, outermost first
    // Per open array or object: where each member name sits (kept for ordered objects only).
    std::vector<std::unordered_map<string_t, std::size_t>> indexes_;
    std::vector<std::size_t> index_bytes_;  // what each index holds, given back when its object closes
    Json* member_ = nullptr;                // the member the next value of the innermost object goes to
    Json* last_ = nullptr;
    unsigned since_check_ = 0;
    bool cancelled_ = false;
    bool too_deep_ = false;
    std::optional<JsonParseFailure> failure_;
};

JsonParseFailure cancelled()
{
    return JsonParseFailure{JsonParseFailure::Kind::cancelled, 0, "cancelled", "cancelled"};
}
}  // namespace

template <typename Json>
Result<Json, JsonParseFailure> parse_json_limited(const QByteArray& text, std::size_t max_depth,
                                                  const std::atomic_bool* cancel, std::size_t max_bytes,
                                                  JsonNumbers numbers)
{
    if (cancel && cancel->load()) {
        return cancelled();
    }
    Json root;
    LimitedDomBuilder<Json> builder(root, max_depth, max_bytes, cancel, is_blank(text), numbers);
    const bool parsed = Json::sax_parse(text.constBegin(), text.constEnd(), &builder);
    if (builder.cancelled()) {
        return cancelled();
    }
    if (builder.too_deep()) {
        return JsonParseFailure{JsonParseFailure::Kind::too_deep, offset_of_too_deep(text, max_depth),
                                "arrays or objects nested deeper than " + std::to_string(max_depth) + " levels",
                                "nested deeper than " + std::to_string(max_depth) + " levels"};
    }
    if (builder.too_large()) {
        root = Json();  // gives the memory back before the caller hears of it
        const std::string words =
            "would take more than " + std::to_string(max_bytes / (1024 * 1024)) + " MiB of memory";
        return JsonParseFailure{JsonParseFailure::Kind::too_large, 0, words, words};
    }
    if (std::optional<JsonParseFailure> failure = builder.failure()) {
        failure->offset = std::min(failure->offset, static_cast<std::size_t>(text.size()));
        return std::move(*failure);
    }
    if (!parsed) {
        return JsonParseFailure{JsonParseFailure::Kind::syntax, static_cast<std::size_t>(text.size()),
                                "something that is not JSON", "the JSON could not be read"};
    }
    return root;
}

template Result<nlohmann::json, JsonParseFailure> parse_json_limited<nlohmann::json>(const QByteArray&, std::size_t,
                                                                                     const std::atomic_bool*,
                                                                                     std::size_t, JsonNumbers);
template Result<nlohmann::ordered_json, JsonParseFailure> parse_json_limited<nlohmann::ordered_json>(
    const QByteArray&, std::size_t, const std::atomic_bool*, std::size_t, JsonNumbers);

QString describe_json_error(const QByteArray& text, const JsonParseFailure& failure)
{
    const auto end = static_cast<qsizetype>(std::min(failure.offset, static_cast<std::size_t>(text.size())));
    qsizetype line = 1;
    qsizetype column = 1;
    for (qsizetype i = 0; i < end; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') {
            ++line;
            column = 1;
        } else if ((byte & 0xC0) != 0x80) {  // continuation bytes belong to the character before
            ++column;
        }
    }
    return QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(QString::fromStdString(failure.detail));
}

}  // namespace lapwire::core
