// The verbs of the scenario table's checks, each defined once, in one table:
// its words as the table writes them, what it means (the table's header lists
// the same, and a test holds the two together), and how it judges a run.
#ifndef TCUDVNT_TESTS_TOOLS_E2E_SCENARIO_VERBS_H
#define TCUDVNT_TESTS_TOOLS_E2E_SCENARIO_VERBS_H

#include <string>
#include <string_view>
#include <vector>

namespace tcudv::test {

// What a run left for its checks.
struct RunResult {
  int status = -1;
  std::vector<std::string> out;
  std::vector<std::string> log;
  std::vector<std::string> frames;  // the simulator's event lines of the run
  std::string statePath;
};

struct Verdict {
  std::string what;
  bool ok = false;
};

struct Check;

struct Verb {
  // The verb and its words: "gaps MIN MAX". N, MIN, MAX and NODE stand for
  // whole numbers, RE for a regular expression; LINE, RE and F... take the
  // rest of the statement.
  const char* usage;
  // As the table's header says it; a "\n" goes on in the header's next line.
  const char* meaning;
  void (*judge)(const Check& check, const RunResult& run, std::vector<Verdict>& verdicts);
};

// "wine" or "native" for a statement of one side; empty for both.
struct Check {
  std::string side;
  const Verb* verb;
  std::string text;                // everything after the verb, as written
  std::vector<std::string> words;  // the same, split at blanks
};

std::string_view VerbName(const Verb& verb);

// The verb called `name`; null for none.
const Verb* FindVerb(std::string_view name);

// What the words after a verb lack ("needs more", "needs a number", "needs a
// regular expression"); empty when the verb can take them.
std::string WhatTheWordsLack(const Verb& verb, const std::string& text,
                             const std::vector<std::string>& words);

// The lines of the table's header that list the verbs, as the table holds them.
std::vector<std::string> VerbsHeader();

}  // namespace tcudv::test

#endif
