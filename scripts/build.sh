#!/usr/bin/env bash
# Builds the interface (dist/) and the host (build/roomvale, build/roomvale-cmd, host tests).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
npm run --silent build
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
