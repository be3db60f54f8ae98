// The seeded soak: driver instances through LdiMain against tcudv-sim with
// random line faults, slow controllers and stray lines, in lanes side by side
// that share the run's transactions. Every value the driver hands over is
// checked against what the simulator holds for the gate.
//   soak --sim PATH [--seed N] [--transactions N] [--lanes N] [--kinds KIND,...]
// The lanes take the kinds in turn (all six by default).
// Exit 0: passed; 1: frames or results the rules do not give, which a stalled
// machine may cause (run again with the seed); 3: a wrong value, or another
// thing no timing explains: the driver's fault; 2: it could not run.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "frames_sent.h"
#include "soak_lane.h"
#include "support/temp_directory.h"

namespace {

using tcudv::test::LaneReport;
using tcudv::test::LaneSettings;
using tcudv::test::Verdict;

// When lanes fail in different ways, main returns kExitWrongValue if any lane reported a wrong
// value, and kExitMismatch otherwise.
constexpr int kExitMismatch = 1;
constexpr int kExitUsage = 2;
constexpr int kExitWrongValue = 3;

// kindsText keeps --kinds as given, or the default list built in ParseArguments, so that
// PrintRepeat can hand back the same lanes; seedGiven tells main whether it must draw a seed.
struct Settings {
  std::string simulator;
  uint64_t seed = 0;
  bool seedGiven = false;
  unsigned transactions = 20000;
  unsigned lanes = 18;
  std::vector<unsigned> kinds;
  std::string kindsText;
};

// "usual,slow": the kinds by name, each once at most.
bool ParseKinds(const std::string& text, std::vector<unsigned>& kinds) {
  // The loop runs while start <= size, so an empty text or a trailing comma yields an empty name,
  // which matches no kind and is refused.
  size_t start = 0;
  while (start <= text.size()) {
    // For "usual,slow" the first name ends at the comma at 5; next, find gives npos, min turns it
    // into 10, the name is "slow" and start becomes 11, which ends the loop.
    const size_t comma = std::min(text.find(',', start), text.size());
    const std::string name = text.substr(start, comma - start);
    bool found = false;
    for (unsigned kind = 0; kind < tcudv::test::LaneKindCount(); ++kind) {
      if (name != tcudv::test::LaneKindName(kind)) continue;
      // A kind named twice refuses the whole list.
      if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) return false;
      kinds.push_back(kind);
      found = true;
    }
    // A name that matches no kind, the empty name included, refuses the list.
    if (!found) return false;
    start = comma + 1;
  }
  return true;
}

// True only when strtoull took at least one character and stopped at the end of the text, so ""
// and "12x" are refused; the range checks for --transactions and --lanes are in ParseArguments.
bool Number(const char* text, unsigned long long& value) {
  char* end = nullptr;
  value = std::strtoull(text, &end, 10);
  return end != text && *end == '\0';
}

// Arguments are taken as name and value pairs; an unknown name or a value that fails its check
// returns false at once, and --kinds is taken once only, since a second finds the list filled.
bool ParseArguments(int argc, char** argv, Settings& settings) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    unsigned long long value = 0;
    if (name == "--sim") {
      settings.simulator = argv[i + 1];
    } else if (name == "--seed" && Number(argv[i + 1], value)) {
      settings.seed = value;
      settings.seedGiven = true;
    } else if (name == "--transactions" && Number(argv[i + 1], value) && value > 0 &&
               value <= 100000000) {
      settings.transactions = static_cast<unsigned>(value);
    } else if (name == "--lanes" && Number(argv[i + 1], value) && value > 0 && value <= 36) {
      settings.lanes = static_cast<unsigned>(value);
    } else if (name == "--kinds" && settings.kinds.empty() &&
               ParseKinds(argv[i + 1], settings.kinds)) {
      settings.kindsText = argv[i + 1];
    } else {
      return false;
    }
  }
  // Without --kinds every kind is used, in index order, and kindsText becomes their names joined
  // by commas.
  if (settings.kinds.empty()) {
    for (unsigned kind = 0; kind < tcudv::test::LaneKindCount(); ++kind) {
      settings.kinds.push_back(kind);
      settings.kindsText += std::string(kind == 0 ? "" : ",") + tcudv::test::LaneKindName(kind);
    }
  }
  // An odd argc means the program name and whole pairs, so a name left without a value is refused
  // here; --sim is required.
  return argc % 2 == 1 && !settings.simulator.empty();
}

// The command that runs the same lanes with the same seeds.
void PrintRepeat(const char* program, const Settings& settings) {
  // The seed printed is the one the run used, drawn or given, so the line repeats the run.
  std::printf("%s --sim %s --seed %llu --transactions %u --lanes %u --kinds %s\n", program,
              settings.simulator.c_str(), static_cast<unsigned long long>(settings.seed),
              settings.transactions, settings.lanes, settings.kindsText.c_str());
}

// A key that was never recorded counts as zero.
unsigned Seen(const LaneReport& report, const std::string& what) {
  const auto found = report.seen.find(what);
  return found == report.seen.end() ? 0 : found->second;
}

unsigned Faults(const LaneReport& report) {
  // Adds every key that begins with "fault ", so "fault stray" is counted both here and in the
  // strays column.
  unsigned faults = 0;
  for (const auto& [what, count] : report.seen) {
    if (what.starts_with("fault ")) faults += count;
  }
  return faults;
}

// One line per lane: its kind, how much it did in how long, and what it met.
void PrintLane(unsigned lane, const LaneReport& report) {
  // The rate is printed as 0 when a lane's time is zero.
  std::printf(
      "soak: lane %2u %-6s %6u transactions in %5.0f s (%5.1f/s), results 0/1/2: %u/%u/%u, "
      "faults %u, ports %u, strays %u, held up %u, wrong values allowed %u\n",
      lane, report.kind.c_str(), report.done, report.seconds,
      report.seconds > 0 ? report.done / report.seconds : 0.0, Seen(report, "result 0"),
      Seen(report, "result 1"), Seen(report, "result 2"), Faults(report),
      Seen(report, "ports opened"), Seen(report, "fault stray"), Seen(report, "simulator held up"),
      Seen(report, "wrong value the guarantee allows"));
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  if (!ParseArguments(argc, argv, settings)) {
    std::fprintf(stderr,
                 "usage: %s --sim PATH [--seed N] [--transactions N] [--lanes N] "
                 "[--kinds KIND,...]\n",
                 argv[0]);
    return kExitUsage;
  }
  if (!settings.seedGiven)
    settings.seed = std::random_device{}() ^ static_cast<uint64_t>(getpid()) << 32;
  // Made absolute before the chdir below, so a relative --sim path still names the same file from
  // the scratch directory.
  settings.simulator = std::filesystem::absolute(settings.simulator).string();

  const std::string scratch = tcudv::test::MakeTempDirectory("soak");
  if (scratch.empty() || chdir(scratch.c_str()) != 0) {
    std::fprintf(stderr, "soak: no scratch directory\n");
    return kExitUsage;
  }
  std::ofstream("TCUDV.INT") << "IFG = 0\n";
  tcudv::test::KeepFramesSent();

  std::printf("soak: seed %llu, %u transactions shared by %u lanes (%s), in %s\n",
              static_cast<unsigned long long>(settings.seed), settings.transactions, settings.lanes,
              settings.kindsText.c_str(), scratch.c_str());
  // Flushed so the header line comes out before anything the lanes print, even when stdout is a
  // pipe.
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  // Lanes hold only a pointer to it; every thread is joined below, before it goes out of scope.
  tcudv::test::SharedCount shared;
  shared.transactions = settings.transactions;
  // Sized before any thread starts, so each thread writes only its own element and the vector
  // never grows while they run.
  std::vector<LaneReport> reports(settings.lanes);
  std::vector<std::thread> threads;
  for (unsigned lane = 0; lane < settings.lanes; ++lane) {
    LaneSettings laneSettings;
    laneSettings.index = lane;
    // Lanes take the kinds in turn: with the default 18 lanes and six kinds each kind runs in
    // three lanes.
    laneSettings.kind = settings.kinds[lane % settings.kinds.size()];
    // Each lane's seed is the first output of mt19937_64 seeded with the run's seed plus the
    // lane's index, so one run seed fixes every lane's seed.
    laneSettings.seed = std::mt19937_64(settings.seed + lane)();
    laneSettings.simulator = settings.simulator;
    laneSettings.shared = &shared;
    threads.emplace_back(
        [laneSettings, &reports, lane] { reports[lane] = tcudv::test::RunLane(laneSettings); });
  }
  for (std::thread& thread : threads) thread.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::map<std::string, unsigned> seen;
  unsigned done = 0;
  Verdict verdict = Verdict::kPassed;
  for (unsigned lane = 0; lane < settings.lanes; ++lane) {
    const LaneReport& report = reports[lane];
    done += report.done;
    for (const auto& [what, count] : report.seen) seen[what] += count;
    PrintLane(lane, report);
    for (const std::string& allowed : report.allowed) {
      std::printf("soak: lane %u: a wrong value the guarantee allows: %s\n", lane, allowed.c_str());
    }
  }
  for (unsigned lane = 0; lane < settings.lanes; ++lane) {
    const LaneReport& report = reports[lane];
    if (report.verdict == Verdict::kPassed) continue;
    // A wrong value overrides any verdict; a mismatch is taken only while nothing has failed yet,
    // so lanes giving mismatch, wrong value, mismatch end with kWrongValue.
    if (report.verdict == Verdict::kWrongValue || verdict == Verdict::kPassed) {
      verdict = report.verdict;
    }
    std::printf("soak: lane %u (%s) FAILED: %s\n", lane, report.kind.c_str(),
                report.failure.c_str());
  }
  // The scratch directory is removed only on a pass; after a failure it stays for the records it
  // holds.
  if (verdict != Verdict::kPassed) {
    std::printf(
        "soak: kept for a look: %s, with each lane N's simulator log (every frame and "
        "line, time-stamped) in simlogN and its records in eventsN\n",
        scratch.c_str());
  }
  for (const auto& [what, count] : seen) std::printf("  %-34s %u\n", what.c_str(), count);
  std::printf("soak: %u transactions in %.0f s: %s\n", done, seconds,
              verdict == Verdict::kPassed ? "passed" : "FAILED");
  if (verdict != Verdict::kPassed) {
    const bool wrong = verdict == Verdict::kWrongValue;
    std::printf("%s",
                wrong ? "soak: a wrong value, or a thing no timing explains: the driver's fault, "
                        "no rerun. The same seed repeats each lane's transactions and faults:\n"
                      : "soak: frames or results the rules do not give; a stalled machine can "
                        "cause them (a reply held up past its window), so run again with the "
                        "seed:\n");
    PrintRepeat(argv[0], settings);
    return wrong ? kExitWrongValue : kExitMismatch;
  }
  // A failed removal does not change the exit code of a passed run.
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
  return 0;
}
