/*
 * Builds a text snapshot of every node's parameters and writes it so that readers never see half a
 * file. StateText walks the nodes in map key order, and within each node every mnemonic in table
 * order, asking ValueText how each one is shown.
 */
#include "sim/records/state_file.h"

#include <cstdio>

#include "sim/protocol/reply_formatter.h"

namespace tcudv::sim {
namespace {

std::string ValueText(const NodeState& node, const MnemonicInfo& mnemonic) {
  const std::string name = mnemonic.mnemonic;
  const std::array<bool, 4> status = node.OutputStatus();
  // A1R and A2R share their ids with AL1 and AL2, so they are picked out by name before the id
  // tests.
  if (name == "A1R") return status[kAlarm1] ? "1" : "0";
  if (name == "A2R") return status[kAlarm2] ? "1" : "0";
  if (mnemonic.id == kIdW) {
    const std::string reply = FormatOutputStatus(status);
    // Drops the leading blank and the CR LF, leaving the four digits.
    return reply.substr(1, 4);
  }
  if (mnemonic.id == kIdS || mnemonic.id == kIdU) return std::to_string(node.Mode(mnemonic.id));
  return FormatFixed(node.Value(mnemonic.id), node.Decimals(mnemonic.id));
}

}  // namespace

std::string StateText(const std::map<int, NodeState>& nodes) {
  std::string text;
  for (const auto& [number, node] : nodes) {
    text += "node=" + std::to_string(number);
    for (int i = 0; i < kMnemonicCount; ++i) {
      text += ' ';
      text += Mnemonic(i).mnemonic;
      text += '=';
      text += ValueText(node, Mnemonic(i));
    }
    text += '\n';
  }
  return text;
}

bool WriteStateFile(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "w");
  if (file == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    std::remove(temporary.c_str());
    return false;
  }
  // The rename puts the complete file in place in one step; if it fails, the temporary file stays
  // behind.
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace tcudv::sim
