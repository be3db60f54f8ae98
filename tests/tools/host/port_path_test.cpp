// Port names of any length, and the cause of a port that does not open.
#include "ports/port_path.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/pty.h"
#include "support/temp_directory.h"

namespace tcudv::host {
namespace {

// Creates a temporary directory when built and removes it through the shell's rm -rf when
// destroyed, so links made inside it go with it; Path joins a name under that directory.
class Scratch {
 public:
  Scratch() : path_(test::MakeTempDirectory("port_path")) {}
  ~Scratch() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// readlink writes no terminating NUL, so the returned length bounds the string; the buffer keeps
// one byte spare, and a failure (-1) or empty target gives "".
std::string LinkTarget(const std::string& link) {
  char target[4096] = {};
  const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
  return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string();
}

TEST(PortPath, NamesThatFitPassAsGiven) {
  // Names of up to 11 characters pass unchanged with no holder, whether or not they exist:
  // "/tmp/gone" and the 11-character "/dev/ttyS10" included.
  for (const char* name : {"NUL", "ttyUSB0", "pts/3", "/dev/ttyS10", "/tmp/gone"}) {
    SCOPED_TRACE(name);
    const DriverPort port = PreparePort(name);
    EXPECT_EQ(port.name, name);
    EXPECT_EQ(port.holder, nullptr);
  }
  // An empty name gets the same problem text that PortNameProblem gives for it.
  const DriverPort empty = PreparePort("");
  EXPECT_EQ(empty.name, "");
  EXPECT_EQ(empty.problem, "the port name is empty");
}

// The driver may open it from another directory (the tool's, for --gap or --trace).
TEST(PortPath, AShortRelativePathGoesThroughALinkToWhereItLeads) {
  test::TempCurrentDirectory directory;
  std::ofstream("dev0") << "";
  const std::string here = std::filesystem::current_path().string();
  // Even these short relative names get a holder and a link whose target is the current directory
  // joined with the name as written, so "./dev0" is not normalized.
  for (const char* name : {"./dev0", "../"}) {
    SCOPED_TRACE(name);
    const DriverPort port = PreparePort(name);
    ASSERT_NE(port.holder, nullptr) << port.problem;
    EXPECT_EQ(LinkTarget(port.name), here + "/" + name);
  }
}

TEST(PortPath, ALongPathToADeviceUnderDevGivesItsNameThere) {
  Scratch scratch;
  // The link's name is longer than 11 characters; since it leads to /dev/null, the port is named
  // by its name under /dev, "null", and no holder is needed.
  const std::string link = scratch.Path("usb-FTDI_FT232R_USB_UART_A1234567-if00-port0");
  ASSERT_EQ(symlink("/dev/null", link.c_str()), 0);
  const DriverPort port = PreparePort(link);
  EXPECT_EQ(port.name, "null");
  EXPECT_EQ(port.holder, nullptr);
}

TEST(PortPath, AnyOtherLongPathGoesThroughAShortPrivateLinkRemovedAfterwards) {
  Scratch scratch;
  const std::string file = scratch.Path("a-device-somewhere-with-a-long-name");
  std::ofstream(file) << "";
  std::string linkPath;
  std::string directory;
  {
    const DriverPort port = PreparePort(file);
    ASSERT_NE(port.holder, nullptr) << port.problem;
    linkPath = port.name;
    directory = port.holder->Path();
    // The private link has a name of at most 11 characters and lies under /tmp/.
    EXPECT_LE(linkPath.size(), 11u);
    EXPECT_EQ(linkPath.rfind("/tmp/", 0), 0u) << linkPath;
    // It points to the path as given, so that a re-open follows the user's links anew.
    EXPECT_EQ(LinkTarget(linkPath), file);
    struct stat info {};
    ASSERT_EQ(stat(directory.c_str(), &info), 0);
    // Only the owner may enter the link's directory: the permission bits must be exactly 0700.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
  struct stat gone {};
  // lstat is used rather than stat, so a link that still existed would be seen even if its target
  // were gone; both the link and its directory must be removed.
  EXPECT_NE(lstat(linkPath.c_str(), &gone), 0);
  EXPECT_NE(lstat(directory.c_str(), &gone), 0);
}

TEST(PortPath, ALongPathThatDoesNotExistIsNamedSo) {
  // The path is too long to pass as given and leads nowhere, so no name is produced and cannotOpen
  // is set.
  const DriverPort port = PreparePort("/dev/serial/by-id/usb-nothing-plugged-in-if00");
  EXPECT_EQ(port.name, "");
  EXPECT_TRUE(port.cannotOpen);
  EXPECT_EQ(port.problem, "it does not exist");
}

TEST(PortPath, TheCauseOfAPortThatDoesNotOpen) {
  Scratch scratch;
  const std::string dangling = scratch.Path("dangling");
  ASSERT_EQ(symlink("/dev/ttyNOTHING9", dangling.c_str()), 0);
  const std::string file = scratch.Path("file");
  std::ofstream(file) << "x";

  // A pseudo-terminal whose slave another program holds locked, as the driver locks a port.
  const test::Pty locked(test::Pty::Slave::kHeld);
  ASSERT_TRUE(locked.ok());
  const std::string slave = locked.path();
  // The test takes an exclusive non-blocking flock on the slave's descriptor and requires it to
  // succeed, so the slave stays locked while the cases below run.
  ASSERT_EQ(flock(locked.slave(), LOCK_EX | LOCK_NB), 0);

  const struct {
    std::string name;
    std::string cause;
  } cases[] = {
      {"/nonexist/x", "it does not exist"},
      {"ttyNOTHING9", "it does not exist"},  // under /dev, as the driver takes it
      {dangling, "it is a link to /dev/ttyNOTHING9, which does not exist"},
      {file, "it is not a terminal device"},
      {slave, "it is in use by another program"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WhyPortDoesNotOpen(c.name), c.cause);
  }

  // Joining the group is advised only where it helps and harms nothing.
  EXPECT_EQ(PermissionAdvice(false, "dialout", true),
            "permission denied: your user may not read and write it; it belongs to the group "
            "'dialout' (sudo adduser $USER dialout, then log in again)");
  const std::string administrator =
      "; have the administrator give it to a group for serial ports, as dialout, with a udev rule "
      "(GROUP=\"dialout\", MODE=\"0660\")";
  EXPECT_EQ(PermissionAdvice(true, "root", true),
            "permission denied: your user may not read and write it, its group is 'root', which "
            "no user should join" +
                administrator);
  EXPECT_EQ(PermissionAdvice(false, "uucp", false),
            "permission denied: your user may not read and write it, nor may its group 'uucp'" +
                administrator);

  // Root opens anything, so the permission check needs another user.
  if (geteuid() != 0) {
    // With every permission bit cleared, the cause must begin with "permission denied"; rfind from
    // position 0 checks for that prefix.
    chmod(file.c_str(), 0);
    EXPECT_EQ(WhyPortDoesNotOpen(file).rfind("permission denied", 0), 0u);
  }
}

}  // namespace
}  // namespace tcudv::host
