/*
 * Tests the stored form of a password, which is a prefix followed by the base64 text of a DPAPI
 * blob. Protecting yields that text, and unprotecting yields the password or nothing. Damage to
 * the blob is made by decoding the payload, changing it and encoding it again, so that the base64
 * step passes and the blob itself has to be refused. The base64 and UTF-8 helpers have cases of
 * their own at the end.
 */
#include "favorites/dpapi_win.h"
#include "windows_test.h"

#include <windows.h>
#include <wincrypt.h>

#include <string>

using namespace lapwire::favorites;

namespace {

struct Password {
    const char* label;
    std::string utf8;
};

// The entries are UTF-8 bytes, so lengths differ from character counts: the long one is 1002
// bytes, 1000 letters and a two-byte é.
const Password PASSWORDS[] = {
    {"ascii", "hunter2"},
    {"empty", ""},
    {"german", "P\xC3\xA4sSw\xC3\xB6rt\xC3\x9F"},                      // PäsSwörtß
    {"cyrillic", "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C"},  // пароль
    {"cjk and emoji", "\xE5\xAF\x86\xE7\xA0\x81\xF0\x9F\x94\x91"},     // 密码🔑
    {"spaces quotes backslashes", "a b \"c\" \\d\\ 'e' %f% +g"},
    {"long", std::string(1000, 'x') + "\xC3\xA9"},
};

// Expects a value that carries the prefix and valid base64, and an index below the decoded blob's
// size, since neither is checked here.
std::string replace_payload_byte(const std::string& stored, std::size_t at)
{
    const std::string blob = *base64_decode(stored.substr(DPAPI_STORED_PREFIX.size()));
    std::string damaged = blob;
    // XOR with a nonzero constant changes the byte whatever it was: 0x00 becomes 0x5A and 0x5A
    // becomes 0x00. Writing a fixed value could leave a byte as it was.
    damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
    return std::string(DPAPI_STORED_PREFIX) + base64_encode(damaged);
}

}  // namespace

TEST_CASE(dpapi_roundTrip_keepsUtf8BytesExactly)
{
    for (const Password& password : PASSWORDS) {
        const std::optional<std::string> stored = dpapi_protect_password(password.utf8);
        REQUIRE(stored.has_value());
        CHECK(stored->starts_with("lapwire-protected:1:dpapi:"));
        // A search for an empty string matches at position 0, so the empty password would fail
        // this check although nothing leaked.
        if (!password.utf8.empty()) {
            CHECK(stored->find(password.utf8) == std::string::npos);
        }
        const std::optional<std::string> plain = dpapi_unprotect_password(*stored);
        REQUIRE(plain.has_value());
        CHECK_EQ(*plain, password.utf8);
    }
}

TEST_CASE(dpapi_damagedOrForeignValue_opensToNothing)
{
    const std::string good = *dpapi_protect_password("hunter2");
    const std::string blob = *base64_decode(good.substr(DPAPI_STORED_PREFIX.size()));
    const std::string payload = good.substr(DPAPI_STORED_PREFIX.size());
    // The cases go from the outside in: a wrong or missing prefix, then text that is not strict
    // base64, then well-formed base64 around a bad blob. The prefix alone carries an empty
    // payload. Taking off the last character leaves a length that is no multiple of four.
    const struct {
        const char* label;
        std::string stored;
    } cases[] = {
        {"plain password", "hunter2"},
        {"empty", ""},
        {"prefix only", "lapwire-protected:1:dpapi:"},
        {"linux scheme", "lapwire-protected:1:sodium:" + payload},
        {"unknown version", "lapwire-protected:2:dpapi:" + payload},
        {"bad base64 characters", "lapwire-protected:1:dpapi:!!!!"},
        {"base64 cut short", good.substr(0, good.size() - 1)},
        {"base64 with a line break",
         std::string(DPAPI_STORED_PREFIX) + payload.substr(0, 4) + "\n" + payload.substr(4)},
        {"garbage bytes", std::string(DPAPI_STORED_PREFIX) + base64_encode("not a dpapi blob at all")},
        {"blob truncated", std::string(DPAPI_STORED_PREFIX) + base64_encode(blob.substr(0, blob.size() / 2))},
        {"last byte changed", replace_payload_byte(good, blob.size() - 1)},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> plain = dpapi_unprotect_password(c.stored);
        // Recorded by hand rather than with CHECK so that the message names the case by its label;
        // the loop then goes on to the remaining ones.
        if (plain.has_value()) {
            wintest::record_failure(__FILE__, __LINE__, std::string("opened: ") + c.label);
        }
    }
    // The untouched value still opens, so the failures above come from the damage.
    CHECK(dpapi_unprotect_password(good) == std::optional<std::string>("hunter2"));
}

// Wine leaves some header fields of the blob (such as the description) out of its integrity check,
// so a changed byte there still opens; what must never happen is that damage opens to another
// password.
TEST_CASE(dpapi_anyChangedByte_neverOpensToAnotherPassword)
{
    const std::string good = *dpapi_protect_password("hunter2");
    const std::size_t size = base64_decode(good.substr(DPAPI_STORED_PREFIX.size()))->size();
    // Counted because the loop alone could pass without proving anything: if no change were ever
    // noticed, each attempt would return "hunter2" and record no failure.
    int refused = 0;
    for (std::size_t at = 0; at < size; ++at) {
        // Starts from the untouched value each time, so exactly one byte differs and changes do
        // not add up.
        const std::optional<std::string> plain = dpapi_unprotect_password(replace_payload_byte(good, at));
        if (!plain) {
            ++refused;
        } else if (*plain != "hunter2") {
            wintest::record_failure(__FILE__, __LINE__, "a changed byte opened to " + *plain);
        }
    }
    // The encrypted password and its check value make up a good part of the blob.
    CHECK(refused >= 32);
}

// Another program's DPAPI blob for the same user, pasted into the favorites file, must not open.
TEST_CASE(dpapi_blobOfAnotherProgram_opensToNothing)
{
    std::string plain = "hunter2";
    // DATA_BLOB holds a pointer to non-const bytes, hence the writable string. The size is 7,
    // without the terminator.
    DATA_BLOB in{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(plain.data())};
    DATA_BLOB out{};
    // The third argument, the optional entropy, is null, so the blob is bound to nothing beyond
    // the user's own key. The flag makes the call fail instead of showing a prompt.
    REQUIRE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out));
    const std::string foreign(reinterpret_cast<const char*>(out.pbData), out.cbData);
    // CryptProtectData allocates the output and leaves the caller to free it with LocalFree, which
    // must wait until the bytes have been copied.
    LocalFree(out.pbData);
    CHECK(!dpapi_unprotect_password(std::string(DPAPI_STORED_PREFIX) + base64_encode(foreign)).has_value());
}

TEST_CASE(dpapi_blobHoldingNonUtf8_opensToNothing)
{
    const std::optional<std::string> blob = dpapi_protect_bytes("\xFF\xFE pass");
    REQUIRE(blob.has_value());
    // Shows first that the blob opens and returns its bytes, so the refusal on the next line comes
    // from the password layer: 0xFF never occurs in UTF-8.
    CHECK(dpapi_unprotect_bytes(*blob) == std::optional<std::string>("\xFF\xFE pass"));
    CHECK(!dpapi_unprotect_password(std::string(DPAPI_STORED_PREFIX) + base64_encode(*blob)).has_value());
}

TEST_CASE(base64_knownVectors_encodeAndDecode)
{
    // Lengths 0 to 6 cover two, one and no padding characters. The last vector reaches both
    // symbols of the alphabet: FB FF BF splits into the six-bit values 62, 63, 62, 63, which gives
    // "+/+/".
    const struct {
        const char* bytes;
        const char* text;
    } vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xFB\xFF\xBF", "+/+/"},
    };
    for (const auto& v : vectors) {
        CHECK_EQ(base64_encode(v.bytes), std::string(v.text));
        const std::optional<std::string> decoded = base64_decode(v.text);
        REQUIRE(decoded.has_value());
        CHECK_EQ(*decoded, std::string(v.bytes));
    }
}

TEST_CASE(base64_malformedText_isRefused)
{
    // Some texts have a correct length, so that another rule must refuse them: "Zm 9" has four
    // characters but one is a space, "Zm9v-_==" uses the URL alphabet, and "Zg==Zm9v" has padding
    // before its end.
    for (const char* text : {"Zg=", "Zg", "Zg=a", "Z===", "====", "=Zm9", "Zm9v\n", "Zm 9", "Zm9v-_==", "Zg==Zm9v"}) {
        if (base64_decode(text).has_value()) {
            wintest::record_failure(__FILE__, __LINE__, std::string("accepted: ") + text);
        }
    }
}

TEST_CASE(utf8_validation)
{
    // The last entry is U+10FFFF, the highest code point there is, and must still be accepted.
    for (const char* good : {"", "abc", "\xC3\xA4", "\xE2\x82\xAC", "\xF0\x9F\x94\x91", "\xF4\x8F\xBF\xBF"}) {
        CHECK(is_valid_utf8(good));
    }
    // Stray continuation, overlong forms, a surrogate, beyond U+10FFFF, and a cut-off sequence.
    for (const char* bad : {"\x80", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"}) {
        // Decoded without the extra rules, E0 80 AF would give U+002F, a slash, ED A0 80 would
        // give U+D800, and F4 90 80 80 would give U+110000, one past the limit.
        if (is_valid_utf8(bad)) {
            wintest::record_failure(__FILE__, __LINE__, std::string("accepted bytes: ") + wintest::describe(bad));
        }
    }
}
