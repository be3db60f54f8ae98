#include "soak_lane.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "base/parameter_table.h"
#include "frames_sent.h"
#include "gate_values.h"
#include "ldi.h"
#include "sim_events.h"
#include "support/driver_instance.h"
#include "support/fixed_log.h"
#include "support/sim_process.h"

namespace tcudv::test {
namespace {

using Clock = std::chrono::steady_clock;

// A frame's record may wait for a simulator the machine holds up for seconds.
constexpr int kEventWaitMs = 10000;
// Nodes 1 to 4 answer (node 3 leaves PWR and SET unanswered), 5 is silent, 6 absent.
constexpr unsigned kNodes = 6;
// Held-back replies are waited out, where a lane does, before the next transaction.
constexpr int kLateMarginMs = 200;
// The port is closed and opened again after so many transactions: a port just
// opened believes nothing from before, and has heard no lateness yet.
constexpr unsigned kPortLife = 40;
constexpr int kAttempts = 3;
// An answer held up shifts the value of a read soon after: of the transaction
// it came in, or of one of the next two (writes read nothing).
constexpr unsigned kHeldUpReach = 2;
// The wrong values allowed that a lane tells in full; the rest it counts.
constexpr unsigned kAllowedShown = 3;
// The driver tells a lateness it heard with this, from AwaitQuietLine or ReadReply.
constexpr const char* kLatenessTold = "replies come ";

// Which wrong values the driver's guarantee allows on a lane's line.
enum class Allowance {
  kNone,              // replies in time, or late within the late window: never a wrong value
  kOncePerPortEarly,  // a controller slower than the time-out: one per port, before its
                      // lateness was told
  kOnePerStray,       // an unasked line shifts at most one value
};

// What a lane's line does. Every lane runs at gap 0 (the initialisation file's
// IFG = 0), where a frame follows the last one as soon as the rules let it.
struct LaneKind {
  const char* name;
  int32_t replyTimeout;  // units of 10 ms
  const char* faults;    // the simulator's --fault-rate, empty for none
  const char* delayMs;   // every reply's
  const char* faultDelayMs;
  bool waitOutLate;  // the delay fault's replies are waited out before the next transaction
  bool deadNodes;    // whether silent and absent nodes are picked
  bool echo;         // the line hands back every frame, as an adapter without echo suppression
  Allowance allowance;
  // A frame recorded this much later than the quickest is one the simulator was
  // held up for (a stalled machine), its answers too: enough to take them
  // beyond every window the driver keeps.
  int64_t heldUpMs;
};

// usual: the reply faults in time at a 100 ms time-out, and a reply 3000 ms
//   late now and then, later than any window: beyond what the driver promises,
//   so it is waited out and reaches the driver's input with no one listening.
// late: now and then a reply 385 ms late, after the 250 ms time-out (which
//   ends about 266 ms after the frame) but within the late window (15 ms and
//   two time-outs after the frame, 515 ms), with some 120 ms to spare either
//   side: heard while the driver listens, or taken in a later attempt's
//   window as a line that may answer an earlier frame, it is never a value.
// echo: an adapter that hands back every frame, and NUL bytes (a break or a
//   framing error) inside replies among the usual faults.
// slow and slower: controllers that answer every frame late, 70 and 500 ms
//   after it at a 40 ms time-out: after the time-out and within the late
//   window, where reads retry and the lateness is heard; and beyond the
//   window, where a value of another gate may be taken once before it is.
// stray: every reply 30 ms after its frame, and 10 % of them with an unasked
//   line at a random time up to 300 ms after the frame: before the reply, in
//   the next frames' reply windows, or while the driver listens.
constexpr LaneKind kKinds[] = {
    {"usual", 10, "hash=0.02,garbage=0.03,drop=0.03,cut=0.03,long=0.03,delay=0.001", "0", "3000",
     true, true, false, Allowance::kNone, 100},
    {"late", 25, "hash=0.01,garbage=0.01,drop=0.01,cut=0.01,long=0.01,delay=0.05", "0", "385",
     false, false, false, Allowance::kNone, 100},
    {"echo", 10, "hash=0.02,garbage=0.02,drop=0.02,cut=0.02,long=0.02,nul=0.05,delay=0.001", "0",
     "3000", true, true, true, Allowance::kNone, 100},
    {"slow", 4, "", "70", "500", false, false, false, Allowance::kOncePerPortEarly, 20},
    {"slower", 4, "", "500", "500", false, false, false, Allowance::kOncePerPortEarly, 20},
    {"stray", 10, "stray=0.1,hash=0.01,garbage=0.01,drop=0.01", "30", "300", false, true, false,
     Allowance::kOnePerStray, 100},
};

constexpr uint32_t kWordParams[] = {5, 6, 15, 20,
                                    21};  // INT DER BIA IT2 DT2: words at resolution 0

std::string Name(const char* base, unsigned index) {
  return "./" + std::string(base) + std::to_string(index);
}

std::string Describe(const char* kind, const ModelGate& gate) {
  std::ostringstream text;
  text << kind << " of node " << gate.node << " parameter " << kParameters[gate.param].mnemonic
       << " type " << static_cast<char>(gate.type) << " bit " << gate.bit << ", cell";
  for (uint8_t byte : gate.cell) text << ' ' << static_cast<unsigned>(byte);
  return text.str();
}

// The last `count` lines of the thread's log, of those it keeps.
std::string LastLogLines(size_t count) {
  const std::string all = RecentFixedLogLines();
  size_t start = all.size();
  for (size_t lines = 0; lines <= count && start > 0;) {
    --start;
    if (all[start] == '\n' && ++lines > count) {
      ++start;
      break;
    }
  }
  return all.substr(start);
}

// Whether the frames a read sent keep to its grammar: its frame first, the
// node test's frames (up to three) only right after it, its own up to three
// times; a value comes from its own frame's line, so it ends with that.
std::string ReadFramesFault(const std::vector<std::string>& frames, const std::string& own,
                            const std::string& test, bool gaveValue) {
  if (frames.empty()) return "the read sent no frame";
  if (own == test) {
    // TMP has no node test; INP, which reads the same value, has TMP's as its test.
    const bool all = std::all_of(frames.begin(), frames.end(),
                                 [&](const std::string& frame) { return frame == own; });
    if (!all || frames.size() > 2u * kAttempts) return "a frame not the read's";
    return "";
  }
  if (frames[0] != own) return "the first frame is not the read's";
  size_t i = 1;
  size_t tests = 0;
  while (i < frames.size() && frames[i] == test) ++i, ++tests;
  size_t owns = 1;
  for (; i < frames.size(); ++i) {
    if (frames[i] != own) return "a frame neither the read's nor the node test's, or out of turn";
    ++owns;
  }
  if (owns > kAttempts || tests > kAttempts) return "more attempts than three";
  if (gaveValue && frames.back() != own) return "a value without its own frame last";
  return "";
}

struct Checked {
  Verdict verdict = Verdict::kPassed;
  std::string what;
  std::string allowed;  // a wrong value the guarantee allows
  void Mismatch(const std::string& text) {
    if (verdict == Verdict::kPassed) {
      verdict = Verdict::kLineMismatch;
      what = text;
    }
  }
  void Wrong(const std::string& text) {
    if (verdict != Verdict::kWrongValue) {
      verdict = Verdict::kWrongValue;
      what = text;
    }
  }
};

class Lane {
 public:
  explicit Lane(const LaneSettings& settings)
      : settings(settings),
        kind(kKinds[settings.kind % std::size(kKinds)]),
        random(settings.seed),
        driver{{}, settings.index} {}

  bool Start(LaneReport& report);
  bool OpenAgain(LaneReport& report);
  bool Transaction(unsigned number, LaneReport& report);
  void End(LaneReport& report);

 private:
  ModelGate PickGate(bool bitWrite);
  void PickValue(ModelGate& gate);
  bool TakeRecords(const std::vector<SentFrame>& sent, const std::string& wordFrame,
                   std::optional<std::string>& word, std::string& records, Checked& checked,
                   LaneReport& report);
  void CheckRead(const ModelGate& gate, const uint8_t* cell, int32_t result,
                 const std::vector<std::string>& frames, Checked& checked);
  void CheckWrite(const ModelGate& gate, const uint8_t* cell, int32_t result, bool bitWrite,
                  const std::vector<std::string>& frames, const std::optional<std::string>& word,
                  Checked& checked);
  void WrongValue(const std::string& what, Checked& checked);
  bool Allowed(std::string& why);

  const LaneSettings& settings;
  const LaneKind& kind;
  std::mt19937_64 random;
  DriverInstance driver;
  SimProcess simulator;
  SimEventReader reader;
  GateTruth truth;
  std::vector<ModelGate> gates[kNodes + 1];  // by node, one per parameter the parser accepts
  Clock::time_point lateUntil = Clock::now();
  // The port's life since it was last opened.
  bool latenessTold = false;
  bool wrongThisPort = false;
  unsigned strays = 0;
  unsigned wrongValues = 0;
  // Frames the simulator recorded late: it was held up, and its answers with it.
  int64_t clockOffset = INT64_MAX;
  unsigned heldUp = 0;
  // Counted in this lane's transactions, not the run's: the lanes' numbers interleave.
  unsigned heldUpUntil = 0;  // an answer held up shifts a value soon after
  unsigned made = 0;         // this lane's transactions, the one being checked the last
};

bool Lane::Start(LaneReport& report) {
  const std::string link = Name("soak", settings.index);
  const std::string events = Name("events", settings.index);
  std::string error;
  std::vector<std::string> arguments = {"--pty",
                                        "--link",
                                        link,
                                        "--nodes",
                                        "1-4",
                                        "--silent",
                                        "5",
                                        "--unanswered",
                                        "3:PWR,SET",
                                        "--drift",
                                        "0",
                                        "--delay",
                                        kind.delayMs,
                                        "--fault-delay",
                                        kind.faultDelayMs,
                                        "--seed",
                                        std::to_string(settings.seed),
                                        "--events",
                                        events,
                                        "--log"};
  if (kind.faults[0] != '\0') {
    arguments.push_back("--fault-rate");
    arguments.push_back(kind.faults);
  }
  if (kind.echo) arguments.push_back("--echo");
  if (!simulator.Start(settings.simulator, arguments, error, Name("simlog", settings.index)) ||
      !reader.Open(events)) {
    report.failure = error.empty() ? "cannot read " + events : error;
    return false;
  }

  if (driver.ColdStart(link, kind.replyTimeout) != LDI_OK) {
    report.failure = "ColdStart failed: " + RecentFixedLogLines();
    return false;
  }
  if (driver.workspace.frameGap != 0) {
    report.failure = "the initialisation file's IFG = 0 did not take";
    return false;
  }
  for (unsigned node = 1; node <= kNodes; ++node) {
    for (uint32_t param = 0; param < kParameterCount; ++param) {
      char address[8];
      std::snprintf(address, sizeof address, param == kParamOst ? "%02u%s0" : "%02u%s", node,
                    kParameters[param].mnemonic);
      for (int32_t gateKind : {LDI_KIND_FLOAT, LDI_KIND_ANALOG16, LDI_KIND_DIGITAL}) {
        LdiGateAddress parsed{};
        parsed.address = address;
        parsed.kind = gateKind;
        if (driver.Call(LDI_OP_SINGLE_ADDRESS_PARSER, &parsed) != LDI_OK) continue;
        ModelGate gate;
        gate.node = parsed.node;
        gate.type = parsed.type;
        gate.param = parsed.param;
        gate.bit = parsed.bit;
        gates[node].push_back(gate);
        break;
      }
    }
  }
  TakeFixedLogCount();
  ++report.seen["ports opened"];
  return true;
}

bool Lane::OpenAgain(LaneReport& report) {
  TakeFramesSent();
  if (driver.Call(LDI_OP_CLOSE_COM) != LDI_OK || driver.Call(LDI_OP_RE_OPEN_COM) != LDI_OK) {
    report.failure = "CloseCom and ReOpenCom did not both succeed: " + RecentFixedLogLines();
    return false;
  }
  if (!TakeFramesSent().empty()) {
    report.failure = "CloseCom or ReOpenCom sent a frame";
    return false;
  }
  TakeFixedLogCount();
  latenessTold = false;
  wrongThisPort = false;
  ++report.seen["ports opened"];
  return true;
}

ModelGate Lane::PickGate(bool bitWrite) {
  const unsigned roll = static_cast<unsigned>(random() % 100);
  // Dead nodes are few: each read of one costs four failed attempts.
  const unsigned node = roll < 97 || !kind.deadNodes ? 1 + roll % 4 : roll < 99 ? 5 : 6;
  if (bitWrite) {
    const uint32_t param = kWordParams[random() % std::size(kWordParams)];
    for (const ModelGate& gate : gates[node]) {
      if (gate.param != param) continue;
      ModelGate chosen = gate;
      chosen.bit = static_cast<int32_t>(random() % 4);
      return chosen;
    }
  }
  ModelGate gate = gates[node][random() % gates[node].size()];
  if (gate.param == kParamOst) gate.bit = static_cast<int32_t>(random() % 4);
  return gate;
}

void Lane::PickValue(ModelGate& gate) {
  const uint64_t bits = random();
  std::memcpy(gate.cell, &bits, sizeof gate.cell);
  const unsigned resolution = driver.workspace.resolution[gate.node][gate.param];
  if (gate.type == LDI_TYPE_FLOAT) {
    // Whole numbers of the last digit, so the value text has one right answer.
    const int32_t steps = static_cast<int32_t>(random() % 21001) - 10500;
    const float value = static_cast<float>(steps / std::pow(10.0, resolution));
    std::memcpy(gate.cell, &value, sizeof value);
  } else if (gate.type == LDI_TYPE_WORD) {
    const bool control = kParameters[gate.param].flags.Has(PF_CONTROL);
    const uint16_t controls[] = {1, 2, 1, 2, 0, 3};
    const int32_t any = static_cast<int32_t>(random() % 21001) - 10500;
    uint16_t word = control ? controls[random() % 6] : static_cast<uint16_t>(any);
    if (gate.bit >= 0) word = static_cast<uint16_t>(random() % 11);  // 10 is no digit
    gate.cell[2] = static_cast<uint8_t>(word);
    gate.cell[3] = static_cast<uint8_t>(word >> 8);
  }
}

// The simulator's record of every frame the driver sent, in order. For a bit
// write, `word` gets what its word's frame answered before the write frame.
bool Lane::TakeRecords(const std::vector<SentFrame>& sent, const std::string& wordFrame,
                       std::optional<std::string>& word, std::string& records, Checked& checked,
                       LaneReport& report) {
  bool beforeWrite = true;
  for (const auto& [frame, sentMs] : sent) {
    SimEvent event;
    std::string error;
    if (!reader.Next(event, kEventWaitMs, error)) {
      checked.Mismatch("the driver sent " + frame + ", the simulator recorded none" +
                       (error.empty() ? "" : " (" + error + ")"));
      return false;
    }
    records += event.line + "\n";
    if (event.frame != frame) {
      checked.Mismatch("the driver sent " + frame + ", the simulator recorded: " + event.line);
      return false;
    }
    if (beforeWrite && !wordFrame.empty() && frame.size() > 3 && frame[3] != 'T') {
      beforeWrite = false;
      if (const std::string* reply = truth.ReplyTo(wordFrame)) word = *reply;
    }
    truth.Take(event);
    // The simulator's clock counts from its start: the quickest a frame ever
    // took to be recorded stands for no delay at all.
    clockOffset = std::min(clockOffset, event.ms - sentMs);
    if (event.ms - sentMs - clockOffset > kind.heldUpMs) {
      ++report.seen["simulator held up"];
      ++heldUp;
      heldUpUntil = made + kHeldUpReach;
    }
    if (event.fault != "none") ++report.seen["fault " + event.fault];
    if (event.outcome != "reply") ++report.seen["outcome " + event.outcome];
    if (event.fault == "stray") ++strays;
    if (event.fault == "delay" && kind.waitOutLate) {
      lateUntil = std::max(lateUntil,
                           Clock::now() + std::chrono::milliseconds(event.delayMs + kLateMarginMs));
    }
  }
  return true;
}

// Whether the guarantee allows one more wrong value on this lane's line now;
// `why` says by which of its clauses.
bool Lane::Allowed(std::string& why) {
  if (kind.allowance == Allowance::kOncePerPortEarly && !wrongThisPort && !latenessTold) {
    wrongThisPort = true;
    why = "the first of a slow controller on this port, before its lateness was told";
    return true;
  }
  if (kind.allowance == Allowance::kOnePerStray && wrongValues < strays) {
    ++wrongValues;
    why = "one stray line's";
    return true;
  }
  // An answer the machine held up beyond every window shifts one value at most.
  if (heldUp != 0 && made <= heldUpUntil) {
    --heldUp;
    why = "an answer the simulator held up beyond its time";
    return true;
  }
  return false;
}

void Lane::WrongValue(const std::string& what, Checked& checked) {
  std::string why;
  if (Allowed(why)) {
    checked.allowed = what + " (allowed: " + why + ")";
  } else {
    checked.Wrong(what);
  }
}

void Lane::CheckRead(const ModelGate& gate, const uint8_t* cell, int32_t result,
                     const std::vector<std::string>& frames, Checked& checked) {
  const bool refused =
      !kParameters[gate.param].flags.Has(PF_READ) || (gate.type != 'L' && gate.type != 'W');
  if (result != 0 && std::memcmp(cell, gate.cell, sizeof gate.cell) != 0) {
    checked.Wrong("a failed read changed the value cell");
    return;
  }
  if (refused) {
    if (result != 1 || !frames.empty())
      checked.Mismatch("a read refused before the line is 1, no frame");
    return;
  }
  if (result == 0) {
    ModelGate expected = gate;
    const std::string* reply = truth.ReplyTo(ReadFrameOf(gate.node, gate.param));
    if (reply == nullptr) {
      WrongValue(
          "result 0, but the simulator sent no reply to the gate's frame since its node last "
          "changed",
          checked);
    } else {
      CellFromReply(expected, *reply);
      if (std::memcmp(cell, expected.cell, sizeof expected.cell) != 0) {
        ModelGate got = gate;
        std::memcpy(got.cell, cell, sizeof got.cell);
        WrongValue("a value other than the gate's: " + Describe("got", got) + "; " +
                       Describe("the gate holds", expected),
                   checked);
      }
    }
  }
  const std::string fault = ReadFramesFault(frames, ReadFrameOf(gate.node, gate.param),
                                            TestFrameOf(gate.node), result == 0);
  if (!fault.empty()) checked.Mismatch(fault);
  if (gate.node > 4 && result != 2 && kind.allowance != Allowance::kOnePerStray) {
    checked.Mismatch("a read of a dead node is 2");
  }
}

void Lane::CheckWrite(const ModelGate& gate, const uint8_t* cell, int32_t result, bool bitWrite,
                      const std::vector<std::string>& frames,
                      const std::optional<std::string>& word, Checked& checked) {
  if (std::memcmp(cell, gate.cell, sizeof gate.cell) != 0) {
    checked.Wrong("a write changed the value cell");
    return;
  }
  const unsigned resolution = driver.workspace.resolution[gate.node][gate.param];
  const bool noDigit = bitWrite && (gate.cell[2] | gate.cell[3] << 8) > 9;
  if (!IsWritable(gate.param) || noDigit ||
      (!bitWrite && !WriteFrameOf(gate, resolution, nullptr))) {
    if (result != 1 || !frames.empty())
      checked.Mismatch("a write refused before the line is 1, no frame");
    return;
  }
  // A bit write reads its word first, with the frames of a read.
  std::vector<std::string> reads;
  std::vector<std::string> writes;
  for (const std::string& frame : frames) {
    (frame.size() > 3 && frame[3] == 'T' ? reads : writes).push_back(frame);
  }
  if (bitWrite) {
    const std::string fault = ReadFramesFault(reads, ReadFrameOf(gate.node, gate.param),
                                              TestFrameOf(gate.node), !writes.empty());
    if (!fault.empty()) checked.Mismatch("the word's read: " + fault);
  } else if (!reads.empty()) {
    checked.Mismatch("a write sent a read frame");
  }
  if (writes.empty()) {
    if (result == 0) checked.Mismatch("result 0, but no write frame went out");
    return;
  }
  if (writes.size() > kAttempts) checked.Mismatch("more write attempts than three");
  const std::optional<std::string> expected =
      WriteFrameOf(gate, resolution, word ? &*word : nullptr);
  for (const std::string& frame : writes) {
    if (expected && frame == *expected) continue;
    WrongValue("the write frame " + frame + " is not the value's " +
                   (expected ? *expected
                             : std::string(word ? "(none: it does not fit)"
                                                : "(none: the word's frame got no reply since "
                                                  "its node last changed)")),
               checked);
    break;
  }
}

bool Lane::Transaction(unsigned number, LaneReport& report) {
  std::this_thread::sleep_until(lateUntil);
  const unsigned roll = static_cast<unsigned>(random() % 100);
  const bool read = roll < 55;
  const bool bitWrite = roll >= 85;
  const char* name = read ? "read" : bitWrite ? "bit write" : "write";
  ModelGate gate = PickGate(bitWrite);
  PickValue(gate);

  uint8_t cell[4];
  std::memcpy(cell, gate.cell, sizeof cell);
  LdiGateIo io{};
  io.label = "soak";
  io.node = gate.node;
  io.type = gate.type;
  io.param = gate.param;
  io.bit = gate.bit;
  io.aux = static_cast<uint32_t>(number);
  io.value = cell;
  TakeFramesSent();
  const int32_t result = driver.Call(read ? LDI_OP_SINGLE_READ : LDI_OP_SINGLE_WRITE, &io);
  const std::vector<SentFrame> sent = TakeFramesSent();
  std::vector<std::string> frames;
  for (const SentFrame& frame : sent) frames.push_back(frame.bytes);
  ++made;
  const size_t logged = TakeFixedLogCount();

  ++report.seen[std::string(name) + "s"];
  ++report.seen["result " + std::to_string(result)];
  Checked checked;
  std::string records;
  std::optional<std::string> word;
  const std::string wordFrame = bitWrite ? ReadFrameOf(gate.node, gate.param) : "";
  const std::string lines = LastLogLines(logged);
  // A read takes its value last: a lateness told in it came before.
  if (read) latenessTold = latenessTold || lines.find(kLatenessTold) != std::string::npos;
  if (TakeRecords(sent, wordFrame, word, records, checked, report)) {
    if (result < 0 || result > 2) {
      checked.Wrong("result " + std::to_string(result) + ", not 0, 1 or 2");
    } else if (io.node != gate.node || io.type != gate.type || io.param != gate.param ||
               io.bit != gate.bit || io.aux != number || io.value != cell) {
      checked.Wrong("the gate record was not given back as it came");
    } else if (const char* fault = TakeFixedLogFault()) {
      checked.Wrong(std::string("a log line not in the driver's form: ") + fault);
    } else if (read) {
      CheckRead(gate, cell, result, frames, checked);
    } else {
      CheckWrite(gate, cell, result, bitWrite, frames, word, checked);
    }
  }
  const std::string told = "transaction " + std::to_string(number) + ", " + Describe(name, gate) +
                           ", result " + std::to_string(result) + ": ";
  const std::string shown = "\nthe simulator's records of it:\n" + records +
                            "the driver's log lines of it (the last kept):\n" + lines;
  if (!checked.allowed.empty() &&
      ++report.seen["wrong value the guarantee allows"] <= kAllowedShown) {
    report.allowed.push_back(told + checked.allowed + shown);
  }
  latenessTold = latenessTold || lines.find(kLatenessTold) != std::string::npos;
  if (checked.verdict == Verdict::kPassed) return true;
  report.verdict = checked.verdict;
  report.failure = told + checked.what + shown;
  return false;
}

void Lane::End(LaneReport& report) {
  driver.Call(LDI_OP_CLOSE_COM, nullptr);
  if (simulator.Stop() != 0 && report.verdict == Verdict::kPassed) {
    report.verdict = Verdict::kLineMismatch;
    report.failure = "the simulator did not end cleanly";
  }
}

}  // namespace

unsigned LaneKindCount() {
  return static_cast<unsigned>(std::size(kKinds));
}

const char* LaneKindName(unsigned kind) {
  return kKinds[kind % std::size(kKinds)].name;
}

LaneReport RunLane(const LaneSettings& settings) {
  LaneReport report;
  report.kind = LaneKindName(settings.kind);
  const Clock::time_point start = Clock::now();
  Lane lane(settings);
  SharedCount& shared = *settings.shared;
  if (!lane.Start(report)) {
    report.verdict = Verdict::kLineMismatch;
  } else {
    while (!shared.stop) {
      const unsigned number = shared.taken.fetch_add(1) + 1;
      if (number > shared.transactions) break;
      if (report.done != 0 && report.done % kPortLife == 0 && !lane.OpenAgain(report)) {
        report.verdict = Verdict::kLineMismatch;
        break;
      }
      ++report.done;
      if (!lane.Transaction(number, report)) break;
    }
    lane.End(report);
  }
  if (report.verdict != Verdict::kPassed) shared.stop = true;
  report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return report;
}

}  // namespace tcudv::test
