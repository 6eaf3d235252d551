#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lapwire::favorites {

// Join passwords at rest on Windows: DPAPI binds them to the signed-in user's account, so the
// favorites file can be read by that user on that machine and by no one else.

// Prefix of the stored form; the base64 text of the DPAPI blob follows it.
inline constexpr std::string_view DPAPI_STORED_PREFIX = "lapwire-protected:1:dpapi:";

// The DPAPI blob of `plain`, or nothing when DPAPI refuses.
std::optional<std::string> dpapi_protect_bytes(std::string_view plain);
// The bytes in a DPAPI blob, or nothing when it is damaged or belongs to another account.
std::optional<std::string> dpapi_unprotect_bytes(std::string_view blob);

// "lapwire-protected:1:dpapi:<base64>" for a UTF-8 password, or nothing when DPAPI refuses.
std::optional<std::string> dpapi_protect_password(std::string_view utf8_plain);
// The UTF-8 password in a stored form, or nothing for any other scheme or version, for bad base64,
// a damaged or foreign blob, or contents that are not UTF-8.
std::optional<std::string> dpapi_unprotect_password(std::string_view stored);

// Standard base64 with padding; decoding refuses anything but canonical-length padded text.
std::string base64_encode(std::string_view bytes);
std::optional<std::string> base64_decode(std::string_view text);

bool is_valid_utf8(std::string_view bytes);

}  // namespace lapwire::favorites
