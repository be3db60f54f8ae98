/*
 * Fills the per-node table of decimal places the simulated controllers use: defaults from each
 * value's info, then changes from the --decimals option and from a file in the driver's
 * initialisation form. Both change paths end in SetDecimals, which touches only mnemonics marked
 * setsDecimals, and RESOLUTION fans out to every mnemonic marked inResolution. The option form
 * works on a copy and commits only when every item parses, while the file form changes the table
 * line by line.
 */
#include "sim/controllers/decimals_config.h"

#include <cctype>
#include <fstream>

#include "common/case_fold.h"
#include "common/numbers.h"
#include "sim/cli/node_list.h"

namespace tcudv::sim {
namespace {

constexpr std::string_view kResolution = "RESOLUTION";

void SetDecimals(DecimalsTable& table, int node, const MnemonicInfo& mnemonic, int decimals) {
  // Ids not marked setsDecimals are skipped silently, so RESOLUTION sets only the mnemonics marked
  // both ways.
  if (mnemonic.setsDecimals) table[node][mnemonic.id] = decimals;
}

void SetResolution(DecimalsTable& table, int node, int decimals) {
  for (int i = 0; i < kMnemonicCount; ++i) {
    if (Mnemonic(i).inResolution) SetDecimals(table, node, Mnemonic(i), decimals);
  }
}

void SkipBlanks(std::string_view text, size_t& pos) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
}

// An unsigned number with an optional "+", as the driver's "%u" takes it in these lines.
bool ReadNumber(std::string_view text, size_t& pos, unsigned long long max,
                unsigned long long& value) {
  SkipBlanks(text, pos);
  // After blanks, one optional plus is stepped over and only the digit run after it goes to
  // ParseUnsigned, which holds it to max; pos ends past the digits.
  if (pos < text.size() && text[pos] == '+') ++pos;
  const size_t start = pos;
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
  const std::optional<uint64_t> number =
      common::ParseUnsigned(text.substr(start, pos - start), max);
  if (number) value = *number;
  return number.has_value();
}

bool ReadEquals(std::string_view text, size_t& pos) {
  SkipBlanks(text, pos);
  if (pos >= text.size() || text[pos] != '=') return false;
  ++pos;
  return true;
}

}  // namespace

DecimalsTable DefaultDecimals() {
  DecimalsTable table{};
  for (auto& row : table) {
    for (int i = 0; i < kValueIdCount; ++i) row[i] = Info(static_cast<ValueId>(i)).defaultDecimals;
  }
  return table;
}

std::string ApplyDecimalsOption(std::string_view setting, DecimalsTable& table) {
  const size_t colon = setting.find(':');
  if (colon == std::string_view::npos) {
    return "--decimals needs NODES:NAME=D, as in 5:SET=1";
  }
  std::string error;
  const std::set<int> nodes = ParseNodeList(setting.substr(0, colon), error);
  if (!error.empty()) return "--decimals: " + error;
  // Items apply to a copy that replaces the table only after the last item, so 5:SET=1,XYZ=2
  // changes nothing.
  DecimalsTable changed = table;
  std::string_view rest = setting.substr(colon + 1);
  while (true) {
    const size_t comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    const size_t equals = item.find('=');
    const std::optional<uint64_t> decimals =
        equals == std::string_view::npos ? std::nullopt
                                         : common::ParseUnsigned(item.substr(equals + 1), 3);
    if (!decimals) {
      return "--decimals: bad item '" + std::string(item) + "' (NAME=D with D 0 to 3)";
    }
    // Names here are folded to capitals, while a file line must already have them in capitals.
    const std::string name = common::ToUpper(item.substr(0, equals));
    const std::optional<MnemonicInfo> mnemonic = FindMnemonic(name);
    if (name != kResolution && !(mnemonic && mnemonic->setsDecimals)) {
      return "--decimals: '" + name + "' is no parameter with decimals";
    }
    for (const int node : nodes) {
      if (name == kResolution) {
        SetResolution(changed, node, static_cast<int>(*decimals));
      } else {
        SetDecimals(changed, node, *mnemonic, static_cast<int>(*decimals));
      }
    }
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  table = changed;
  return {};
}

std::string ApplyDecimalsLine(std::string_view line, DecimalsTable& table) {
  // A trailing CR is dropped so CR LF files read, and a line of only blanks is accepted with no
  // change.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.find_first_not_of(" \t") == std::string_view::npos) return {};
  size_t pos = 0;
  unsigned long long node = 0;
  unsigned long long decimals = 0;
  if (line.starts_with("IFG")) {
    pos = 3;
    unsigned long long gap = 0;
    // An IFG line is checked for = and a number up to the 32-bit unsigned maximum, then ignored.
    if (ReadEquals(line, pos) && ReadNumber(line, pos, 0xFFFFFFFFull, gap)) return {};
    return "not a line of the form IFG = N";
  }
  const bool resolution = line.starts_with(kResolution);
  // Only the first three characters are looked up, so SET5 = 1 reads as well; a line starting with
  // RESOLUTION skips the lookup.
  const std::optional<MnemonicInfo> mnemonic =
      resolution || line.size() < 3 ? std::nullopt : FindMnemonic(line.substr(0, 3));
  // Keywords are upper case, as the driver reads them.
  if (!resolution && !(mnemonic && common::ToUpper(line.substr(0, 3)) == line.substr(0, 3))) {
    return "unknown keyword (a mnemonic, RESOLUTION or IFG, in capitals at the line's start)";
  }
  pos = resolution ? kResolution.size() : 3;
  // Trace SET 5 = 1: pos starts at 3, the blank is skipped, node is 5, then = and decimals 1, so
  // node 5's SET becomes 1.
  if (!ReadNumber(line, pos, 99, node) || !ReadEquals(line, pos) ||
      !ReadNumber(line, pos, 3, decimals)) {
    return "not a line of the form NAME NODE = D (node 0 to 99, D 0 to 3)";
  }
  if (resolution) {
    SetResolution(table, static_cast<int>(node), static_cast<int>(decimals));
  } else {
    SetDecimals(table, static_cast<int>(node), *mnemonic, static_cast<int>(decimals));
  }
  return {};
}

std::string ApplyDecimalsFile(const std::string& path, DecimalsTable& table) {
  std::ifstream file(path);
  if (!file) return "cannot read the decimals file '" + path + "'";
  std::string line;
  unsigned number = 0;
  while (std::getline(file, line)) {
    ++number;
    const std::string error = ApplyDecimalsLine(line, table);
    // The first bad line stops the file with its path and 1-based line number; lines before it
    // stay applied.
    if (!error.empty()) return path + " line " + std::to_string(number) + ": " + error;
  }
  return {};
}

}  // namespace tcudv::sim
