#!/usr/bin/env bash
# The check to run after changing the line's rules: applies, one at a time,
# each deliberate one-line change of tests/serial/line_mutants.txt to a copy of
# the driver's sources, rebuilds the serial and transaction tests (on the fake
# comm layer) and shows that each change fails a test. A change that fails no
# test is a survivor: the script fails, unless the list marks it equivalent
# with the reason. The working tree is never changed, so other builds may run
# beside it.
# It installs nothing; it copies the sources into build/mutants/source and
# builds them into build/mutants.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib.sh"
cd "$root"

list=tests/serial/line_mutants.txt
build=build/mutants
copy=$build/source
targets=(serial_test transaction_test)
tests=("$build/tests/serial/serial_test" "$build/tests/protocol/transaction_test")

step "mutants: the tests on the fake, built once ($build)"
# The copy: everything the build reads, nothing it writes; its files dated now,
# so the build takes them over what the last run left mutated.
rm -rf "$copy"
mkdir -p "$copy"
tar -cf - --exclude=./build --exclude=./out --exclude=./.git . | tar -xmf - -C "$copy"
cmake -S "$copy" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTCUDVNT_TESTS=ON -DTCUDVNT_WERROR=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}" -j 2 >/dev/null
for test in "${tests[@]}"; do
  "$test" --gtest_brief=1 >/dev/null || die "the tests fail before any change: $test"
done

killed=0 survived=0 equivalent=0 bad=0
# Fields, separated by " @@ ": name, file, the exact text, its replacement, and
# for a survivor judged equivalent, "equivalent: why".
field() { # field N LINE
  local rest=$2 i
  for ((i = 1; i < $1; i++)); do
    [[ "$rest" == *" @@ "* ]] || { rest=""; break; }
    rest=${rest#*" @@ "}
  done
  printf '%s' "${rest%%" @@ "*}"
}
while IFS= read -r line; do
  case "$line" in '' | '#'*) continue ;; esac
  name=$(field 1 "$line") file=$(field 2 "$line") from=$(field 3 "$line")
  to=$(field 4 "$line") why=$(field 5 "$line")
  original=$(<"$file")
  mutated=${original/"$from"/"$to"}
  if [ "$mutated" = "$original" ]; then
    echo "  ??   $name: its text is not in $file"
    bad=$((bad + 1))
    continue
  fi
  printf '%s\n' "$mutated" >"$copy/$file"
  verdict=""
  if ! cmake --build "$build" --target "${targets[@]}" -j 2 >/dev/null 2>&1; then
    verdict="does not build"
  else
    for test in "${tests[@]}"; do
      failed=$("$test" --gtest_brief=1 2>&1 | sed -n 's/^\[  FAILED  \] \([^ ,]*\).*/\1/p' | head -n 1) || true
      if [ -n "$failed" ]; then
        verdict="killed by $failed"
        break
      fi
    done
  fi
  cp "$file" "$copy/$file"  # a new time, so the next build compiles it again
  case "$verdict" in
    killed*) killed=$((killed + 1)); echo "  ok   $name: $verdict" ;;
    "does not build") bad=$((bad + 1)); echo "  ??   $name: the change does not build" ;;
    *)
      if [ -n "$why" ]; then
        equivalent=$((equivalent + 1)); echo "  eq   $name: survives; ${why#equivalent: }"
      else
        survived=$((survived + 1)); echo "  FAIL $name: no test fails"
      fi
      ;;
  esac
done <"$list"
echo "mutants: $killed killed, $equivalent equivalent, $survived survived, $bad not applied"
[ "$survived" -eq 0 ] && [ "$bad" -eq 0 ]
