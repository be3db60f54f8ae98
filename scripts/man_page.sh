#!/usr/bin/env bash
# Writes a man page (section 1) made from a program's own --help texts, so the
# page and the help say the same things: the program's --help is the
# description, each COMMAND's "PROGRAM COMMAND --help" a section of its own.
# It writes the page on stdout and changes nothing else.
#
# Usage: scripts/man_page.sh PROGRAM NAME VERSION SEE_ALSO [COMMAND...] >NAME.1
#   PROGRAM   the built program to run (nothing else is read)
#   NAME      its name in the page (tcudv)
#   SEE_ALSO  the other page to name, as tcudv-sim(1)
set -euo pipefail
program=$1 name=$2 version=$3 see_also=$4
shift 4

# roff: backslashes doubled, and a line that begins with a dot or an
# apostrophe, which roff takes for a request, protected.
as_roff() { sed -e 's/\\/\\e/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"; }

help=$("$program" --help)
# The help begins with a paragraph "NAME: what it is", which may run over
# several lines; NAME's line holds all of it.
summary=$(awk -v lead="$name: " 'index($0, lead) == 1 { on = 1; $0 = substr($0, length(lead) + 1) }
  on && $0 == "" { exit } on { printf "%s%s", sep, $0; sep = " " }' <<<"$help")
[ -n "$summary" ] || { echo "man_page.sh: $program --help does not begin with '$name: '" >&2; exit 1; }
upper=$(tr '[:lower:]' '[:upper:]' <<<"$name")

# The help texts are laid out for 80 columns; the page indents them by 2 only,
# so that they keep within 80 columns there too.
printf '.TH %s 1 "" "%s %s" "User Commands"\n' "$upper" "$name" "$version"
printf '.SH NAME\n%s \\- %s\n' "$name" "$(as_roff <<<"${summary%.}")"
printf '.SH DESCRIPTION\n.RS -5n\n.nf\n'
as_roff <<<"$help"
printf '.fi\n.RE\n'
if [ $# -gt 0 ]; then
  printf '.SH COMMANDS\n'
  for command in "$@"; do
    printf '.SS %s %s\n.RS -5n\n.nf\n' "$name" "$command"
    "$program" "$command" --help | as_roff
    printf '.fi\n.RE\n'
  done
fi
printf '.SH LICENSE\nMIT; the text is in the documentation folder (LICENSE or copyright).\n'
printf '.SH SEE ALSO\n.BR %s (%s)\n' "${see_also%(*}" "$(sed 's/.*(\(.*\))/\1/' <<<"$see_also")"
