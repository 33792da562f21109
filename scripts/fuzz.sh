#!/usr/bin/env bash
# Fuzzes every libFuzzer target for MINUTES minutes on every core, then keeps
# the new inputs that add coverage in the targets' committed corpora.
#   bash scripts/fuzz.sh MINUTES
# The targets and their corpora come from fuzz/CMakeLists.txt
# (kavrimo_add_fuzzer NAME ... CORPUS DIR). They run side by side, the cores
# shared among them (KAVRIMO_FUZZ_JOBS processes in all, default every core),
# each process with a random seed of its own, all of a target's processes
# sharing one working corpus under fuzz-work/run-<time>/<target>/ and reading
# the committed one. At the end the working corpus is merged into the
# committed one with -merge=1, which adds only inputs that reach code that
# the committed corpus does not (new edges, not new hit counts: with
# -use_counters=0 and -set_cover_merge=1 the fewest such inputs), so that the
# committed corpus stays small. A crash (or leak, timeout, out-of-memory) leaves its input beside
# the working corpus and makes the script exit with status 1.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $# -ne 1 || ! $1 =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: bash scripts/fuzz.sh MINUTES   (a whole number of minutes, at least 1)" >&2
  exit 2
fi
seconds=$(($1 * 60))
jobs=${KAVRIMO_FUZZ_JOBS:-$(nproc)}

# The sanitizer build with the fuzzers, configured as scripts/test.sh does.
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
if ! grep -qs '^KAVRIMO_BUILD_FUZZERS:BOOL=ON' build-sanitize/CMakeCache.txt; then
  cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DKAVRIMO_SANITIZE=address,undefined -DKAVRIMO_BUILD_FUZZERS=ON -DKAVRIMO_BUILD_OCTAVE=OFF
fi

# name corpus-directory, one pair per target.
mapfile -t targets < <(sed -n 's/^kavrimo_add_fuzzer(\([A-Za-z0-9_]*\) .*CORPUS \([^ )]*\).*/\1 \2/p' \
                         fuzz/CMakeLists.txt)
if [[ ${#targets[@]} -eq 0 ]]; then
  echo "no kavrimo_add_fuzzer(... CORPUS ...) in fuzz/CMakeLists.txt" >&2
  exit 1
fi
names=()
for t in "${targets[@]}"; do names+=("${t%% *}"); done
cmake --build build-sanitize -j"$jobs" --target "${names[@]}"

run=fuzz-work/run-$(date -u +%Y%m%d-%H%M%S)
echo "fuzzing ${names[*]} for $1 min with $jobs processes; work in $run"

# The processes: each target gets jobs / targets of them, the first ones one
# more for the remainder, and every target at least one.
pids=()
count=${#targets[@]}
for i in "${!targets[@]}"; do
  read -r name corpus <<<"${targets[$i]}"
  work=$run/$name
  mkdir -p "$work/corpus"
  workers=$((jobs / count + (i < jobs % count ? 1 : 0)))
  ((workers >= 1)) || workers=1
  for ((w = 0; w < workers; ++w)); do
    seed=$(( (RANDOM << 15 | RANDOM) + 1 ))
    echo "$name worker $w: -seed=$seed" >>"$run/seeds.txt"
    build-sanitize/fuzz/"$name" -seed="$seed" -max_total_time="$seconds" -max_len=4096 \
      -timeout=10 -print_final_stats=1 -artifact_prefix="$work/" \
      "$work/corpus" "fuzz/$corpus" >"$work/worker-$w.log" 2>&1 &
    pids+=($!)
  done
done
for pid in "${pids[@]}"; do wait "$pid" || true; done

# Merge, and report each target's executions, new inputs and crash files.
status=0
for t in "${targets[@]}"; do
  read -r name corpus <<<"$t"
  work=$run/$name
  before=$(find "fuzz/$corpus" -type f | wc -l)
  build-sanitize/fuzz/"$name" -merge=1 -set_cover_merge=1 -use_counters=0 -max_len=4096 -timeout=10 \
    "fuzz/$corpus" "$work/corpus" >"$work/merge.log" 2>&1 || {
    echo "$name: the merge failed, see $work/merge.log" >&2
    status=1
  }
  after=$(find "fuzz/$corpus" -type f | wc -l)
  execs=$(awk '/stat::number_of_executed_units/ {s += $2} END {print s + 0}' "$work"/worker-*.log)
  mapfile -t found < <(find "$work" -maxdepth 1 -type f \
                         \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
                            -o -name 'oom-*' \) | sort)
  echo "$name: $execs executions, $((after - before)) new inputs in fuzz/$corpus, ${#found[@]} crash files"
  for f in "${found[@]}"; do
    echo "  $f"
    status=1
  done
done
exit "$status"
