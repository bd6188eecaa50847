#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan and UBSan) into ./build-fuzz
# and runs each one for SECONDS (default 30), one after the other.
#
#   bash fuzz/run.sh [SECONDS] [TARGET...]
#
# New inputs that reach new code are kept in build-fuzz/corpus/TARGET, so a
# later run goes on from there; the seeds in fuzz/corpus/TARGET are only read.
# An input that breaks a target is saved as build-fuzz/findings/TARGET-*, and
# the script ends non-zero after running the rest.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
shift || true

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CXX="${FUZZ_CXX:-clang++}" cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLANQI_FUZZ=ON -DLANQI_BUILD_TESTS=OFF "${launcher[@]}" >/dev/null
ninja -C build-fuzz fuzz

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for exe in build-fuzz/fuzz/fuzz_*; do
    [ -f "$exe" ] && [ -x "$exe" ] && targets+=("${exe##*/fuzz_}")
  done
fi

# A small quarantine: the targets allocate little at a time, and a large one
# spends most of the run on fresh pages.
# libfreexl's over-read is known and contained (fuzz/asan.supp says how).
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=16:suppressions=$PWD/fuzz/asan.supp}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan.supp}"

mkdir -p build-fuzz/findings
failed=()
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t"
  seeds=()
  [ -d "fuzz/corpus/$t" ] && seeds+=("fuzz/corpus/$t")
  echo "== fuzz_$t: ${seconds}s"
  # -rss_limit_mb: a parser must not need more than this for a few KB.
  if ! "build-fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$t-" \
      "build-fuzz/corpus/$t" "${seeds[@]}" 2>"build-fuzz/fuzz_$t.log"; then
    failed+=("$t")
    tail -n 40 "build-fuzz/fuzz_$t.log"
  fi
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "build-fuzz/fuzz_$t.log" | sed 's/^/   /' || true
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz findings in: ${failed[*]} (inputs in build-fuzz/findings/)" >&2
  exit 1
fi
