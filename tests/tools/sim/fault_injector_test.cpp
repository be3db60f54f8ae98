/*
 * FaultInjector is built from a seed and one rate per fault kind. For each reply passed to Apply
 * it picks at most one fault and returns a FaultedReply: the fault picked, the bytes to send,
 * whether they go late, and for a stray fault, extra bytes and a point in [0, 1) at which they
 * come. ParseFaultRates fills the rates from a "name=rate,..." setting. The tests check that draws
 * repeat for a seed, that each fault has its shape, that faults come at about their rates, and
 * which settings are refused.
 */
#include "sim/controllers/fault_injector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tcudv::sim {
namespace {

// A well-formed reply: a space, the digits, then CR LF; every fault shape below is judged against
// it.
const std::string kReply = " 150\r\n";

// Rates are indexed by each fault's int value; any fault not listed keeps rate 0.
FaultRates Rates(std::initializer_list<std::pair<Fault, double>> rates) {
  FaultRates out{};
  for (const auto& [fault, rate] : rates) out[static_cast<int>(fault)] = rate;
  return out;
}

// One injector serves all the draws, so the result depends on the seed and on how many draws came
// before, as a run of replies would.
std::vector<std::pair<Fault, std::string>> Draws(uint64_t seed, const FaultRates& rates,
                                                 int count) {
  FaultInjector injector(seed, rates);
  std::vector<std::pair<Fault, std::string>> out;
  for (int i = 0; i < count; ++i) {
    const FaultedReply r = injector.Apply(kReply);
    out.emplace_back(r.fault, r.bytes);
  }
  return out;
}

// Six kinds at 0.1 each leave about 0.4 of the replies untouched; kNul and kStray keep rate 0.
const FaultRates kAllKinds = Rates({{Fault::kHash, 0.1},
                                    {Fault::kGarbage, 0.1},
                                    {Fault::kDrop, 0.1},
                                    {Fault::kCut, 0.1},
                                    {Fault::kLong, 0.1},
                                    {Fault::kDelay, 0.1}});

// Seeds 42 and 43 must give different runs of 500, so the seed reaches the draws.
TEST(SimFaultInjector, SameSeedSameFaultsAndBytes) {
  const auto first = Draws(42, kAllKinds, 500);
  EXPECT_EQ(first, Draws(42, kAllKinds, 500));
  EXPECT_NE(first, Draws(43, kAllKinds, 500));
}

TEST(SimFaultInjector, NoRatesPassTheReplyOn) {
  for (const auto& [fault, bytes] : Draws(7, FaultRates{}, 50)) {
    EXPECT_EQ(fault, Fault::kNone);
    EXPECT_EQ(bytes, kReply);
  }
}

bool EndsWithCrLf(const std::string& s) {
  return s.size() >= 2 && s.ends_with("\r\n");
}

// Each fault is set to rate 1.0 so that every reply takes it, then checked against its shape.
TEST(SimFaultInjector, EachFaultHasItsShape) {
  struct Case {
    Fault fault;
    bool (*holds)(const FaultedReply&);
  };
  const Case cases[] = {
      {Fault::kHash,
       [](const FaultedReply& r) {
         // A hash reply starts with a space and "#" and still ends in CR LF.
         return r.bytes.size() >= 4 && r.bytes[0] == ' ' && r.bytes[1] == '#' &&
                EndsWithCrLf(r.bytes);
       }},
      {Fault::kGarbage,
       [](const FaultedReply& r) {
         // Garbage replaces the first byte with one that is neither a space nor a minus, and
         // leaves the other bytes as they were.
         return r.bytes[0] != ' ' && r.bytes[0] != '-' && r.bytes.substr(1) == kReply.substr(1);
       }},
      {Fault::kDrop, [](const FaultedReply& r) { return r.bytes.empty() && !r.late; }},
      {Fault::kCut,
       [](const FaultedReply& r) {
         // A cut reply is a non-empty proper prefix of the reply, so its CR LF is at least partly
         // gone.
         return !r.bytes.empty() && r.bytes.size() < kReply.size() && kReply.starts_with(r.bytes);
       }},
      {Fault::kLong,
       [](const FaultedReply& r) {
         // A long reply keeps " 150" at the front and a single CR LF at the very end, with more
         // than 40 bytes before it.
         return EndsWithCrLf(r.bytes) && r.bytes.size() - 2 > 40 &&
                r.bytes.find("\r\n") == r.bytes.size() - 2 && r.bytes.starts_with(" 150");
       }},
      {Fault::kDelay, [](const FaultedReply& r) { return r.late && r.bytes == kReply; }},
      {Fault::kNul,
       [](const FaultedReply& r) {
         // The NUL replaces exactly one byte, from index 1 up to the byte before CR LF, in "
         // 150\r\n" index 1 to 3, and every other byte stays as it was.
         const size_t nul = r.bytes.find('\0');
         return r.bytes.size() == kReply.size() && nul >= 1 && nul < kReply.size() - 2 &&
                r.bytes.substr(0, nul) == kReply.substr(0, nul) &&
                r.bytes.substr(nul + 1) == kReply.substr(nul + 1);
       }},
      {Fault::kStray,
       [](const FaultedReply& r) {
         // The reply itself is unchanged; the stray bytes are seven: a space, four digits with the
         // first not 0, then CR LF, and they come at a point in [0, 1).
         return r.bytes == kReply && r.stray.size() == 7 && r.stray[0] == ' ' &&
                r.stray[1] != '0' &&
                r.stray.find_first_not_of("0123456789", 1) == r.stray.size() - 2 &&
                EndsWithCrLf(r.stray) && r.strayAt >= 0.0 && r.strayAt < 1.0;
       }},
  };
  // Seed 5 and 200 replies per fault; besides its shape, each reply is late only for a delay fault
  // and carries stray bytes only for a stray fault.
  for (const Case& c : cases) {
    FaultInjector injector(5, Rates({{c.fault, 1.0}}));
    for (int i = 0; i < 200; ++i) {
      const FaultedReply r = injector.Apply(kReply);
      ASSERT_EQ(r.fault, c.fault);
      ASSERT_TRUE(c.holds(r)) << FaultName(c.fault) << ": \"" << r.bytes << '"';
      if (c.fault != Fault::kDelay) {
        ASSERT_FALSE(r.late);
      }
      if (c.fault != Fault::kStray) {
        ASSERT_EQ(r.stray, "");
      }
    }
  }
}

// Counts are shifted by one so that kNone, whose int value is -1, lands in counts[0]. At 20000
// draws each share must lie within 2 points (400 draws) of its rate; with 0.2 and 0.3 set, about
// half the replies pass clean, and a fault with no rate never comes.
TEST(SimFaultInjector, FaultsComeAtAboutTheirRates) {
  const FaultRates rates = Rates({{Fault::kHash, 0.2}, {Fault::kDrop, 0.3}});
  int counts[kFaultKinds + 1] = {};
  const int total = 20000;
  for (const auto& [fault, bytes] : Draws(11, rates, total)) ++counts[static_cast<int>(fault) + 1];
  EXPECT_NEAR(counts[static_cast<int>(Fault::kHash) + 1], 0.2 * total, 0.02 * total);
  EXPECT_NEAR(counts[static_cast<int>(Fault::kDrop) + 1], 0.3 * total, 0.02 * total);
  EXPECT_NEAR(counts[0], 0.5 * total, 0.02 * total);
  EXPECT_EQ(counts[static_cast<int>(Fault::kCut) + 1], 0);
}

// A setting is a comma list of name=rate. Each rate must lie in [0, 1] and all of them together at
// most 1, so 0.6 with 0.4 passes but 0.6 with 0.5 is refused. An empty value, a missing "=", an
// unknown name, trailing characters and a trailing comma are all refused.
TEST(SimFaultInjector, ParsesRateOptions) {
  struct Case {
    const char* setting;
    bool ok;
  };
  const Case cases[] = {
      {"hash=0.05", true},
      {"hash=0.05,drop=0.1,long=0", true},
      {"delay=1", true},
      {"hash=0.6,drop=0.4", true},
      {"hash=0.6,drop=0.5", false},
      {"hash=1.5", false},
      {"hash=-0.1", false},
      {"hash=", false},
      {"hash", false},
      {"bogus=0.1", false},
      {"hash=0.1x", false},
      {"hash=0.1,", false},
  };
  for (const Case& c : cases) {
    FaultRates rates{};
    const std::string error = ParseFaultRates(c.setting, rates);
    EXPECT_EQ(error.empty(), c.ok) << c.setting << ": " << error;
    if (!c.ok) {
      // A refused setting must leave every rate as it was, even when the entries before the bad
      // one were good.
      EXPECT_EQ(rates, FaultRates{}) << c.setting << " left rates changed";
    }
  }
  FaultRates rates{};
  ASSERT_EQ(ParseFaultRates("hash=0.25,cut=0.125", rates), "");
  EXPECT_EQ(rates, Rates({{Fault::kHash, 0.25}, {Fault::kCut, 0.125}}));
}

}  // namespace
}  // namespace tcudv::sim
