/*
 * Builds the --help texts: an overview, plus one text per command made from three parts. Each
 * command text is the command's own head, then the shared port options when the command works on a
 * port, then an exit-code tail. The record options are spliced into the port options at a marker,
 * for commands that print records. Platform markers (@DRIVER_SEARCH@, @PORTS@, @PORTLIST@) are
 * replaced by texts from the platform layer. HelpText composes every command text once, keeps them
 * in a static vector indexed like kCommandHelps, and returns pointers into statics, so they stay
 * valid until the program ends.
 */
#include "cli/help_text.h"

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform_texts.h"

namespace tcudv::host {
namespace {

// Shown when no command is named, so it goes through ForThisPlatform alone: no port options,
// record marker or tail are added.
constexpr const char kOverview[] =
    R"(tcudv: the TCUDVNT driver's host, for trying a line of TCU and PCU
controllers.

usage: tcudv COMMAND [OPTIONS] ...

commands:
  info                      the driver's names, banner, defaults, workspace
  read PORT GATE...         read gates once: 01SET = 150.0
  write PORT GATE=VALUE...  write gates: 01SET=150, 01A1R=1
  poll PORT GATE...         read gates again and again, as a table
  scan PORT                 which nodes 1 to 99 answer
  timing PORT               how late each node answers, and the time-out
                            and gap that read them all
  gates                     the parameters a gate can name, what they take
  ports                     the serial ports this machine has

A gate is a two-digit node and a parameter, as 01TMP, 05SET or 05OST3 (one
digit of the output status); 'tcudv gates' lists them. @PORTS@
When no port is given, the port is the one the environment variable
TCUDV_PORT names.

options of every command:
  --log            the driver's log lines on stderr, each with its level
  --log-file PATH  the driver's log lines appended to PATH, each after the
                   local time (2026-03-01 10:12:13.456) and its level
  --driver PATH    the driver library (default: @DRIVER_SEARCH@
  --help, -h       this text, or a command's own: tcudv read --help
  --version        the tool's version and the driver's version line
Short options take their value attached or bundled: -t100, -qt 100.

exit codes:
  0    every operation succeeded
  1    a refusal: the driver refused a gate or value, a write that --verify
       did not find back, a driver that cannot be loaded
  2    a line failure: no answer, a port that does not open (wins over a
       refusal)
  64   a command line the tool cannot take
  130  stopped by Ctrl-C; 143 by SIGTERM, 129 by SIGHUP (the driver is
       ended cleanly first)
)";

// Appended right after a head, so it begins with a newline. @RECORDS@ stands at the start of a
// line, so either kRecordOptions (which ends in a newline) or nothing leaves the following --trace
// line with its two-space indent intact.
constexpr const char kPortOptions[] = R"(
options:
  -t, --timeout MS reply time-out in milliseconds, 10 to 600000, rounded up to
                   10 ms (default: the driver's, 40 ms). When replies come
                   later, the tool tells how late the driver measured them
                   and the time-out to try, a quarter above that: "replies
                   come about 200 ms after their frame: try --timeout 250"
  -b, --baud N     baud rate, 1 to 65535 (default 9600)
  -d, --data N     data bits, 5 to 8 (default 7)
  -P, --parity P   none, odd, even, mark or space, or their first letter, in
                   any case (default even)
  -s, --stop N     stop bits, 1, 1.5 or 2 (default 1)
  --instance N     driver instance number; the driver then reads TCUDVnn.INT
                   (nn the number) from the current directory (default 0)
  --gap MS         the inter-frame gap, 0 to 65535 ms (default: the
                   initialisation file's IFG line, else 100); the tool hands
                   the driver a copy of that file with the gap added
@RECORDS@  --trace          the wire trace on stderr: every frame sent and every
                   line or byte received, escaped (\r, \n, \xNN), with the
                   ms since the command started and since its frame; bytes
                   the driver threw away while it listened before a frame
                   are marked DISCARDED
  --trace-file PATH the trace appended to PATH instead (implies --trace)
  --log            the driver's log lines on stderr, with their level
  --log-file PATH  the driver's log lines appended to PATH, with the local
                   time and their level
  --driver PATH    the driver library (default: @DRIVER_SEARCH@
)";

// Only reaches a text through the @RECORDS@ marker inside kPortOptions, so it never shows for a
// command without port options.
constexpr const char kRecordOptions[] =
    R"(  --format F       text, csv (with a header line) or json (one object per
                   line), in any case
  --timestamp      text lines begin with the time (ISO 8601, UTC)
)";

// The tail shared by read, write and poll; the other commands carry their own, narrower exit-code
// lines.
constexpr const char kExitCodes[] = R"(
exit codes: 0 all succeeded, 1 a refusal (bad gate or value), 2 a line
failure (wins over a refusal), 64 bad usage, 130 stopped by Ctrl-C (between
gates), 143 by SIGTERM, 129 by SIGHUP.
)";

// Every occurrence is replaced. The next search starts after the inserted text (at + by.size()),
// so a replacement that itself contains the token is not replaced again and the loop always ends.
void Replace(std::string& text, std::string_view token, std::string_view by) {
  for (size_t at = text.find(token); at != std::string::npos;
       at = text.find(token, at + by.size())) {
    text.replace(at, token.size(), by);
  }
}

// The help texts name this platform's driver library and ports.
std::string ForThisPlatform(std::string text) {
  // A marker missing from the text leaves it unchanged, so every text can go through all three
  // replacements; @PORTLIST@, for example, appears only in the ports head.
  Replace(text, "@DRIVER_SEARCH@", DriverSearchHelp());
  Replace(text, "@PORTS@", PortNameHelp());
  Replace(text, "@PORTLIST@", PortListHelp());
  return text;
}

// The order matters: port options go in before @RECORDS@ is replaced because the marker lives in
// kPortOptions, and the platform markers are replaced last so that those inside kPortOptions and
// the tail are covered too. For timing (portOptions true, records false), the marker becomes empty
// and --format and --timestamp are left out.
std::string Compose(const char* head, bool portOptions, bool records, const char* tail) {
  std::string text = head;
  if (portOptions) text += kPortOptions;
  Replace(text, "@RECORDS@", records ? kRecordOptions : "");
  text += tail;
  return ForThisPlatform(text);
}

// Each command's help: its own lines, the options of a command on a port or
// not, and its exit codes.
struct CommandHelp {
  // The key HelpText matches; the first entry with this command wins.
  Command command;
  // The usage and description lines; they may hold platform markers, which Compose replaces.
  const char* head;
  // When true, kPortOptions follows the head; info, gates and ports list their few options in the
  // head instead.
  bool portOptions;
  // Appended after everything else, so it ends the text.
  const char* tail;
  // Only has an effect when portOptions is true, since the marker it fills is in kPortOptions.
  bool records = true;  // --format and --timestamp
};

// The position of each entry is also the position of its composed text in HelpText's vector. A
// command missing here falls back to the overview.
constexpr CommandHelp kCommandHelps[] = {
    {Command::kInfo,
     R"(usage: tcudv info [--driver PATH] [--log]

Loads the driver and shows what GetLdiInfo tells a host: the name texts, the
banner, the workspace size, and the default reply time-out and line.

options:
  --log            the driver's log lines on stderr, with their level
  --log-file PATH  the driver's log lines appended to PATH, with the local
                   time and their level
  --driver PATH    the driver library (default: @DRIVER_SEARCH@
)",
     false, "\nexit codes: 0 shown, 1 the driver could not be loaded, 64 bad usage.\n"},
    {Command::kRead,
     R"(usage: tcudv read [PORT] GATE... [-q] [options]

Starts the driver on PORT (without one, on the port TCUDV_PORT names) and
reads each gate once. Prints the value,
  01SET = 150.0
  05OST3 = 1
or why there is none, from what the driver logged:
  01CTR: cannot be read
  05SET: no answer from node 05 (SET asked once, then TMP 3 times as the
  node test)
Float gates show the value the controller sent, word gates a whole number.
'tcudv gates' lists the parameters and which can be read.
  -q, --value-only the values alone, one per line (150.0), for scripts; a
                   gate without one prints an empty line, and why on stderr
)",
     true, kExitCodes},
    {Command::kWrite,
     R"(usage: tcudv write [PORT] GATE=VALUE... [options]

Starts the driver on PORT (without one, on the port TCUDV_PORT names) and
writes each gate ('tcudv gates' lists which can be written):
  float gates take a number               01SET=150   01SET=-12.5
  word gates a whole number -9999..9999   01INT=25
  control gates 1 or 2                    01CTR=2
  reset gates any value, not none         01A1R=1
A value must fit the controller's 4 digits at the gate's decimals:
-9999..9999 at 0, -999.9..999.9 at 1, and so on. It is rounded to those
decimals, half away from zero on the digits typed (1.55 at 1 decimal is
1.6), and the tool says so: 01SET = 150.4: sent as 150 (SET of node 01 has 0
decimals). Every gate and value is checked first, whether the gate can be
written too; if one is wrong nothing is written, and why is told on stderr.
No controller acknowledges a write, so a write that went out says "sent"
(01SET = 150: sent), or why it did not.
  --verify         read each gate back after writing it and compare to what
                   was sent; a difference or a failed read-back is exit 1,
                   with both values shown
)",
     true, kExitCodes},
    {Command::kPoll,
     R"(usage: tcudv poll [PORT] GATE... [--interval MS] [--count N] [options]

Reads the gates round after round and shows a table, redrawn in place on a
terminal (one plain line per gate and round otherwise): per gate the value,
the status, the time the last transaction took in ms, and the failures. At
the end (the count, or Ctrl-C) a summary per gate: reads, failures, and the
min/avg/max transaction time. After a round in which no gate got through, or
the port itself failed, the port is closed and opened again, so a line that
comes back is used again; one silent node among answering ones is left
alone. A gate that cannot be read (01CTR) is refused before the first round.
When replies come later than the time-out, the time-out to try shows below
the table (or as a line of its own) as soon as the driver has measured them.
  --interval MS    from the start of one round to the next, 0 to 3600000
                   (default 1000)
  --count N        rounds to make, 0 for no end (default 0; Ctrl-C ends)
)",
     true, kExitCodes},
    {Command::kScan,
     R"(usage: tcudv scan [PORT] [--nodes LIST] [options]

Reads NNTMP of each node and lists the nodes that answer, with a progress bar
and the time left on stderr when it is a terminal. A node that answers with a
refusal still counts as answering. Nodes whose answers came later than the
time-out are named after the list: nodes that answered late: 01 05.
A silent node costs three tries, each the inter-frame gap (100 ms), the reply
time-out (40 ms) and a wait for a quiet line: about 0.5 s at the defaults, so
scanning 99 nodes takes about 50 s. --gap 0 brings a silent node to about
0.3 s (30 s for 99 nodes), --gap 0 --timeout 20 to about 0.2 s (20 s), where
the controllers answer within the shorter time-out and need no gap.
  --nodes LIST     the nodes to try, as 1-20 or 1-3,7 (default 1-99)
)",
     true, R"(
exit codes: 0 at least one node answers, 2 no node answers, 64 bad usage,
130 stopped by Ctrl-C, 143 by SIGTERM, 129 by SIGHUP.
)"},
    {Command::kTiming,
     R"(usage: tcudv timing [PORT] [--nodes LIST] [options]

Reads NNTMP of each node 5 times with a long time-out (1000 ms unless
--timeout says otherwise) and no gap (unless --gap), takes each reply's time
from the wire trace (its first byte, in ms after the frame's last byte) and
prints min / median / max per node that answers:
  node 01: replies 61 / 62 / 64 ms after the frame (min / median / max of 5)
Then the time-out and gap that read them all, safely and fastest: the slowest
reply and a quarter of it more (at least 15 ms), in whole 10 ms, and gap 0
(the driver keeps frames apart by the reply window itself):
  advice: --timeout 80 --gap 0 (the slowest reply, 64 ms, ...)
and checks it: each answering node read 3 times more at those settings, with
the time a read took and the gates a second a poll gets:
  checked: 6 of 6 reads at --timeout 80 --gap 0, 96 ms a read: 10.4 gates a
  second
A node that does not answer costs three tries of the time-out: give --nodes
to time only the nodes on the line.
  --nodes LIST     the nodes to time, as 1-20 or 1-3,7 (default 1-99)
)",
     true, R"(
exit codes: 0 timed and checked, 2 no node answers or a check failed, 64 bad
usage, 130 stopped by Ctrl-C, 143 by SIGTERM, 129 by SIGHUP.
)",
     false},
    {Command::kGates,
     R"(usage: tcudv gates

Lists the parameters a gate can name, in the driver's order: whether each can
be read, how it is written (a value, a control command 1 or 2, or a reset
without a value), its kind of value (float, word, digit of the output status,
command, reset) and its decimals before the initialisation file changes them.
)",
     false, "\nexit codes: 0 shown, 64 bad usage.\n"},
    {Command::kPorts,
     R"(usage: tcudv ports

Lists the serial ports this machine has. @PORTLIST@
)",
     false, "\nexit codes: 0 shown (none found too), 64 bad usage.\n"},
};

}  // namespace

// texts[i] is composed from kCommandHelps[i], and the lookup below relies on that. Initialising a
// function-local static runs once, even when threads race to it.
const char* HelpText(Command command) {
  // Composed once, on the first call.
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> composed;
    for (const CommandHelp& help : kCommandHelps) {
      // Every command's text is built on the first call, whichever command was asked for.
      composed.push_back(Compose(help.head, help.portOptions, help.records, help.tail));
    }
    return composed;
  }();
  // A linear search over the table. No match (Command::kNone, or any command without an entry)
  // falls through to the overview.
  for (size_t i = 0; i < std::size(kCommandHelps); ++i) {
    if (kCommandHelps[i].command == command) return texts[i].c_str();
  }
  // Composed separately and only on the first call that needs it.
  static const std::string overview = ForThisPlatform(kOverview);
  return overview.c_str();
}

}  // namespace tcudv::host
