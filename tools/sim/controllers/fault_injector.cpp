/*
 * Turns a clean reply into one faulty reply, chosen by seeded draws. ParseFaultRates fills the
 * per-kind rates, and FaultInjector keeps them beside a 64-bit Mersenne Twister. Apply first draws
 * which fault, if any, by the cumulative rates, then lets Inject alter a copy of the reply,
 * drawing again for the details. Every draw comes from the one generator in a fixed order, so the
 * same seed and the same sequence of replies give the same faults.
 */
#include "sim/controllers/fault_injector.h"

#include <charconv>
#include <iterator>

namespace tcudv::sim {
namespace {

// Indexed by the Fault value, so the order must match the enum from kHash on; kNone, being -1, has
// no entry here.
constexpr const char* kNames[kFaultKinds] = {"hash", "garbage", "drop", "cut",
                                             "long", "delay",   "nul",  "stray"};

// Replies a controller gives for a value it cannot show.
constexpr const char* kHashReplies[] = {" #\r\n", " ####\r\n", " #### \r\n"};
constexpr char kGarbageFirst[] = {'?', 'X', '*', '>', '0'};
// A long line is 41 to 64 bytes before its CR LF: past the 40 the driver's reader takes.
constexpr size_t kLongMin = 41;
constexpr size_t kLongSpan = 24;
// A stray line holds a value of four digits, which no reply of the same line need hold.
constexpr uint64_t kStrayLowest = 1000;
constexpr uint64_t kStraySpan = 9000;

}  // namespace

const char* FaultName(Fault fault) {
  // kNone is -1 and would index before the array, so it is named apart.
  return fault == Fault::kNone ? "none" : kNames[static_cast<int>(fault)];
}

std::optional<Fault> FindFault(std::string_view name) {
  for (int i = 0; i < kFaultKinds; ++i) {
    if (name == kNames[i]) return static_cast<Fault>(i);
  }
  return std::nullopt;
}

std::string ParseFaultRates(std::string_view setting, FaultRates& rates) {
  // Items go into a copy, and the rates are written back only once every item has parsed and the
  // total is checked, so an error leaves them unchanged; a kind named twice keeps its last rate.
  FaultRates changed = rates;
  std::string_view rest = setting;
  while (true) {
    const size_t comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    const size_t equals = item.find('=');
    // An item without "=", an empty setting included, fails as an unknown kind.
    const std::optional<Fault> fault =
        equals == std::string_view::npos ? std::nullopt : FindFault(item.substr(0, equals));
    if (!fault) {
      return "--fault-rate: bad item '" + std::string(item) +
             "' (KIND=RATE, KIND one of hash, garbage, drop, cut, long, delay, nul, stray)";
    }
    const std::string_view text = item.substr(equals + 1);
    double rate = -1.0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), rate);
    // The whole text must be the number, and !(rate >= 0.0) also turns away NaN.
    if (status != std::errc() || end != text.data() + text.size() || !(rate >= 0.0) || rate > 1.0) {
      return "--fault-rate: the rate of " + std::string(item.substr(0, equals)) +
             " must be a number from 0 to 1";
    }
    changed[static_cast<int>(*fault)] = rate;
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  double total = 0.0;
  for (const double rate : changed) total += rate;
  // The small margin lets sums such as 0.7 plus 0.2 plus 0.1, which floating point may land just
  // above 1, pass.
  if (total > 1.0 + 1e-9) return "--fault-rate: the rates add up to more than 1";
  rates = changed;
  return {};
}

FaultInjector::FaultInjector(uint64_t seed, const FaultRates& rates)
    : random_(seed), rates_(rates) {
  for (const double rate : rates_) active_ = active_ || rate > 0.0;
}

double FaultInjector::Draw() {
  // The shift keeps the top 53 of the 64 bits, which a double holds exactly, and the factor is 1
  // over 2 to the 53, so the result stays below 1.
  return static_cast<double>(random_() >> 11) * (1.0 / 9007199254740992.0);
}

uint64_t FaultInjector::DrawBelow(uint64_t bound) {
  return random_() % bound;
}

FaultedReply FaultInjector::Apply(const std::string& reply) {
  FaultedReply out;
  out.bytes = reply;
  if (!active_) return out;
  out.fault = DrawFault();
  Inject(reply, out);
  return out;
}

Fault FaultInjector::DrawFault() {
  const double u = Draw();
  double edge = 0.0;
  // Each kind owns a slice of [0, 1) as wide as its rate, in enum order. Example: hash 0.1 and
  // drop 0.2 give hash for u below 0.1, drop from 0.1 to below 0.3, and none from 0.3 up; a kind
  // at rate 0 is never chosen.
  for (int i = 0; i < kFaultKinds; ++i) {
    edge += rates_[i];
    if (rates_[i] > 0.0 && u < edge) return static_cast<Fault>(i);
  }
  return Fault::kNone;
}

void FaultInjector::Inject(const std::string& reply, FaultedReply& out) {
  switch (out.fault) {
    case Fault::kNone:
      break;
    case Fault::kHash:
      out.bytes = kHashReplies[DrawBelow(std::size(kHashReplies))];
      break;
    case Fault::kGarbage:
      // Only the first byte changes, so the length and the CR LF stay.
      out.bytes[0] = kGarbageFirst[DrawBelow(std::size(kGarbageFirst))];
      break;
    case Fault::kDrop:
      out.bytes.clear();
      break;
    case Fault::kCut:
      // Keep 1 to all but one byte, so the CR LF never arrives whole.
      out.bytes.resize(reply.size() < 2 ? 0 : 1 + DrawBelow(reply.size() - 1));
      break;
    case Fault::kLong: {
      const size_t length = kLongMin + DrawBelow(kLongSpan);
      // Strips the CR LF, pads with '0' up to the drawn length, then puts the CR LF back, so the
      // line still ends like a reply.
      std::string line = reply.substr(0, reply.size() - 2);
      line.resize(length, '0');
      out.bytes = line + "\r\n";
      break;
    }
    case Fault::kDelay:
      out.late = true;
      break;
    case Fault::kNul:
      // Behind the sign place and before the CR LF: the reply still looks like one.
      if (reply.size() > 3) out.bytes[1 + DrawBelow(reply.size() - 3)] = '\0';
      break;
    case Fault::kStray:
      // 1000 plus a draw below 9000 gives 1000 to 9999.
      out.stray = " " + std::to_string(kStrayLowest + DrawBelow(kStraySpan)) + "\r\n";
      // A fraction only; the simulator scales it by the late-reply delay.
      out.strayAt = Draw();
      break;
  }
}

}  // namespace tcudv::sim
