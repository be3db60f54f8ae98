/*
 * Keeps the last figures recorded for each kind in a file-scope map, and a flag that stays set
 * after any failure. Recording a failure also drops that kind's earlier figures.
 */
#include "results.h"

#include <map>

namespace tcudv::bench {
namespace {

std::map<std::string, Figures> measured;
bool failed = false;

}  // namespace

void RecordFigures(const std::string& kind, const Figures& figures) {
  measured[kind] = figures;
}

void RecordFailure(const std::string& kind) {
  measured.erase(kind);
  failed = true;
}

const Figures* FiguresOf(const std::string& kind) {
  const auto it = measured.find(kind);
  return it == measured.end() ? nullptr : &it->second;
}

bool AnyFailure() {
  return failed;
}

}  // namespace tcudv::bench
