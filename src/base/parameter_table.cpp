/*
 * Holds one row per parameter index, giving each parameter's three-letter mnemonic, the letters
 * that name its value in a frame, its capability flags and its default decimal places. The flags
 * decide how a parameter travels: PF_READ rows are read with T, and writes use V, R or C by flag.
 * Rows 16 and 17 are control-only and rows 26 and 27 are reset-only, so neither pair can be read.
 */
#include "base/parameter_table.h"

namespace tcudv {
namespace {

// Rows that share a value id share one text.
const char kIdA[] = "A";
// AL1 (row 7) and A1R (row 26) share these letters, so setting alarm 1 and resetting it differ
// only by the V or R command.
const char kIdG[] = "G";
const char kIdH[] = "H";
// RSP and SP2 share these letters and are both read-only; they differ only in default resolution,
// 0 against 1.
const char kIdBB[] = "BB";

}  // namespace

// The row order is the parameter index, which the named constants such as kParamCtr (16) and
// kParamA2r (27) must match.
const Parameter kParameters[kParameterCount] = {
    {"TMP", kIdA, PF_RESOLUTION | PF_READ, 0},             // 0
    {"INP", kIdA, PF_RESOLUTION | PF_READ, 0},             // 1
    {"SET", "B", PF_RESOLUTION | PF_READ | PF_VALUE, 0},   // 2
    {"PWR", "C", PF_READ | PF_VALUE, 1},                   // 3
    {"PBD", "D", PF_READ | PF_VALUE, 1},                   // 4
    {"INT", "E", PF_READ | PF_VALUE, 0},                   // 5
    {"DER", "F", PF_READ | PF_VALUE, 0},                   // 6
    {"AL1", kIdG, PF_RESOLUTION | PF_READ | PF_VALUE, 0},  // 7
    {"AL2", kIdH, PF_RESOLUTION | PF_READ | PF_VALUE, 0},  // 8
    {"DEV", "I", PF_RESOLUTION | PF_READ, 0},              // 9
    {"OFP", "J", PF_READ | PF_VALUE, 1},                   // 10
    {"RMP", "K", PF_READ | PF_VALUE, 1},                   // 11
    {"CRG", "L", PF_READ | PF_VALUE, 1},                   // 12
    {"CDB", "M", PF_RESOLUTION | PF_READ | PF_VALUE, 0},   // 13
    {"RAT", "O", PF_READ | PF_VALUE, 3},                   // 14
    {"BIA", "Q", PF_READ | PF_VALUE, 0},                   // 15
    {"CTR", "S", PF_CONTROL, 0},                           // 16
    {"SEM", "U", PF_CONTROL, 0},                           // 17
    {"OST", "W", PF_READ, 0},                              // 18
    {"PB2", "X", PF_READ | PF_VALUE, 1},                   // 19
    {"IT2", "Y", PF_READ | PF_VALUE, 0},                   // 20
    {"DT2", "Z", PF_READ | PF_VALUE, 0},                   // 21
    {"IN2", "AA", PF_READ, 1},                             // 22
    {"RSP", kIdBB, PF_READ, 0},                            // 23
    {"SP2", kIdBB, PF_READ, 1},                            // 24
    {"HCR", "HC", PF_READ, 1},                             // 25
    {"A1R", kIdG, PF_RESET, 0},                            // 26
    {"A2R", kIdH, PF_RESET, 0},                            // 27
};

}  // namespace tcudv
