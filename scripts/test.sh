#!/usr/bin/env bash
# Builds everything, then runs every test: host unit tests (CTest), interface and store tests
# (Vitest, the store's against the real command-line runner), end-to-end journeys in the
# real window program (Vitest + Playwright over the DevTools protocol), and the Debian package,
# built and checked without installing it.
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh || { echo "build failed"; exit 1; }

mkdir -p build/test-results
fail=0
passed=0
failed=0

echo "== host unit tests (CTest)"
ctest --test-dir build --output-on-failure -j2 | tee build/test-results/ctest.txt
[ "${PIPESTATUS[0]}" -eq 0 ] || fail=1
if line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' build/test-results/ctest.txt); then
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$line")
  passed=$((passed + total - bad)); failed=$((failed + bad))
fi

vitest_counts() {
  node -e '
    const r = require(process.argv[1]);
    // A suite that fails to load has no failed tests of its own; count it, so the totals cannot hide it.
    const failed = r.numFailedTests || (r.success ? 0 : Math.max(1, r.numFailedTestSuites));
    console.log(`${r.numPassedTests} ${failed}`);
  ' "$1" 2>/dev/null || echo "0 0"
}

echo "== interface and store tests (Vitest)"
export ROOMVALE_CMD="$PWD/build/roomvale-cmd"
npx vitest run --reporter=default --reporter=json --outputFile.json=build/test-results/unit.json || fail=1
read -r p f < <(vitest_counts "$PWD/build/test-results/unit.json")
passed=$((passed + p)); failed=$((failed + f))

echo "== end-to-end journeys in the window program"
export ROOMVALE_BIN="$PWD/build/roomvale"
npx vitest run --config vitest.e2e.config.ts --reporter=default --reporter=json \
  --outputFile.json=build/test-results/e2e.json || fail=1
read -r p f < <(vitest_counts "$PWD/build/test-results/e2e.json")
passed=$((passed + p)); failed=$((failed + f))

echo "== Debian package (built with CPack, checked without installing)"
if cmake --build build --target package > build/test-results/package-build.txt 2>&1; then
  rm -f build/test-results/package.json
  npx vitest run --config vitest.package.config.ts --reporter=default --reporter=json \
    --outputFile.json=build/test-results/package.json || fail=1
  if [ -f build/test-results/package.json ]; then
    read -r p f < <(vitest_counts "$PWD/build/test-results/package.json")
    passed=$((passed + p)); failed=$((failed + f))
  else
    echo "the package checks left no results"; failed=$((failed + 1))
  fi
else
  tail -n 40 build/test-results/package-build.txt
  echo "the package could not be built"
  fail=1; failed=$((failed + 1))
fi

echo
echo "Summary: $passed passed, $failed failed"
exit $fail
