/*
 * Defines every verb a check in the scenario table can use, in the single array kVerbs. The first
 * word of each entry's usage is the verb's name, and the rest lists the words it takes. Its
 * meaning is the text of the table's header, and its judge turns a RunResult into verdicts.
 * FindVerb looks a verb up by name, and WhatTheWordsLack vets a statement's words against the
 * usage, so the numbers and patterns the judges parse are whole numbers and valid expressions.
 * VerbsHeader prints the same array in the header's layout, which a test compares with the table
 * line for line.
 */
#include "scenario_verbs.h"

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <sstream>

#include "sim_state.h"

namespace tcudv::test {
namespace {

using Verdicts = std::vector<Verdict>;

// One verdict: the check as written and, for a failed one, what was found instead.
void Say(const Check& check, Verdicts& verdicts, bool ok, const std::string& found = "") {
  // The verdict reads as the statement did, verb name then text, and the found part is added only
  // on failure, so "exit 0" that got status 2 reads "exit 0 (was 2)".
  verdicts.push_back(
      {std::string(VerbName(*check.verb)) + " " + check.text + (ok ? "" : found), ok});
}

// std::stol and at() throw on a missing or non-numeric word; WhatTheWordsLack lets a statement
// through only when the N, MIN, MAX and NODE words are digits with an optional leading minus.
long Number(const Check& check, size_t at) {
  return std::stol(check.words.at(at));
}

// Whole-line equality: a line holding LINE with anything before or after it does not count.
size_t Count(const std::vector<std::string>& lines, const std::string& wanted) {
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), wanted));
}

// The pattern is compiled on each call, and regex_search lets it match anywhere in a line unless
// it is anchored with ^ and $.
bool AnyMatch(const std::vector<std::string>& lines, const std::string& pattern) {
  const std::regex expression(pattern);
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return std::regex_search(line, expression); });
}

// Splits at tabs, keeping an empty field between two adjacent tabs: "3\t120\t\"01SET\"\tok" gives
// 3, 120, "01SET" with its quotes, and ok.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

// Both strings must parse to their end, so "101" equals "101.0003" but "101.0 C" equals nothing;
// an empty string, such as a gate that was never shown, always fails.
bool SameNumber(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  char* endA = nullptr;
  char* endB = nullptr;
  const double x = std::strtod(a.c_str(), &endA);
  const double y = std::strtod(b.c_str(), &endB);
  return *endA == '\0' && *endB == '\0' && x - y < 0.0005 && y - x < 0.0005;
}

// What the tool showed for GATE: the rest of its first "GATE = " line.
std::string Shown(const std::vector<std::string>& out, const std::string& gate) {
  // Only a line beginning with "GATE = " counts, so a scan's "node 01 answers: 01TMP = 21.0" is
  // not read here; with no such line the result is empty, which SameNumber refuses.
  const std::string head = gate + " = ";
  for (const std::string& line : out) {
    if (line.compare(0, head.size(), head) == 0) return line.substr(head.size());
  }
  return "";
}

// The lines of stdout that the simulator's state belies: a value shown for a
// gate ("01SET = 101.0", a scan's "node 01 answers: 01TMP = 21.0") that is not
// the gate's, or a node said to answer that the simulator does not have.
std::vector<std::string> WrongLines(const std::vector<std::string>& out, const SimState& state) {
  // Group 1 is the scan's prefix, 2 the node, 3 the gate's name and 4 the value. "node 01 answers:
  // 01TMP = 21.0" is compared with TMP of node 1. A line such as "16SET: no answer" matches but is
  // never wrong, because it neither shows a value nor says a node answers.
  static const std::regex gateLine(
      R"(^(node \d\d answers: )?(\d\d)([A-Z0-9]{3,4})(?: = (\S+)|: .*)$)");
  std::vector<std::string> wrong;
  for (const std::string& line : out) {
    std::smatch match;
    if (!std::regex_match(line, match, gateLine)) continue;
    // The node is looked up as an int, so "07" and "7" are the same node, and the state's count
    // says whether the simulator has that node at all.
    const int node = std::stoi(match[2].str());
    const bool saysItAnswers = match[1].matched || match[4].matched;
    const bool wrongValue =
        match[4].matched && !SameNumber(match[4].str(), StateValue(state, node, match[3].str()));
    if ((saysItAnswers && state.count(node) == 0) || wrongValue) wrong.push_back(line);
  }
  return wrong;
}

// The checks of one of the tool's outputs (stdout or stderr), alike for both.
void Has(const Check& check, const std::vector<std::string>& lines, Verdicts& verdicts) {
  Say(check, verdicts, Count(lines, check.text) > 0);
}
void Matches(const Check& check, const std::vector<std::string>& lines, Verdicts& verdicts) {
  Say(check, verdicts, AnyMatch(lines, check.text));
}
void NoneMatches(const Check& check, const std::vector<std::string>& lines, Verdicts& verdicts) {
  Say(check, verdicts, !AnyMatch(lines, check.text));
}
void LineCount(const Check& check, const std::vector<std::string>& lines, Verdicts& verdicts) {
  Say(check, verdicts, lines.size() == static_cast<size_t>(Number(check, 0)),
      " (was " + std::to_string(lines.size()) + ")");
}

// The order here is the order of the header's list. FindVerb returns the first entry with a given
// name, so every name must appear only once.
const Verb kVerbs[] = {
    {"exit N", "the exit status",
     [](const Check& c, const RunResult& r, Verdicts& v) {
       // RunResult's status starts at -1, so a run that never set it fails "exit 0" showing "(was
       // -1)".
       Say(c, v, r.status == Number(c, 0), " (was " + std::to_string(r.status) + ")");
     }},
    {"out LINE", "stdout has LINE, exactly",
     [](const Check& c, const RunResult& r, Verdicts& v) { Has(c, r.out, v); }},
    {"log LINE", "stderr has LINE, exactly",
     [](const Check& c, const RunResult& r, Verdicts& v) { Has(c, r.log, v); }},
    {"out~ RE",
     "a line of stdout matches the regular expression\n"
     "(ECMAScript, as std::regex takes it; \\t is a tab)",
     [](const Check& c, const RunResult& r, Verdicts& v) { Matches(c, r.out, v); }},
    {"log~ RE", "a line of stderr matches",
     [](const Check& c, const RunResult& r, Verdicts& v) { Matches(c, r.log, v); }},
    {"out!~ RE", "no line of stdout matches",
     [](const Check& c, const RunResult& r, Verdicts& v) { NoneMatches(c, r.out, v); }},
    {"log!~ RE", "no line of stderr matches",
     [](const Check& c, const RunResult& r, Verdicts& v) { NoneMatches(c, r.log, v); }},
    {"out-lines N", "stdout has N lines",
     [](const Check& c, const RunResult& r, Verdicts& v) { LineCount(c, r.out, v); }},
    {"log-lines N", "stderr has N lines",
     [](const Check& c, const RunResult& r, Verdicts& v) { LineCount(c, r.log, v); }},
    {"log-last LINE", "stderr's last line is LINE",
     [](const Check& c, const RunResult& r, Verdicts& v) {
       // Empty stderr fails rather than comparing against a missing last line.
       Say(c, v, !r.log.empty() && r.log.back() == c.text);
     }},
    {"log-per-frame N LINE", "stderr has LINE exactly N times for each frame the simulator got",
     [](const Check& c, const RunResult& r, Verdicts& v) {
       // The text is "N LINE", so LINE is everything after the first blank. "log-per-frame 2 sent
       // x" counts "sent x" and wants 2 per frame; with no frames it wants none.
       const size_t count = Count(r.log, c.text.substr(c.text.find(' ') + 1));
       Say(c, v, count == static_cast<size_t>(Number(c, 0)) * r.frames.size(),
           " (" + std::to_string(count) + " for " + std::to_string(r.frames.size()) + " frames)");
     }},
    {"frames N", "the simulator got N frames during the run",
     [](const Check& c, const RunResult& r, Verdicts& v) {
       Say(c, v, r.frames.size() == static_cast<size_t>(Number(c, 0)),
           " (was " + std::to_string(r.frames.size()) + ")");
     }},
    {"frame-list F...", "the frames it got, in order",
     [](const Check& c, const RunResult& r, Verdicts& v) {
       // Each event's third field, with its quotes removed, is joined by single blanks, as the
       // table's words are, so the spacing in the table does not matter; an event with fewer than
       // three fields adds an empty word.
       std::string list;
       for (const std::string& event : r.frames) {
         const std::vector<std::string> fields = Fields(event);
         std::string frame = fields.size() > 2 ? fields[2] : "";
         std::erase(frame, '"');
         list += (list.empty() ? "" : " ") + frame;
       }
       std::string wanted;
       for (const std::string& word : c.words) wanted += (wanted.empty() ? "" : " ") + word;
       Say(c, v, list == wanted, " (was " + list + ")");
     }},
    {"frame~ RE",
     "one of its event lines (seq, ms, \"frame\", outcome, ... with\n"
     "tabs between) matches",
     [](const Check& c, const RunResult& r, Verdicts& v) { Matches(c, r.frames, v); }},
    {"gaps MIN MAX", "each time between two frames, in ms",
     [](const Check& c, const RunResult& r, Verdicts& v) {
       // Field 1 of each event is its time in ms, and each neighbouring pair gives its own verdict
       // with inclusive bounds. Frames at 100, 480 and 870 under "gaps 380 400" give waits of 380
       // and 390, both ok; fewer than two frames is one failure.
       if (r.frames.size() < 2) Say(c, v, false, " (fewer than two frames)");
       for (size_t i = 1; i < r.frames.size(); ++i) {
         const long gap =
             std::stol(Fields(r.frames[i]).at(1)) - std::stol(Fields(r.frames[i - 1]).at(1));
         v.push_back({"gaps " + c.text + ": a wait of " + std::to_string(gap) + " ms",
                      gap >= Number(c, 0) && gap <= Number(c, 1)});
       }
     }},
    {"shown GATE VALUE", "the tool showed GATE = VALUE (as numbers, within 0.0005)",
     [](const Check& c, const RunResult& r, Verdicts& v) {
       // Compares the first "GATE = " line with the written value as numbers, so "shown 01SET 101"
       // holds for "01SET = 101.0".
       const std::string shown = Shown(r.out, c.words[0]);
       Say(c, v, SameNumber(shown, c.words[1]), " (shown '" + shown + "')");
     }},
    {"shown-state GATE NODE NAME",
     "the tool showed GATE = the simulator's NAME of NODE\n"
     "(OSTd: digit d of OST)",
     [](const Check& c, const RunResult& r, Verdicts& v) {
       const std::string shown = Shown(r.out, c.words[0]);
       // The state file is read once, after the run, and NAME is passed on as written, which
       // includes the "OSTd" digit form.
       const std::string held =
           StateValue(ReadSimState(r.statePath), static_cast<int>(Number(c, 1)), c.words[2]);
       Say(c, v, SameNumber(shown, held),
           " (shown '" + shown + "', the simulator's '" + held + "')");
     }},
    {"state NODE NAME VALUE", "the simulator holds VALUE as NAME of NODE",
     [](const Check& c, const RunResult& r, Verdicts& v) {
       // The predicate tells SettledSimValue which value the check wants; the verdict is then
       // judged only on the value it returns.
       const std::string held =
           SettledSimValue(r.statePath, static_cast<int>(Number(c, 0)), c.words[1],
                           [&](const std::string& value) { return SameNumber(value, c.words[2]); });
       Say(c, v, SameNumber(held, c.words[2]), " (holds '" + held + "')");
     }},
    {"wrong-at-most N",
     "at most N lines of stdout show a value that is not the\n"
     "simulator's for their gate (\"01SET = 101.0\", a scan's \"node 01\n"
     "answers: 01TMP = 21.0\"), or say that a node it does not have answers",
     [](const Check& c, const RunResult& r, Verdicts& v) {
       // Every wrong line is listed in the failure text, each on its own indented line.
       const std::vector<std::string> wrong = WrongLines(r.out, ReadSimState(r.statePath));
       std::string listed;
       for (const std::string& line : wrong) listed += "\n  " + line;
       Say(c, v, wrong.size() <= static_cast<size_t>(Number(c, 0)),
           " (" + std::to_string(wrong.size()) + " wrong:" + listed + ")");
     }},
};

// The words of the usage after the verb's name.
std::vector<std::string> UsageWords(const Verb& verb) {
  // "gaps MIN MAX" gives MIN and MAX; a usage that is a name alone gives no words.
  std::istringstream in(verb.usage);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  words.erase(words.begin());
  return words;
}

bool WholeNumber(const std::string& word) {
  // An optional leading minus followed by at least one digit: "-" and "" fail, and so do "+3" and
  // "1.5".
  const size_t digits = word.compare(0, 1, "-") == 0 ? 1 : 0;
  return word.size() > digits && word.find_first_not_of("0123456789", digits) == std::string::npos;
}

// Uses std::regex's default ECMAScript grammar, the same grammar as AnyMatch, so a pattern
// accepted here also compiles there.
bool RegularExpression(const std::string& text) {
  try {
    std::regex expression(text);
    return true;
  } catch (const std::regex_error&) {
    return false;
  }
}

}  // namespace

// The usage up to its first blank, or the whole usage when it has no blank.
std::string_view VerbName(const Verb& verb) {
  const std::string_view usage = verb.usage;
  return usage.substr(0, usage.find(' '));
}

const Verb* FindVerb(std::string_view name) {
  for (const Verb& verb : kVerbs) {
    if (VerbName(verb) == name) return &verb;
  }
  return nullptr;
}

std::string WhatTheWordsLack(const Verb& verb, const std::string& text,
                             const std::vector<std::string>& words) {
  // Only the leading wanted words are checked, and extra words pass. The first word that fails
  // decides the answer: "gaps 380" has one word of two, so it "needs more". For RE the whole text
  // is compiled, not just one word.
  const std::vector<std::string> wanted = UsageWords(verb);
  if (words.size() < wanted.size()) return "needs more";
  for (size_t at = 0; at < wanted.size(); ++at) {
    const std::string& word = wanted[at];
    const bool number = word == "N" || word == "MIN" || word == "MAX" || word == "NODE";
    if (number && !WholeNumber(words[at])) return "needs a number";
    if (word == "RE" && !RegularExpression(text)) return "needs a regular expression";
  }
  return "";
}

std::vector<std::string> VerbsHeader() {
  // Usages of up to 22 characters are padded to 24, so the meanings start after 28 characters. A
  // longer usage, such as "shown-state GATE NODE NAME", gets two blanks instead. Continuation
  // lines are "#" plus 27 blanks, which also makes 28 characters.
  constexpr size_t kColumn = 24;  // where the meanings start, after "#   "
  std::vector<std::string> lines;
  for (const Verb& verb : kVerbs) {
    std::istringstream meaning(verb.meaning);
    std::string part;
    std::getline(meaning, part);
    std::string usage = verb.usage;
    usage += usage.size() + 2 <= kColumn ? std::string(kColumn - usage.size(), ' ') : "  ";
    lines.push_back("#   " + usage + part);
    while (std::getline(meaning, part)) lines.push_back("#" + std::string(kColumn + 3, ' ') + part);
  }
  return lines;
}

}  // namespace tcudv::test
