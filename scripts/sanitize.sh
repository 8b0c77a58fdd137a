#!/usr/bin/env bash
# Builds the tests with ThreadSanitizer (the tests that run more than one thread: the HTTP server,
# the web pages, the data module's lock and the backups) and with AddressSanitizer plus
# UndefinedBehaviorSanitizer (every test), each in a build folder of its own, and runs them through
# ctest. Any report fails the test it came from, and so the run.
# Usage: scripts/sanitize.sh [tsan|asan]...   (both when none is named)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/deps.sh poppler-utils cups printer-driver-cups-pdf unzip
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
kinds=("$@")
[ ${#kinds[@]} -eq 0 ] && kinds=(tsan asan)

configure() {  # folder flags
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS="$2" -DCMAKE_CXX_FLAGS="$2" >/dev/null
}

status=0
for kind in "${kinds[@]}"; do
  case "$kind" in
    tsan)
      configure build-tsan "-fsanitize=thread -fno-omit-frame-pointer"
      cmake --build build-tsan -j"$jobs" --target test_platform test_db test_reports
      # The data module's tests whole (its lock, the backups); of the others those whose threads
      # are ours: the server's and the web pages'. (The windows' tests run Qt's own threads only.)
      export TSAN_OPTIONS="exitcode=66 second_deadlock_stack=1"
      (cd build-tsan && ctest --output-on-failure -j"$jobs" -L '^db$' --timeout 900) || status=1
      (cd build-tsan && ctest --output-on-failure -j"$jobs" -L '^(platform|reports)$' --timeout 900 \
        -R '^(ServerTest|HttpServer|WebTest|Web2Test|TownshipTest|PageCode)\.') || status=1
      unset TSAN_OPTIONS
      ;;
    asan)
      configure build-asan "-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
      cmake --build build-asan -j"$jobs"
      (cd build-asan && ASAN_OPTIONS="detect_leaks=1 abort_on_error=0 exitcode=66 suppressions=$root/scripts/asan.supp" \
        LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp print_suppressions=0" \
        UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1 exitcode=66" \
        ../tests/print/cups-env.sh ctest --output-on-failure -j"$jobs" --timeout 900) || status=1
      ;;
    *)
      echo "unknown kind: $kind" >&2
      exit 2
      ;;
  esac
done
exit $status
