// The poll table and the scan's progress line in a real terminal of several
// sizes: tmux runs the tool against the simulator, and what the terminal shows
// is read back with capture-pane.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/sim_process.h"
#include "support/temp_directory.h"

namespace tcudv::test {
namespace {

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// What a shell command printed; its exit status in status.
std::string Output(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int result = pclose(pipe);
  if (status != nullptr) *status = result;
  return out;
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A tmux server of the test's own, with one window running a command.
class Terminal {
 public:
  Terminal(size_t columns, size_t rows, const std::string& command)
      : socket_(MakeTempDirectory("tmux") + "/socket") {
    // The pane stays after the command ends, so its last screen can be read.
    Run("new-session -d -s t -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " +
        Quoted(command + "; sleep 60"));
  }
  ~Terminal() { Run("kill-server"); }

  void Resize(size_t columns, size_t rows) {
    Run("resize-window -t t -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  }
  std::string Screen() const { return Output(Tmux("capture-pane -p -t t")); }
  // Keys as tmux names them: "C-c".
  void Keys(const std::string& keys) { Run("send-keys -t t " + keys); }
  bool CursorShown() const { return Output(Tmux("display -p -t t '#{cursor_flag}'")) == "1\n"; }
  // Waits until the screen shows part, at most patienceMs; the screen then.
  std::string WaitFor(const std::string& part, int patienceMs = 20000) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs);
    std::string screen = Screen();
    while (screen.find(part) == std::string::npos && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      screen = Screen();
    }
    return screen;
  }

 private:
  std::string Tmux(const std::string& arguments) const {
    return "tmux -S " + Quoted(socket_) + " " + arguments + " 2>&1";
  }
  void Run(const std::string& arguments) const { Output(Tmux(arguments)); }

  std::string socket_;
};

class Screens : public ::testing::Test {
 protected:
  void SetUp() override {
    int status = -1;
    Output("tmux -V", &status);
    ASSERT_EQ(status, 0) << "tmux is missing: scripts/setup.sh installs it";
    // Nodes 1 to 15 answer, node 16 never does.
    sim_ = std::make_unique<SimProcess>(
        TCUDV_SIM_PATH,
        std::vector<std::string>{"--nodes", "1-15", "--silent", "16", "--drift", "0"});
    ASSERT_TRUE(sim_->Started());
  }

  // tcudv with args after the command and the port, quoted for the shell.
  std::string Tool(const std::string& command, const std::vector<std::string>& args,
                   const std::string& environment = "") const {
    std::string line =
        environment + " " + Quoted(TCUDV_PATH) + " " + command + " " + Quoted(sim_->SlavePath());
    for (const std::string& arg : args) line += " " + Quoted(arg);
    return line;
  }

  // A poll of gates 01SET to 15SET (16SET too when silent is set) without pause.
  std::string Poll(bool silent, const std::string& environment = "") const {
    std::vector<std::string> args = {"--interval", "0", "-t", "50"};
    for (int node = 1; node <= 15; ++node)
      args.push_back((node < 10 ? "0" : "") + std::to_string(node) + "SET");
    if (silent) args.push_back("16SET");
    return Tool("poll", args, environment);
  }

  std::unique_ptr<SimProcess> sim_;
};

void ExpectWithin(const std::string& screen, size_t columns) {
  for (const std::string& line : LinesOf(screen)) {
    EXPECT_LT(line.size(), columns) << line << "\nin\n" << screen;
  }
}

// 60 x 20: the table of 16 gates fits with the silent node's reason
// shortened, and stays one table.
TEST_F(Screens, SixtyColumnsTwentyRowsHoldOneTable) {
  Terminal terminal(60, 20, Poll(true));
  const std::string screen = terminal.WaitFor("round 3 ");
  EXPECT_EQ(Count(screen, "GATE "), 1u) << screen;
  EXPECT_EQ(Count(screen, "round "), 1u) << screen;
  EXPECT_EQ(Count(screen, " ok "), 15u) << screen;
  EXPECT_EQ(Count(screen, "no answer from node 16"), 1u) << screen;
  ExpectWithin(screen, 60);
}

// 100 x 12: 15 gates do not fit in 12 rows: plain lines, never a table.
TEST_F(Screens, AHundredColumnsTwelveRowsGetPlainLines) {
  Terminal terminal(100, 12, Poll(false));
  const std::string screen = terminal.WaitFor("round 2: 15SET");
  EXPECT_EQ(Count(screen, "GATE "), 0u) << screen;
  EXPECT_GE(Count(screen, "round "), 10u) << screen;
  ExpectWithin(screen, 100);

  // Made taller, the terminal gets the table, on a cleared screen.
  terminal.Resize(60, 20);
  const std::string resized = terminal.WaitFor("GATE ");
  EXPECT_EQ(Count(resized, "GATE "), 1u) << resized;
  EXPECT_EQ(Count(resized, "SET = "), 0u) << resized;
  ExpectWithin(resized, 60);
}

// Ctrl-C: the table is drawn once more from the first column, over the ^C the
// terminal echoed, and the summary follows it; the cursor is shown again.
TEST_F(Screens, CtrlCLeavesTheTableWholeAndTheCursorShown) {
  Terminal terminal(100, 50, Poll(false));
  terminal.WaitFor("round 3 ");
  terminal.Keys("C-c");
  const std::string screen = terminal.WaitFor("--- ");
  EXPECT_EQ(Count(screen, "^C"), 0u) << screen;
  EXPECT_EQ(Count(screen, "round "), 1u) << screen;
  EXPECT_EQ(LinesOf(screen).at(0).rfind("round ", 0), 0u) << screen;
  EXPECT_EQ(Count(screen, "\n--- "), 1u) << screen;
  EXPECT_TRUE(terminal.CursorShown());
}

// A second Ctrl-C ends the tool at once, in the middle of a silent node's
// read: the cursor the table hid is shown all the same.
TEST_F(Screens, ASecondCtrlCLeavesTheCursorShown) {
  Terminal terminal(100, 30, Tool("poll", {"16SET", "--interval", "0", "-t", "50"}));
  terminal.WaitFor("round 2 ");
  EXPECT_FALSE(terminal.CursorShown());
  terminal.Keys("C-c");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  terminal.Keys("C-c");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_TRUE(terminal.CursorShown()) << terminal.Screen();
}

// 200 x 50: the whole table, the silent node's reason in full.
TEST_F(Screens, TwoHundredColumnsShowEveryColumnInFull) {
  Terminal terminal(200, 50, Poll(true));
  const std::string screen = terminal.WaitFor("round 2 ");
  EXPECT_EQ(Count(screen, "GATE "), 1u) << screen;
  EXPECT_EQ(Count(screen, "FAILURES"), 1u) << screen;
  EXPECT_EQ(Count(screen,
                  "no answer from node 16 (SET asked once, then TMP 3 times as the node "
                  "test)"),
            1u)
      << screen;
  ExpectWithin(screen, 200);
}

// TERM=dumb moves no cursor: plain lines even where the table would fit.
TEST_F(Screens, ADumbTerminalGetsPlainLines) {
  Terminal terminal(200, 50, Poll(false, "TERM=dumb"));
  const std::string screen = terminal.WaitFor("round 2: 15SET");
  EXPECT_EQ(Count(screen, "GATE "), 0u) << screen;
  EXPECT_EQ(Count(screen, "round 1: 01SET = 101.0, ok, "), 1u) << screen;
}

// A controller slower than the time-out: below the table, while it polls and
// before any Ctrl-C, the time-out to try, sized from the lateness measured.
TEST_F(Screens, TheTableAdvisesOnLateRepliesWhileItPolls) {
  const SimProcess slow(TCUDV_SIM_PATH,
                        std::vector<std::string>{"--nodes", "1", "--delay", "175", "--drift", "0"});
  ASSERT_TRUE(slow.Started());
  Terminal terminal(
      100, 20,
      Quoted(TCUDV_PATH) + " poll " + Quoted(slow.SlavePath()) + " 01SET --interval 0 -t 100");
  const std::string screen = terminal.WaitFor("try --timeout ");
  EXPECT_EQ(Count(screen, "GATE "), 1u) << screen;
  EXPECT_EQ(Count(screen, "--- "), 0u) << screen;
  EXPECT_TRUE(std::regex_search(
      screen, std::regex("\nreplies come about \\d+ ms after their frame: try --timeout \\d+\n")))
      << screen;
}

// The scan's progress line stays one line at 60 columns.
TEST_F(Screens, TheScanProgressLineFitsSixtyColumns) {
  Terminal terminal(60, 20, Tool("scan", {"--nodes", "14-40", "-t", "50"}));
  const std::string screen = terminal.WaitFor("/27  node 2");
  EXPECT_EQ(Count(screen, "/27"), 1u) << screen;
  EXPECT_EQ(Count(screen, "node 14 answers"), 1u) << screen;
  ExpectWithin(screen, 60);
}

}  // namespace
}  // namespace tcudv::test
