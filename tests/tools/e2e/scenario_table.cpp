/*
 * Reads the scenario table a text line at a time into lines, each line holding its runs and each
 * run its checks. Reading stops at the first text it cannot take, and the path and line number of
 * that text go into table.error. Checks written between group and end are kept under the group's
 * name and copied into a run by use. A leading wine or native word is stored as the side of the
 * run or check that follows it. Substituted later fills {port} and {work} into a run's arguments.
 */
#include "scenario_table.h"

#include <fstream>
#include <map>
#include <sstream>

namespace tcudv::test {
namespace {

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Splits "first rest of the line" at the first blank.
std::pair<std::string, std::string> Head(const std::string& text) {
  // Only spaces count as blanks, so a tab stays inside the word. An all-blank text gives two empty
  // strings, and the reader skips these as an empty keyword.
  const size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return {"", ""};
  const size_t end = text.find(' ', start);
  if (end == std::string::npos) return {text.substr(start), ""};
  const size_t rest = text.find_first_not_of(' ', end);
  return {text.substr(start, end - start), rest == std::string::npos ? "" : text.substr(rest)};
}

}  // namespace

ScenarioTable ReadScenarioTable(const std::string& path) {
  ScenarioTable table;
  std::ifstream in(path);
  if (!in) {
    table.error = path + ": cannot be read";
    return table;
  }
  std::map<std::string, std::vector<Check>> groups;
  std::vector<Check>* group = nullptr;
  ScenarioRun* run = nullptr;
  int number = 0;
  // number is the 1-based line just read, so an error reads "path:7: what". The lambda returns the
  // table so that callers can write return fail(...).
  const auto fail = [&](const std::string& what) {
    table.error = path + ":" + std::to_string(number) + ": " + what;
    return table;
  };
  for (std::string text; std::getline(in, text);) {
    ++number;
    auto [keyword, rest] = Head(text);
    if (keyword.empty() || keyword[0] == '#') continue;
    std::string side;
    if (keyword == "wine" || keyword == "native") {
      side = keyword;
      std::tie(keyword, rest) = Head(rest);
    }
    // line, group, end and use match only without a side word. The words after a line's name
    // become its arguments, and run is cleared so that no use or check attaches to the previous
    // line's run.
    if (keyword == "line" && side.empty()) {
      std::vector<std::string> words = Words(rest);
      if (words.empty()) return fail("a line needs a name");
      table.lines.push_back({words[0], {words.begin() + 1, words.end()}, {}});
      run = nullptr;
    } else if (keyword == "group" && side.empty()) {
      // A group's name is the whole rest of the text, blanks included. Reusing a name already in
      // groups is refused. The pointer into the map stays valid while later groups are added.
      if (rest.empty() || groups.count(rest) != 0) return fail("a group needs a name of its own");
      group = &groups[rest];
    } else if (keyword == "end" && side.empty() && group != nullptr) {
      group = nullptr;
    } else if (keyword == "run" && group == nullptr) {
      std::vector<std::string> words = Words(rest);
      if (table.lines.empty() || words.size() < 2)
        return fail("a run needs a line, a name and arguments");
      table.lines.back().runs.push_back({side, words[0], {words.begin() + 1, words.end()}, {}});
      run = &table.lines.back().runs.back();
    } else if (keyword == "use" && side.empty() && run != nullptr) {
      const auto found = groups.find(rest);
      if (found == groups.end()) return fail("no group " + rest);
      // The group's checks are copied at this point, so they sit between the checks written before
      // and after the use.
      run->checks.insert(run->checks.end(), found->second.begin(), found->second.end());
    } else if (const Verb* verb = FindVerb(keyword);
               verb != nullptr && (group != nullptr || run != nullptr)) {
      // A check goes into the open group if there is one, and otherwise into the current run. Any
      // text from WhatTheWordsLack is reported after the keyword.
      Check check{side, verb, rest, Words(rest)};
      const std::string lack = WhatTheWordsLack(*verb, check.text, check.words);
      if (!lack.empty()) return fail(keyword + " " + lack);
      (group != nullptr ? *group : run->checks).push_back(check);
    } else {
      return fail("cannot read '" + text + "'");
    }
  }
  if (group != nullptr) return fail("a group without its end");
  return table;
}

// Each key is replaced everywhere in each argument, {port} first. The search resumes after the
// inserted value, so a value that contains its own key is not replaced again.
std::vector<std::string> Substituted(const std::vector<std::string>& args, const std::string& port,
                                     const std::string& work) {
  std::vector<std::string> result;
  for (std::string arg : args) {
    for (const auto& [name, value] : {std::pair{"{port}", port}, std::pair{"{work}", work}}) {
      const std::string key = name;
      for (size_t at = arg.find(key); at != std::string::npos;
           at = arg.find(key, at + value.size())) {
        arg.replace(at, key.size(), value);
      }
    }
    result.push_back(arg);
  }
  return result;
}

}  // namespace tcudv::test
