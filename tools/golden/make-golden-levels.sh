#!/usr/bin/env bash
# Makes the golden levels that GoldenLevelsTests compares the engine with:
# checks out the given commit (default: main) in a temporary worktree, builds
# its engine and standard package together with today's golden venues and
# writer, and writes every level to acoustics/tests/data/golden-levels.txt.
#
# Usage: tools/golden/make-golden-levels.sh [commit] [output file]
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
COMMIT=${1:-main}
OUT=${2:-$ROOT/acoustics/tests/data/golden-levels.txt}
JOBS=${JOBS:-2}

TMP=$(mktemp -d)
cleanup() { git -C "$ROOT" worktree remove --force "$TMP/src" >/dev/null 2>&1 || true; rm -rf "$TMP"; }
trap cleanup EXIT

git -C "$ROOT" worktree add --detach "$TMP/src" "$COMMIT" >/dev/null
mkdir -p "$TMP/src/tools/golden" "$TMP/src/acoustics/tests"
cp "$ROOT/tools/golden/CMakeLists.txt" "$ROOT/tools/golden/WriteGoldenLevels.cpp" "$TMP/src/tools/golden/"
cp "$ROOT/acoustics/tests/GoldenVenues.h" "$ROOT/acoustics/tests/ReferenceVenue.h" "$TMP/src/acoustics/tests/"

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$TMP/src" -B "$TMP/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUANVEL_BUILD_APP=OFF \
  -DQUANVEL_BUILD_TOOLS=ON "${launcher[@]}" >/dev/null
cmake --build "$TMP/build" -j "$JOBS" --target write_golden_levels lpk_packages
"$TMP/build/tools/golden/write_golden_levels" "$TMP/build/Loudspeakers" "$OUT"
echo "golden levels of $(git -C "$ROOT" rev-parse "$COMMIT") written to $OUT"
