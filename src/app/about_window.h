#pragma once

// What the About window says about the program's licence and publisher. The addresses live here
// and nowhere else.
inline constexpr char PROGRAM_NAME[] = "Lapwire";
inline constexpr char PUBLISHER_NAME[] = "Orvanti";
inline constexpr char LICENSE_NAME[] = "MIT License";
inline constexpr char LICENSE_URL[] = "https://opensource.org/license/mit";
// Shown without a scheme; opened over HTTPS.
inline constexpr char PUBLISHER_SITE[] = "orvanti.com";
