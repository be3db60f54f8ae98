#!/usr/bin/env bash
# Fails on an include that points up or across the driver's layers:
#   entry -> {core, protocol, params} -> {config, serial} -> platform -> base
# A folder may include its own headers, any folder of a lower layer and the
# public include/ldi.h; never a folder of its own layer or above, and never
# tests/ or tools/. Every include names its folder ("serial/sio.h"). It changes nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

declare -A rank=([entry]=4 [core]=3 [protocol]=3 [params]=3 [config]=2 [serial]=2 [platform]=1 [base]=0)

failures=0
while IFS= read -r file; do
  folder=${file#src/}
  folder=${folder%%/*}
  if [ -z "${rank[$folder]+set}" ]; then
    echo "check_layers: $file: folder $folder is in no layer"
    failures=$((failures + 1))
    continue
  fi
  while IFS= read -r target; do
    to=${target%%/*}
    if [ "$target" = ldi.h ] || [ "$to" = "$folder" ]; then
      continue
    elif [ "$to" = tests ] || [ "$to" = tools ]; then
      echo "check_layers: $file includes \"$target\": the driver may not include $to/"
      failures=$((failures + 1))
    elif [ "$to" = "$target" ] || [ -z "${rank[$to]+set}" ]; then
      echo "check_layers: $file includes \"$target\": not a driver layer"
      failures=$((failures + 1))
    elif [ "${rank[$to]}" -lt "${rank[$folder]}" ]; then
      continue
    else
      echo "check_layers: $file includes \"$target\": $folder may not include $to"
      failures=$((failures + 1))
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find src -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

if [ "$failures" -ne 0 ]; then
  echo "check_layers: $failures include(s) against the layers"
  exit 1
fi
echo "check_layers: every include of src/ points down the layers"
