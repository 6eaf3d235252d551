/*
 * Turns a join password into printable text that DPAPI ties to the current Windows user, and turns
 * such text back into the password. Storing encrypts the bytes, encodes the blob as Base64 and
 * puts DPAPI_STORED_PREFIX in front; loading undoes these steps in reverse and then checks that
 * the result is UTF-8. Both directions pass the same ENTROPY, so changing that constant makes text
 * stored earlier impossible to open. A failure in either direction comes back as an empty optional
 * that does not say which step failed.
 */
#include "favorites/dpapi_win.h"

#include <windows.h>
#include <wincrypt.h>

#include <array>
#include <cstdint>
#include <limits>

namespace lapwire::favorites {

namespace {

// Ties the blobs to this program's use: a blob made by another program for the same user, pasted
// into the favorites file, does not open as a join password.
constexpr std::string_view ENTROPY = "Lapwire join password";

// The blob only points at the caller's bytes, so they must outlive the DPAPI call. The cast would
// cut a size beyond DWORD, which is why callers check it first.
DATA_BLOB blob_of(std::string_view bytes)
{
    DATA_BLOB blob{};
    blob.cbData = static_cast<DWORD>(bytes.size());
    // DPAPI never writes through the input blobs.
    blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
    return blob;
}

// Takes the output of CryptProtectData/CryptUnprotectData and frees it.
std::string take_blob(DATA_BLOB& blob)
{
    std::string bytes(reinterpret_cast<const char*>(blob.pbData), blob.cbData);
    if (blob.pbData != nullptr) {
        // The copy above must come first. A plain memset right before the free could be optimised
        // away; after decryption this buffer holds the password.
        SecureZeroMemory(blob.pbData, blob.cbData);
        LocalFree(blob.pbData);
    }
    // Leaves the caller no pointer to the freed memory.
    blob = DATA_BLOB{};
    return bytes;
}

constexpr std::string_view BASE64_ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64_value(char c)
{
    const std::size_t at = BASE64_ALPHABET.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

}  // namespace

std::optional<std::string> dpapi_protect_bytes(std::string_view plain)
{
    // The parentheses around max keep the macro of that name in windows.h from expanding.
    if (plain.size() > (std::numeric_limits<DWORD>::max)()) {
        return std::nullopt;
    }
    DATA_BLOB in = blob_of(plain);
    DATA_BLOB entropy = blob_of(ENTROPY);
    DATA_BLOB out{};
    // With UI forbidden, the call fails instead of opening a prompt.
    if (!CryptProtectData(&in, L"Lapwire join password", &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
        return std::nullopt;
    }
    return take_blob(out);
}

std::optional<std::string> dpapi_unprotect_bytes(std::string_view blob)
{
    if (blob.empty() || blob.size() > (std::numeric_limits<DWORD>::max)()) {
        return std::nullopt;
    }
    DATA_BLOB in = blob_of(blob);
    DATA_BLOB entropy = blob_of(ENTROPY);
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
        return std::nullopt;
    }
    return take_blob(out);
}

// The input must already be UTF-8: it is not checked here, but other bytes would be refused on
// loading.
std::optional<std::string> dpapi_protect_password(std::string_view utf8_plain)
{
    const std::optional<std::string> blob = dpapi_protect_bytes(utf8_plain);
    if (!blob) {
        return std::nullopt;
    }
    return std::string(DPAPI_STORED_PREFIX) + base64_encode(*blob);
}

std::optional<std::string> dpapi_unprotect_password(std::string_view stored)
{
    // Text without the prefix yields nothing; it is not taken for a plain password.
    if (!stored.starts_with(DPAPI_STORED_PREFIX)) {
        return std::nullopt;
    }
    const std::optional<std::string> blob = base64_decode(stored.substr(DPAPI_STORED_PREFIX.size()));
    if (!blob) {
        return std::nullopt;
    }
    std::optional<std::string> plain = dpapi_unprotect_bytes(*blob);
    if (!plain || !is_valid_utf8(*plain)) {
        return std::nullopt;
    }
    return plain;
}

std::string base64_encode(std::string_view bytes)
{
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The casts to uint8_t matter where char is signed: a byte from 0x80 up would otherwise
        // spread its sign bit over the whole group. "Man" gives 0x4D616E, split into 19, 22, 5,
        // 46, hence "TWFu".
        const std::uint32_t group = (std::uint32_t(std::uint8_t(bytes[i])) << 16) |
            (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8) | std::uint8_t(bytes[i + 2]);
        text += BASE64_ALPHABET[(group >> 18) & 63];
        text += BASE64_ALPHABET[(group >> 12) & 63];
        text += BASE64_ALPHABET[(group >> 6) & 63];
        text += BASE64_ALPHABET[group & 63];
    }
    // One or two bytes can remain. "M" alone gives 0x4D0000, so 19 and 16, written "TQ==".
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t group = std::uint32_t(std::uint8_t(bytes[i])) << 16;
        if (rest == 2) {
            group |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
        }
        text += BASE64_ALPHABET[(group >> 18) & 63];
        text += BASE64_ALPHABET[(group >> 12) & 63];
        text += rest == 2 ? BASE64_ALPHABET[(group >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

std::optional<std::string> base64_decode(std::string_view text)
{
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::array<int, 4> values{};
        int padding = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // Padding counts only in the last two places of the last group. In "T===" the first
            // '=' comes too early, reaches base64_value and is refused as -1.
            if (c == '=' && last && k >= 2) {
                values[k] = 0;
                ++padding;
                continue;
            }
            // Data after padding, padding too early, or a character outside the alphabet.
            if (padding > 0) {
                return std::nullopt;
            }
            values[k] = base64_value(c);
            if (values[k] < 0) {
                return std::nullopt;
            }
        }
        const std::uint32_t group = (std::uint32_t(values[0]) << 18) | (std::uint32_t(values[1]) << 12) |
            (std::uint32_t(values[2]) << 6) | std::uint32_t(values[3]);
        bytes += static_cast<char>((group >> 16) & 0xFF);
        // Each '=' takes one byte off the group: "TQ==" yields one byte, a single '=' two.
        if (padding < 2) {
            bytes += static_cast<char>((group >> 8) & 0xFF);
        }
        if (padding < 1) {
            bytes += static_cast<char>(group & 0xFF);
        }
    }
    return bytes;
}

// Leads 0xC0 and 0xC1 could only begin overlong two-byte forms and are refused outright, so the
// later overlong test needs only lengths 3 and 4.
bool is_valid_utf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<std::uint8_t>(bytes[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        // Refuses a sequence cut off at the end, before the loop below would read past it.
        if (i + length > bytes.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, UTF-16 surrogates and code points beyond U+10FFFF.
        const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace lapwire::favorites
