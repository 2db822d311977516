// The IPC channel's Unix-domain sockets for real, in folders of the test's own: the private
// folder and what it refuses, a stale socket replaced while nothing else at the path is
// touched, and a link's sends, answers and time limits.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "platform/posix/unix_ipc.h"
#include "support/temporary_directory.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st.st_mode;
}

// A socket file at the path that nobody listens on, as a program that died leaves it.
void LeaveStaleSocket(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(fd);
}

// ---------------------------------------------------------------- the private folder

struct FolderCase {
  const char* name;
  // Prepares the runtime folder (given as "rt" in the base) and the temporary one ("tmp").
  void (*prepare)(const fs::path& base);
  bool runtimeGiven;
  const char* expectedPath;  // relative to the base; empty: refused
  bool otherUser = false;    // gives a file to another user
};

void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

class IpcFolder : public testing::TestWithParam<FolderCase> {};

TEST_P(IpcFolder, IsTheUsersOwnOrRefused) {
  const FolderCase& c = GetParam();
  if (c.otherUser && geteuid() != 0) GTEST_SKIP() << "only root can give a folder away";
  test::TemporaryDirectory base;
  fs::create_directory(base.Path() / "tmp");
  c.prepare(base.Path());
  const std::string runtime = (base.Path() / "rt").string();
  const IpcDirectory found = FindIpcDirectory(c.runtimeGiven ? runtime.c_str() : nullptr,
                                              geteuid(), (base.Path() / "tmp").string(), true);
  if (*c.expectedPath == '\0') {
    EXPECT_EQ(found.path, "");
    EXPECT_FALSE(found.problem.empty());
    return;
  }
  EXPECT_EQ(found.path, (base.Path() / c.expectedPath).string()) << found.problem;
  EXPECT_EQ(ModeOf(found.path) & 07777, 0700u);
}

const std::string kOwnFolder = "tmp/zel-ipc-" + std::to_string(geteuid());

INSTANTIATE_TEST_SUITE_P(
    Folders, IpcFolder,
    testing::Values(
        FolderCase{"TheRuntimeFolder",
                   [](const fs::path& b) { mkdir((b / "rt").c_str(), 0700); }, true,
                   "rt/zel-ipc"},
        FolderCase{"NoRuntimeFolderGiven", [](const fs::path&) {}, false, kOwnFolder.c_str()},
        FolderCase{"ARuntimeFolderOpenToOthers",
                   [](const fs::path& b) {
                     mkdir((b / "rt").c_str(), 0700);
                     chmod((b / "rt").c_str(), 0755);
                   },
                   true, kOwnFolder.c_str()},
        FolderCase{"ARuntimeFolderThatIsALink",
                   [](const fs::path& b) {
                     mkdir((b / "elsewhere").c_str(), 0700);
                     fs::create_directory_symlink(b / "elsewhere", b / "rt");
                   },
                   true, kOwnFolder.c_str()},
        FolderCase{"AFolderOfAnotherUser",
                   [](const fs::path& b) {
                     const fs::path own = b / kOwnFolder;
                     mkdir(own.c_str(), 0700);
                     ASSERT_EQ(chown(own.c_str(), kNobody, kNobody), 0);
                   },
                   false, "", true},
        FolderCase{"AFolderOpenToOthers",
                   [](const fs::path& b) {
                     mkdir((b / kOwnFolder).c_str(), 0700);
                     chmod((b / kOwnFolder).c_str(), 0777);
                   },
                   false, ""},
        FolderCase{"ALinkPlantedForTheFolder",
                   [](const fs::path& b) {
                     mkdir((b / "planted").c_str(), 0700);
                     fs::create_directory_symlink(b / "planted", b / kOwnFolder);
                   },
                   false, ""},
        FolderCase{"AFileInItsPlace",
                   [](const fs::path& b) { std::ofstream(b / kOwnFolder) << "x"; }, false, ""}),
    [](const testing::TestParamInfo<FolderCase>& param) { return std::string(param.param.name); });

// ---------------------------------------------------------------- names

class UnixListen : public testing::Test {
 protected:
  std::unique_ptr<UnixListenSocket> Open(const std::string& name) {
    result = IpcListenResult::Unavailable;
    problem.clear();
    return UnixListenSocket::Open(folder.Path().string(), name, &result, &problem);
  }
  std::string Path(const char* name) const { return folder.Path(name); }

  test::TemporaryDirectory folder;
  IpcListenResult result = IpcListenResult::Unavailable;
  std::string problem;
};

TEST_F(UnixListen, ASocketForTheUserAloneThatGoesWithIt) {
  {
    auto socket = Open("zel");
    ASSERT_NE(socket, nullptr) << problem;
    EXPECT_EQ(result, IpcListenResult::Listening);
    EXPECT_TRUE(S_ISSOCK(ModeOf(Path("zel"))));
    EXPECT_EQ(ModeOf(Path("zel")) & 07777, 0600u);
    EXPECT_EQ(Open("zel"), nullptr);
    EXPECT_EQ(result, IpcListenResult::NameTaken) << "a live server keeps its name";
    EXPECT_TRUE(fs::exists(Path("zel")));
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(Path("zel"))));
}

TEST_F(UnixListen, AStaleSocketIsReplaced) {
  LeaveStaleSocket(Path("zel"));
  auto socket = Open("zel");
  ASSERT_NE(socket, nullptr) << problem;
  EXPECT_EQ(result, IpcListenResult::Listening);
}

TEST_F(UnixListen, NothingElseAtThePathIsTouched) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a socket away";
  std::ofstream(Path("file")) << "keep";
  std::ofstream(Path("target")) << "keep";
  fs::create_symlink(Path("target"), Path("link"));
  LeaveStaleSocket(Path("foreign"));
  ASSERT_EQ(lchown(Path("foreign").c_str(), kNobody, kNobody), 0);
  for (const char* name : {"file", "link", "foreign"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Open(name), nullptr);
    EXPECT_EQ(result, IpcListenResult::Unavailable);
    EXPECT_NE(problem.find("left as it is"), std::string::npos) << problem;
  }
  std::string text;
  std::ifstream(Path("file")) >> text;
  EXPECT_EQ(text, "keep");
  EXPECT_TRUE(fs::is_symlink(Path("link")));
  std::ifstream(Path("target")) >> text;
  EXPECT_EQ(text, "keep");
  EXPECT_TRUE(S_ISSOCK(ModeOf(Path("foreign"))));
}

TEST_F(UnixListen, ASocketThatTookThePlaceIsNotRemoved) {
  auto socket = Open("zel");
  ASSERT_NE(socket, nullptr);
  unlink(Path("zel").c_str());
  LeaveStaleSocket(Path("zel"));
  socket.reset();
  EXPECT_TRUE(S_ISSOCK(ModeOf(Path("zel"))));
}

TEST_F(UnixListen, ANameThatIsNoServiceNameIsRefused) {
  for (const char* name : {"../escape", "a/b", ".lock", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Open(name), nullptr);
  }
  EXPECT_FALSE(fs::exists(folder.Path().parent_path() / "escape"));
}

// ---------------------------------------------------------------- connections

// The user's runtime folder is one of the test's own while it runs.
class UnixConnect : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old;
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    const IpcDirectory directory = UserIpcDirectory(true);
    ASSERT_FALSE(directory.path.empty()) << directory.problem;
    IpcListenResult result;
    std::string problem;
    listener = UnixListenSocket::Open(directory.path, "zel-test", &result, &problem);
    ASSERT_NE(listener, nullptr) << problem;
  }
  void TearDown() override {
    listener.reset();
    if (saved_) {
      setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
  }
  int AcceptWithin(int ms) {
    for (int waited = 0; waited < ms; waited += 5) {
      if (const int fd = listener->Accept(); fd >= 0) return fd;
      usleep(5000);
    }
    return -1;
  }

  test::TemporaryDirectory runtime;
  std::unique_ptr<UnixListenSocket> listener;
  UnixIpcConnector connector;

 private:
  std::optional<std::string> saved_;
};

TEST_F(UnixConnect, BytesGoBothWaysAndThePeerIsTheUser) {
  std::string problem;
  auto link = connector.Connect("ZEL-TEST", 1000, &problem);
  ASSERT_NE(link, nullptr) << problem;
  const int server = AcceptWithin(1000);
  ASSERT_GE(server, 0);
  EXPECT_EQ(PeerUserId(server), geteuid());
  const std::string request = "ZELIPC/1 CONNECT ZelScript - 0\n";
  ASSERT_TRUE(link->Send(reinterpret_cast<const std::uint8_t*>(request.data()), request.size(),
                         1000));
  std::uint8_t buffer[64];
  long got = 0;
  for (int i = 0; i < 100 && got == 0; ++i) {
    got = ReadWithoutWaiting(server, buffer, sizeof buffer);
    if (got == 0) usleep(1000);
  }
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(got)),
            request);
  EXPECT_EQ(ReadWithoutWaiting(server, buffer, sizeof buffer), 0) << "nothing more waits";
  EXPECT_EQ(link->Receive(buffer, sizeof buffer, 50), 0) << "no answer within the time";
  EXPECT_EQ(WriteWithoutWaiting(server, reinterpret_cast<const std::uint8_t*>("OK"), 2), 2);
  EXPECT_EQ(link->Receive(buffer, sizeof buffer, 1000), 2);
  close(server);
  EXPECT_EQ(link->Receive(buffer, sizeof buffer, 1000), -1) << "the server went";
}

TEST_F(UnixConnect, TheNamesServedAreTheLiveOnes) {
  const std::string folder = UserIpcDirectory(false).path;
  LeaveStaleSocket(folder + "/zel-dead");
  EXPECT_EQ(connector.ServedNames(), std::vector<std::string>{"zel-test"});
  std::string problem;
  EXPECT_EQ(connector.Connect("zel-dead", 200, &problem), nullptr);
  EXPECT_NE(problem.find("any longer"), std::string::npos) << problem;
  EXPECT_EQ(connector.Connect("zel-none", 200, &problem), nullptr);
  EXPECT_NE(problem.find("is not there"), std::string::npos) << problem;
}

TEST_F(UnixConnect, AWriteToAClosedPeerFailsWithoutASignal) {
  std::string problem;
  auto link = connector.Connect("zel-test", 1000, &problem);
  ASSERT_NE(link, nullptr);
  const int server = AcceptWithin(1000);
  link.reset();
  std::uint8_t buffer[8];
  EXPECT_EQ(ReadWithoutWaiting(server, buffer, sizeof buffer), -1);
  long written = 0;
  for (int i = 0; i < 3 && written >= 0; ++i) {
    written = WriteWithoutWaiting(server, reinterpret_cast<const std::uint8_t*>("x"), 1);
  }
  EXPECT_EQ(written, -1);
  close(server);
}

}  // namespace
}  // namespace zel
