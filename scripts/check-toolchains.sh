#!/usr/bin/env bash
# Tries each toolchain ./test needs on something tiny before the long builds start, so that a
# missing package is named in one sentence at once instead of as a linker error an hour in:
# a fuzzer linked with the fuzz preset's flags, a MinGW-w64 program, and Wine running it.
#   scripts/check-toolchains.sh   prints nothing and exits 0 when all three work
set -uo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d)
trap 'tests/windows/run_under_wine.sh cleanup "$work/prefix" >/dev/null 2>&1; rm -rf "$work"' EXIT

failed=0
say() {
    echo "check-toolchains: $*" >&2
    failed=1
}

# The fuzz preset links every fuzzer with libFuzzer and the address and undefined-behaviour
# sanitizers; their runtimes come with Debian's libclang-rt-14-dev, not with clang itself.
cat >"$work/fuzz.cpp" <<'EOF'
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
EOF
if ! command -v clang++ >/dev/null 2>&1; then
    say "clang++ is missing: the fuzzers need the Debian package clang."
elif ! clang++ -fsanitize=fuzzer,address,undefined "$work/fuzz.cpp" -o "$work/fuzz" >"$work/fuzz.log" 2>&1; then
    say "clang cannot link a fuzzer with the sanitizers: the Debian package libclang-rt-14-dev is missing ($(grep -m1 -o 'cannot find [^ ]*' "$work/fuzz.log" || head -1 "$work/fuzz.log"))."
fi

cat >"$work/hello.cpp" <<'EOF'
#include <cstdio>
int main() { std::puts("lapwire-toolchain-ok"); return 0; }
EOF
mingw=x86_64-w64-mingw32-g++-posix
if ! command -v "$mingw" >/dev/null 2>&1; then
    say "$mingw is missing: the Windows build needs the Debian package g++-mingw-w64-x86-64-posix."
elif ! "$mingw" -static "$work/hello.cpp" -o "$work/hello.exe" >"$work/mingw.log" 2>&1; then
    say "MinGW-w64 cannot link a Windows program: $(head -1 "$work/mingw.log")"
else
    # Wine starts a prefix of its own the way the Windows tests do, then runs the program in it.
    if ! setup=$(tests/windows/run_under_wine.sh setup "$work/prefix" 2>&1); then
        say "Wine does not start here (the Windows tests need the Debian packages wine64 and fonts-wine): $(echo "$setup" | head -1)"
    elif ! tests/windows/run_under_wine.sh run "$work/prefix" "$work/hello.exe" 2>/dev/null | grep -q lapwire-toolchain-ok; then
        say "Wine starts but does not run a MinGW-w64 program (the Debian package wine64 may be incomplete)."
    fi
fi

if [ "$failed" -ne 0 ]; then
    echo "check-toolchains: scripts/install-deps.sh test installs these packages; run it as root (or with sudo), then ./test again." >&2
    exit 1
fi
exit 0
