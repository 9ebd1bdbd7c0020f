#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UBSan) and runs each for a given time.
#   scripts/fuzz.sh BUILD_DIR SECONDS PARALLEL [TARGET...]
# Seeds are written fresh into BUILD_DIR/seeds; each target's corpus grows in
# BUILD_DIR/corpus/<target>, its log goes to BUILD_DIR/logs/<target>.log and what it finds to
# BUILD_DIR/findings/<target>/. At the end one line per target gives runs, time and findings.
set -euo pipefail

build=${1:?build folder}
seconds=${2:?seconds per target}
parallel=${3:?targets run at once}
shift 3
source_dir=$(cd "$(dirname "$0")/.." && pwd)

cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVM_FUZZ=ON -DVM_SANITIZE=ON >/dev/null
cmake --build "$build" --target fuzz_all -j "${JOBS:-$(nproc)}"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$build"/fuzz/fuzz_*; do
    name=$(basename "$exe")
    [ "$name" = fuzz_seeds ] || targets+=("${name#fuzz_}")
  done
fi

rm -rf "$build/seeds"
"$build/fuzz/fuzz_seeds" "$build/seeds" "$source_dir"
mkdir -p "$build/logs"

run_one() {
  local name=$1 corpus="$build/corpus/$1" findings="$build/findings/$1/"
  mkdir -p "$corpus" "$findings"
  local seeds=()
  [ -d "$build/seeds/$name" ] && seeds=("$build/seeds/$name")
  # A finding ends the run; -timeout reports an input that runs for more than 10 seconds.
  ASAN_OPTIONS=detect_leaks=1 "$build/fuzz/fuzz_$name" "$corpus" "${seeds[@]}" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=262144 \
    -artifact_prefix="$findings" -print_final_stats=1 >"$build/logs/$name.log" 2>&1 || true
}

running=0
for name in "${targets[@]}"; do
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

for name in "${targets[@]}"; do
  log="$build/logs/$name.log"
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  time=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | grep -o 'in [0-9]*' | grep -o '[0-9]*' || true)
  found=$(find "$build/findings/$name" -type f | wc -l)
  printf '%-16s runs %-10s seconds %-5s findings %s\n' "$name" "${runs:-?}" "${time:-?}" "$found"
done
