#!/usr/bin/env bash
# Fails on a link in README.md or docs/*.md whose file or #anchor does not
# exist. Anchors are GitHub's: the heading in lower case, without punctuation,
# blanks as dashes, and -1, -2, ... after a heading that came before. Links to
# other sites are not followed: they need the network. It changes nothing.
# Usage: scripts/check_docs.sh [TOP]   the folder that holds README.md and
# docs/ (default the repository's; the release test gives the unpacked zip's)
set -euo pipefail
shopt -s nullglob
root=$(cd "$(dirname "$0")/.." && pwd)
cd "${1:-$root}"

# The anchors of one Markdown file, one a line; fenced code holds no headings.
anchors() {
  awk '
    /^ *(```|~~~)/ { fenced = !fenced; next }
    fenced || !/^#+ / { next }
    {
      text = $0
      sub(/^#+ +/, "", text)
      sub(/ +#+ *$/, "", text)
      slug = tolower(text)
      gsub(/[^a-z0-9 _-]/, "", slug)
      gsub(/ /, "-", slug)
      if (slug in seen) print slug "-" seen[slug]++
      else { print slug; seen[slug] = 1 }
    }' "$1"
}

# Every inline link of one Markdown file as "line<TAB>target", outside fenced
# code and code spans.
links() {
  awk '
    /^ *(```|~~~)/ { fenced = !fenced; next }
    fenced { next }
    {
      text = $0
      gsub(/`[^`]*`/, "", text)
      while (match(text, /\]\([^) ]+/)) {
        print NR "\t" substr(text, RSTART + 2, RLENGTH - 2)
        text = substr(text, RSTART + RLENGTH)
      }
    }' "$1"
}

failures=0
checked=0
fail() {
  echo "check_docs: $1:$2: ($3) $4"
  failures=$((failures + 1))
}

for file in README.md docs/*.md; do
  dir=$(dirname "$file")
  while IFS=$'\t' read -r line target; do
    case $target in
      http://* | https://* | mailto:*) continue ;;
    esac
    checked=$((checked + 1))
    path=${target%%#*}
    anchor=
    [ "$path" = "$target" ] || anchor=${target#*#}
    if [ -z "$path" ]; then
      linked=$file
    else
      linked=$dir/$path
    fi
    if [ ! -e "$linked" ]; then
      fail "$file" "$line" "$target" "no such file or folder: $linked"
    elif [ -n "$anchor" ] && [[ $linked != *.md ]]; then
      fail "$file" "$line" "$target" "an anchor into a file that is not Markdown"
    elif [ -n "$anchor" ] && ! grep -qxF -- "$anchor" <<<"$(anchors "$linked")"; then
      fail "$file" "$line" "$target" "no heading in $linked gives the anchor #$anchor"
    fi
  done < <(links "$file")
done

if [ "$failures" -gt 0 ]; then
  echo "check_docs: $failures of $checked links broken"
  exit 1
fi
echo "check_docs: $checked links resolve"
