/*
 * Checks the parameter table against fixed expectations: every mnemonic is three distinct
 * characters, the named index constants point at their rows, each row carries exactly the flags
 * the lists below give it, a writable row has one write command, and value ids are shared only by
 * listed pairs. IndexOf turns a mnemonic into a row index for the constant checks. kCapabilities
 * pairs each flag test with a name list, and one test walks that list for every row.
 */
#include "base/parameter_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace tcudv::test {
namespace {

using Names = std::set<std::string>;

// A linear search. On a miss it records a failure but still returns 0, so the caller's EXPECT runs
// and reports a mismatch instead of indexing past the table.
uint32_t IndexOf(const char* mnemonic) {
  for (uint32_t param = 0; param < kParameterCount; ++param) {
    if (std::strcmp(kParameters[param].mnemonic, mnemonic) == 0) return param;
  }
  ADD_FAILURE() << "no parameter " << mnemonic;
  return 0;
}

TEST(ParameterTable, MnemonicsAreDistinctThreeUpperCaseLetters) {
  Names seen;
  for (const Parameter& row : kParameters) {
    const std::string name = row.mnemonic;
    SCOPED_TRACE(name);
    ASSERT_EQ(name.size(), 3u);
    // Digits are accepted alongside upper-case letters, which A1R and A2R need.
    for (char c : name) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
    // insert reports false in its second member when the name was already seen, so a duplicate
    // mnemonic fails here.
    EXPECT_TRUE(seen.insert(name).second);
  }
  EXPECT_EQ(IndexOf("TMP"), kParamTmp);
  EXPECT_EQ(IndexOf("CTR"), kParamCtr);
  EXPECT_EQ(IndexOf("SEM"), kParamSem);
  EXPECT_EQ(IndexOf("OST"), kParamOst);
  EXPECT_EQ(IndexOf("A1R"), kParamA1r);
  EXPECT_EQ(IndexOf("A2R"), kParamA2r);
}

// Each capability with the parameters that have it, or for the common ones,
// the parameters that lack it.
struct Capability {
  const char* name;
  bool (*has)(uint32_t param);
  // True: only the listed rows have the capability. False: the listed rows lack it and every other
  // row has it, so CTR must lack PF_READ while TMP has it.
  bool listedHaveIt;
  // Names is an ordered set, so count on a mnemonic is 0 or 1.
  Names listed;
};

const Capability kCapabilities[] = {
    {"readable",
     [](uint32_t p) { return kParameters[p].flags.Has(PF_READ); },
     false,
     {"CTR", "SEM", "A1R", "A2R"}},
    {"writable",
     [](uint32_t p) { return IsWritable(p); },
     false,
     {"TMP", "INP", "DEV", "OST", "IN2", "RSP", "SP2", "HCR"}},
    {"PF_RESOLUTION",
     [](uint32_t p) { return kParameters[p].flags.Has(PF_RESOLUTION); },
     true,
     {"TMP", "INP", "SET", "AL1", "AL2", "DEV", "CDB"}},
    {"PF_RESET",
     [](uint32_t p) { return kParameters[p].flags.Has(PF_RESET); },
     true,
     {"A1R", "A2R"}},
    {"PF_CONTROL",
     [](uint32_t p) { return kParameters[p].flags.Has(PF_CONTROL); },
     true,
     {"CTR", "SEM"}},
};

TEST(ParameterTable, EachRowHasTheDocumentedCapabilities) {
  for (uint32_t param = 0; param < kParameterCount; ++param) {
    const Parameter& row = kParameters[param];
    SCOPED_TRACE(row.mnemonic);
    for (const Capability& capability : kCapabilities) {
      const bool listed = capability.listed.count(row.mnemonic) == 1;
      // A row passes when its capability equals membership compared with listedHaveIt. For
      // PF_RESET, A1R is listed and true, so has must be true; for writable, CTR is unlisted and
      // false, so IsWritable must be true.
      EXPECT_EQ(capability.has(param), listed == capability.listedHaveIt) << capability.name;
    }
    // Resolutions run from 0 to 3, the same range the init file accepts.
    EXPECT_LE(row.defaultResolution, 3u);
  }
}

// A row holds no flag bit outside the five named ones.
TEST(ParameterTable, RowsHoldOnlyTheNamedFlags) {
  const ParamFlags named = PF_RESOLUTION | PF_READ | kWriteFlags;
  for (const Parameter& row : kParameters) {
    SCOPED_TRACE(row.mnemonic);
    // Has on a flag set passes only when every bit of the row's flags lies within named.
    EXPECT_TRUE(named.Has(row.flags));
  }
}

// A writable parameter is written with one command: V, R or C.
TEST(ParameterTable, AWritableRowHasOneWriteCommand) {
  for (uint32_t param = 0; param < kParameterCount; ++param) {
    const ParamFlags flags = kParameters[param].flags;
    SCOPED_TRACE(kParameters[param].mnemonic);
    // The three bools add up to the number of write commands the row carries.
    const int commands = flags.Has(PF_VALUE) + flags.Has(PF_RESET) + flags.Has(PF_CONTROL);
    EXPECT_EQ(commands, IsWritable(param) ? 1 : 0);
  }
}

// Equal value ids come only in the documented pairs, and a pair shares one text.
TEST(ParameterTable, SharedValueIdsShareOneText) {
  const std::set<Names> pairs = {{"TMP", "INP"}, {"RSP", "SP2"}, {"AL1", "A1R"}, {"AL2", "A2R"}};
  for (uint32_t a = 0; a < kParameterCount; ++a) {
    for (uint32_t b = a + 1; b < kParameterCount; ++b) {
      const Parameter& first = kParameters[a];
      const Parameter& second = kParameters[b];
      // The pair is built as a set, so it matches whichever of the two rows comes first in the
      // table.
      const bool paired = pairs.count({first.mnemonic, second.mnemonic}) == 1;
      SCOPED_TRACE(std::string(first.mnemonic) + " " + second.mnemonic);
      EXPECT_EQ(std::strcmp(first.valueId, second.valueId) == 0, paired);
      // Beyond equal text, paired rows must point at the very same string, and unpaired rows at
      // different ones.
      EXPECT_EQ(first.valueId == second.valueId, paired);
    }
  }
}

}  // namespace
}  // namespace tcudv::test
