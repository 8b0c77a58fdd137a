#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest on the offscreen platform.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh poppler-utils cups printer-driver-cups-pdf unzip
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
cd build
../tests/print/cups-env.sh ctest --output-on-failure -j"$(nproc)" "$@"
