// The real tcudv-sim binary, talked to over a pseudo-terminal as the driver would.
#include "support/sim_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/pty.h"
#include "support/temp_directory.h"

namespace tcudv::test {
namespace {

using Clock = std::chrono::steady_clock;
// Generous: the bound only keeps a broken simulator from hanging the test.
constexpr auto kPatience = std::chrono::seconds(10);

std::string TempPath(const std::string& name) {
  return testing::TempDir() + "tcudv_sim_" + std::to_string(getpid()) + "_" + name;
}

// Reads from `fd` until `count` bytes have come or the patience runs out.
std::string ReadBytes(int fd, size_t count) {
  std::string got;
  const auto deadline = Clock::now() + kPatience;
  while (got.size() < count && Clock::now() < deadline) {
    pollfd watch{fd, POLLIN, 0};
    if (poll(&watch, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

// Whatever else arrives within `ms`; for checking that nothing does.
std::string ReadMore(int fd, int ms) {
  std::string got;
  pollfd watch{fd, POLLIN, 0};
  while (poll(&watch, 1, ms) > 0) {
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

void WriteAll(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

int OpenRaw(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) return fd;
  termios attributes{};
  tcgetattr(fd, &attributes);
  cfmakeraw(&attributes);
  tcsetattr(fd, TCSANOW, &attributes);
  return fd;
}

TEST(SimProcess, AnswersTheDriversFramesOnAPseudoTerminal) {
  const std::string link = TempPath("link");
  const std::string events = TempPath("events");
  const std::string state = TempPath("state");
  SimProcess sim(TCUDV_SIM_PATH, {"--nodes", "1-2", "--silent", "2", "--drift", "0", "--link", link,
                                  "--events", events, "--state-file", state});
  const std::string path = sim.SlavePath();
  ASSERT_FALSE(path.empty()) << sim.Stderr();
  char target[256] = {};
  ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(path, target);

  int fd = OpenRaw(link);
  ASSERT_GE(fd, 0);
  // The silent node and the missing one answer nothing, so the first line is node 1's.
  WriteAll(fd, "N02TA*N09TA*N01TB*N01VB0150*N01TB*N01RH*N01TW*");
  EXPECT_EQ(ReadBytes(fd, 18), " 101\r\n 150\r\n 0001\r\n");
  EXPECT_EQ(ReadMore(fd, 200), "");

  // The line outlives the driver closing and re-opening the port.
  close(fd);
  fd = OpenRaw(path);
  ASSERT_GE(fd, 0);
  WriteAll(fd, "noise N01V");
  WriteAll(fd, "B-0020*N01TB*");
  EXPECT_EQ(ReadBytes(fd, 5), "-20\r\n");
  close(fd);

  EXPECT_EQ(sim.Stop(SIGTERM), 0) << sim.Stderr();
  struct stat gone {};
  EXPECT_NE(lstat(link.c_str(), &gone), 0) << "the link outlived the simulator";

  const std::vector<std::string> lines = FileLines(events);
  ASSERT_EQ(lines.size(), 9u);
  const char* const expected[] = {
      "\t\"N02TA*\"\tsilent\t-\tnone\t0\t\"\"",
      "\t\"N09TA*\"\tno-node\t-\tnone\t0\t\"\"",
      "\t\"N01TB*\"\treply\tSET\tnone\t0\t\" 101\\r\\n\"",
      "\t\"N01VB0150*\"\tapplied\tSET=150\tnone\t0\t\"\"",
      "\t\"N01TB*\"\treply\tSET\tnone\t0\t\" 150\\r\\n\"",
      "\t\"N01RH*\"\tapplied\tA2R\tnone\t0\t\"\"",
      "\t\"N01TW*\"\treply\tOST\tnone\t0\t\" 0001\\r\\n\"",
      "\t\"N01VB-0020*\"\tapplied\tSET=-20\tnone\t0\t\"\"",
      "\t\"N01TB*\"\treply\tSET\tnone\t0\t\"-20\\r\\n\"",
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_TRUE(lines[i].starts_with(std::to_string(i + 1) + "\t")) << lines[i];
    EXPECT_TRUE(lines[i].ends_with(expected[i])) << lines[i];
  }
  const std::vector<std::string> nodes = FileLines(state);
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_NE(nodes[0].find("node=1 TMP=21 INP=21 SET=-20 "), std::string::npos) << nodes[0];
  EXPECT_NE(nodes[0].find(" A2R=0"), std::string::npos) << nodes[0];
  EXPECT_NE(nodes[1].find(" A2R=1"), std::string::npos) << nodes[1];
  unlink(events.c_str());
  unlink(state.c_str());
}

TEST(SimProcess, ServesASerialDeviceWithFaults) {
  // A pseudo-terminal of the test's own stands in for the adapter; its slave is the device.
  const Pty adapter;
  ASSERT_TRUE(adapter.ok());
  const int master = adapter.master();
  const std::string device = adapter.path();
  SimProcess sim(TCUDV_SIM_PATH,
                 {"--device", device, "--baud", "19200", "--nodes", "4", "--unanswered", "4:PWR",
                  "--fault-rate", "hash=1", "--seed", "3", "--delay", "300"});
  EXPECT_EQ(sim.SlavePath(), device) << sim.Stderr();
  // Unanswered PWR gives nothing; the hash fault then marks the TMP reply, which is held back
  // by the delay: nothing may come early.
  WriteAll(master, "N04TC*N04TA*");
  EXPECT_EQ(ReadMore(master, 150), "");
  const std::string reply = ReadBytes(master, 4);
  ASSERT_GE(reply.size(), 2u);
  EXPECT_EQ(reply.substr(0, 2), " #");
  EXPECT_EQ(sim.Stop(SIGINT), 0) << sim.Stderr();
}

// An adapter that echoes: every byte sent comes back first, the reply behind it.
TEST(SimProcess, EchoHandsBackEveryByteBeforeTheReply) {
  const Pty adapter;
  ASSERT_TRUE(adapter.ok());
  SimProcess sim(TCUDV_SIM_PATH, {"--device", adapter.path(), "--echo", "--drift", "0"});
  ASSERT_EQ(sim.SlavePath(), adapter.path()) << sim.Stderr();
  WriteAll(adapter.master(), "xN01TA*");
  const std::string expected = "xN01TA* 21\r\n";
  EXPECT_EQ(ReadBytes(adapter.master(), expected.size()), expected);
  EXPECT_EQ(sim.Stop(SIGINT), 0) << sim.Stderr();
}

// A stray line: the reply in time, and an unasked line of four digits within
// the fault delay after the frame, before the reply when it is drawn early.
TEST(SimProcess, StrayLineComesBesideTheReplyWithinTheFaultDelay) {
  const Pty adapter;
  ASSERT_TRUE(adapter.ok());
  SimProcess sim(TCUDV_SIM_PATH, {"--device", adapter.path(), "--drift", "0", "--fault-rate",
                                  "stray=1", "--fault-delay", "200", "--delay", "100"});
  ASSERT_EQ(sim.SlavePath(), adapter.path()) << sim.Stderr();
  for (int frame = 0; frame < 6; ++frame) {
    const auto sent = Clock::now();
    WriteAll(adapter.master(), "N01TA*");
    const std::string lines = ReadBytes(adapter.master(), 12);
    const auto took = Clock::now() - sent;
    ASSERT_EQ(lines.size(), 12u) << lines;
    const size_t reply = lines.find(" 21\r\n");
    ASSERT_NE(reply, std::string::npos) << lines;
    const std::string stray = lines.substr(0, reply) + lines.substr(reply + 5);
    EXPECT_EQ(stray.size(), 7u) << lines;
    EXPECT_EQ(stray.find_first_not_of("0123456789", 1), 5u) << lines;
    EXPECT_LT(took, std::chrono::milliseconds(200) + kPatience / 10) << lines;
  }
  EXPECT_EQ(sim.Stop(SIGINT), 0) << sim.Stderr();
}

TEST(SimProcess, LinkReplacesOnlyADanglingLinkOfAnEarlierSimulator) {
  const std::string link = TempPath("stale");
  ASSERT_EQ(symlink("/dev/pts/999999", link.c_str()), 0);
  {
    SimProcess sim(TCUDV_SIM_PATH, {"--link", link});
    const std::string path = sim.SlavePath();
    char target[256] = {};
    ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0) << sim.Stderr();
    EXPECT_EQ(path, target);
    EXPECT_EQ(sim.Stop(SIGHUP), 0);
  }
  struct stat gone {};
  EXPECT_NE(lstat(link.c_str(), &gone), 0);
}

TEST(SimProcess, LinkRefusesWhatIsNotItsOwnWithTheReason) {
  const std::string file = TempPath("file");
  std::ofstream(file) << "precious";
  const std::string foreign = TempPath("foreign");
  ASSERT_EQ(symlink("/nonexistent/old/pts", foreign.c_str()), 0);
  const std::string live = TempPath("live");
  SimProcess first(TCUDV_SIM_PATH, {"--link", live});
  char firstTarget[256] = {};
  ASSERT_NE(first.SlavePath(), "");
  ASSERT_GT(readlink(live.c_str(), firstTarget, sizeof firstTarget - 1), 0);

  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {file, "exists and is no symlink"},
      {foreign, "is a link to /nonexistent/old/pts, not one a simulator placed"},
      {live, "which is live"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    SimProcess sim(TCUDV_SIM_PATH, {"--link", c.path});
    EXPECT_EQ(sim.Wait(), 2);
    EXPECT_NE(sim.Stderr().find(c.reason), std::string::npos) << sim.Stderr();
  }
  // Nothing was touched: the file keeps its text, each link its target.
  EXPECT_EQ(FileLines(file), std::vector<std::string>{"precious"});
  char target[256] = {};
  ASSERT_GT(readlink(foreign.c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "/nonexistent/old/pts");
  char liveTarget[256] = {};
  ASSERT_GT(readlink(live.c_str(), liveTarget, sizeof liveTarget - 1), 0);
  EXPECT_STREQ(liveTarget, firstTarget);
  EXPECT_EQ(first.Stop(SIGTERM), 0);
  unlink(file.c_str());
  unlink(foreign.c_str());
}

TEST(SimProcess, ExitStatusTellsUsageFromSuccess) {
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {{"--help"}, 0},
      {{"--version"}, 0},
      // Bad usage is 64, as for tcudv.
      {{"--nodes", "0"}, 64},
      {{"--fault-rate", "drop=2"}, 64},
      {{"--bogus"}, 64},
      {{"--set", "1:TMP=99999999"}, 64},
      // A device or file that fails is 2.
      {{"--decimals-file", "/nonexistent/TCUDV.INT"}, 2},
      {{"--device", "/nonexistent/tty"}, 2},
      {{"--device", "/dev/null"}, 2},
      {{"--link", "/nonexistent/dir/link"}, 2},
  };
  for (const Case& c : cases) {
    SimProcess sim(TCUDV_SIM_PATH, c.args);
    const int status = sim.Wait();
    EXPECT_EQ(status, c.status) << c.args[0] << ": " << sim.Stderr();
    if (c.status != 0) {
      EXPECT_NE(sim.Stderr(), "") << c.args[0];
    }
  }
  SimProcess large(TCUDV_SIM_PATH, {"--set", "1:TMP=99999999"});
  EXPECT_EQ(large.Wait(), 64);
  EXPECT_EQ(large.Stderr(),
            "tcudv-sim: --set: 'TMP=99999999': a value is -999999.999 to 999999.999\n"
            "Try 'tcudv-sim --help'.\n");
}

}  // namespace
}  // namespace tcudv::test
