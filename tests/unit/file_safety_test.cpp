// The data file and the corrected file under odd names, links, odd files,
// signals, failing system calls and a console that closes early, on the built
// binary. Every case leaves the data file's bytes as they were, and the
// corrected file absent, the older one, or whole.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/textline.hpp"
#include "support/readback.hpp"
#include "support/session.hpp"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const std::string kFilePrompt = " FILE NAME TO EXAMINE (/ TO EXIT)           ==> ";
const std::string kNotAFile = " NOT A REGULAR FILE (A DIRECTORY, DEVICE, FIFO OR SOCKET): ";
const std::string kInputEnded = "ringex: console input ended before the dialogue did; no corrected file was written\n";
// File name, Return at the layout prompt, no spline, no pick, Return at the farewell.
std::string wholeRun(const std::string& name) { return name + "\n\nn\n\n\n"; }

enum class Cor { Absent, Older, Whole };
const std::string kOlder = "an older corrected file\n";

// The names in dir, the session's own files left out.
std::set<std::string> names(const std::string& dir) {
  std::set<std::string> n;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name != ".stdin" && name != ".stdout" && name != ".stderr") n.insert(name);
  }
  return n;
}

// A fresh directory with a copy of ca533.rwl.
std::string withData() {
  const std::string dir = freshDir("ringex-safety");
  copyReal("ca533.rwl", dir);
  return dir;
}

// The data file in dir is byte for byte the real file `source`, the corrected
// file `cor` is as `want` says (whole: it reads back as the real file), and no
// other file has appeared.
void expectSafe(const std::string& dir, const std::string& data, const std::string& source, const std::string& cor,
                Cor want, const std::set<std::string>& before) {
  EXPECT_TRUE(readFile(dir + "/" + data) == readFile(realPath(source))) << "the data file changed";
  const std::string path = dir + "/" + cor;
  std::set<std::string> after = names(dir);
  std::set<std::string> expected = before;
  switch (want) {
    case Cor::Absent:
      EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
      break;
    case Cor::Older:
      EXPECT_EQ(readFile(path), kOlder);
      break;
    case Cor::Whole: {
      expected.insert(cor);
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
      const std::string text = readFile(path);
      EXPECT_EQ(text.substr(0, text.find("\r\n")), "CORRECTED RING-WIDTH DATA: " + platform::padTo(cor, 40));
      const ReadBack back = readBack(path), original = readBack(realPath(source));
      EXPECT_FALSE(back.end);
      EXPECT_EQ(back.ids, original.ids);
      EXPECT_EQ(back.first, original.first);
      EXPECT_EQ(back.last, original.last);
      EXPECT_TRUE(back.milli == original.milli) << "values differ";
      break;
    }
  }
  EXPECT_EQ(after, expected) << "files left behind";
}

}  // namespace

TEST(FileSafety, NamesThatOpenNoRegularFileAreRefusedAndAskedAgain) {
  struct Case {
    const char* what;
    std::string typed;
    std::string shown;
    std::function<void(const std::string&)> setUp;
  } cases[] = {
      {"NUL", std::string("ca533.rwl\0", 10), " FILE NOT FOUND: " + platform::padTo(std::string("ca533.rwl\0", 10), 40),
       {}},
      {"NUL, then x", std::string("ca533.rwl\0x", 11),
       " FILE NOT FOUND: " + platform::padTo(std::string("ca533.rwl\0x", 11), 40), {}},
      {"FIFO", "pipe.rwl", kNotAFile + "pipe.rwl", [](const std::string& d) { mkfifo((d + "/pipe.rwl").c_str(), 0644); }},
      {"directory", "trees.rwl", kNotAFile + "trees.rwl",
       [](const std::string& d) { fs::create_directory(d + "/trees.rwl"); }},
      {"/dev/null", "null.rwl", kNotAFile + "null.rwl",
       [](const std::string& d) { fs::create_symlink("/dev/null", d + "/null.rwl"); }},
  };
  for (const auto& c : cases) {
    for (bool writer : {false, true}) {
      if (writer && c.what != std::string("FIFO")) continue;
      SCOPED_TRACE(std::string(c.what) + (writer ? " with a writer" : ""));
      const std::string dir = withData();
      if (c.setUp) c.setUp(dir);
      int fd = -1;
      if (writer) {
        // Held open for writing, with the first lines of a real file in it.
        fd = open((dir + "/pipe.rwl").c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        const std::string head = readFile(realPath("ca533.rwl")).substr(0, 4096);
        ASSERT_EQ(write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
      }
      const std::set<std::string> before = names(dir);
      const Session s = runSession(c.typed + "\n/\n\n", dir, {}, 10);
      if (fd >= 0) close(fd);
      EXPECT_FALSE(s.timedOut);
      EXPECT_EQ(s.status, 0);
      const auto lines = splitLines(s.out);
      const int shown = findLine(lines, c.shown);
      EXPECT_NE(shown, -1) << s.out;
      EXPECT_EQ(countOf(s.out, kFilePrompt), 2);
      EXPECT_EQ(findPrefix(lines, kFilePrompt + "/", shown), shown + 3) << s.out;
      EXPECT_TRUE(s.out.ends_with(" HASTA LA BYE BYE, BABY!\n\n"));
      expectSafe(dir, "ca533.rwl", "ca533.rwl", std::string(c.typed.c_str()) + "_COR", Cor::Absent, before);
      fs::remove_all(dir);
    }
  }
}

TEST(FileSafety, AnEarlierCorrectedFileThatIsALinkIsReplacedOrTheRunRefuses) {
  struct Case {
    const char* what;
    std::string typed, data;  // the typed name; the file that holds the data
    std::function<void(const std::string&)> setUp;
    int status;
    Cor cor;
    std::string message;
  } cases[] = {
      {"symbolic link to the data file", "ca533.rwl", "ca533.rwl",
       [](const std::string& d) { fs::create_symlink("ca533.rwl", d + "/ca533.rwl_COR"); }, 0, Cor::Whole, ""},
      {"symbolic link to another file", "ca533.rwl", "ca533.rwl",
       [](const std::string& d) {
         writeFile(d + "/other.txt", kOlder);
         fs::create_symlink("other.txt", d + "/ca533.rwl_COR");
       },
       0, Cor::Whole, ""},
      {"hard link to the data file", "ca533.rwl", "ca533.rwl",
       [](const std::string& d) { fs::create_hard_link(d + "/ca533.rwl", d + "/ca533.rwl_COR"); }, 1, Cor::Absent,
       " *** The corrected file ca533.rwl_COR is the data file itself: nothing is written"},
      {"typed name a symbolic link to the corrected name", "link.rwl", "link.rwl_COR",
       [](const std::string& d) {
         fs::rename(d + "/ca533.rwl", d + "/link.rwl_COR");
         fs::create_symlink("link.rwl_COR", d + "/link.rwl");
       },
       1, Cor::Absent, " *** The corrected file link.rwl_COR is the data file itself: nothing is written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = withData();
    c.setUp(dir);
    const std::set<std::string> before = names(dir);
    const Session s = runSession(wholeRun(c.typed), dir);
    EXPECT_EQ(s.status, c.status) << s.out;
    const std::string cor = c.typed + "_COR";
    if (c.message.empty()) {
      EXPECT_TRUE(s.out.ends_with(" HASTA LA BYE BYE, BABY!\n\n")) << s.out;
      std::set<std::string> others = before;
      others.erase(cor);
      expectSafe(dir, c.data, "ca533.rwl", cor, c.cor, others);
      if (fs::exists(dir + "/other.txt")) {
        EXPECT_EQ(readFile(dir + "/other.txt"), kOlder);
      }
    } else {
      EXPECT_TRUE(s.out.ends_with(c.message + "\n")) << s.out;
      EXPECT_EQ(countOf(s.out, "HASTA LA BYE BYE"), 0);
      // The link stands as it stood; the data under it is untouched.
      EXPECT_EQ(names(dir), before);
      EXPECT_TRUE(readFile(dir + "/" + c.data) == readFile(realPath("ca533.rwl"))) << "the data file changed";
      EXPECT_EQ(fs::hard_link_count(dir + "/" + c.data), c.data == c.typed ? 2u : 1u);
    }
    fs::remove_all(dir);
  }
}

namespace {

// strace and its arguments before the binary. LeakSanitizer (of the sanitizer
// build) cannot work under a tracer; faults are left to the run's own handling.
std::vector<std::string> strace(std::vector<std::string> args) {
  args.insert(args.begin(), {"strace", "-E", "ASAN_OPTIONS=detect_leaks=0:handle_segv=0:handle_sigbus=0:handle_sigfpe=0"});
  return args;
}

// The run of wholeRun("ca533.rwl") traced, once: the ordinal, among all its
// write calls, of the second write to the temporary corrected file.
int secondWriteToTheCorrectedFile() {
  static const int ordinal = [] {
    const std::string dir = withData();
    const Session s = runSession(wholeRun("ca533.rwl"), dir, {}, 60, {strace({"-o", "trace", "-e", "trace=openat,write"}), {}});
    if (s.status != 0) return -1;
    std::istringstream trace(readFile(dir + "/trace"));
    std::string fd, line;
    int writes = 0, toTemp = 0;
    while (std::getline(trace, line)) {
      if (line.starts_with("openat(") && line.find("\"ca533.rwl_COR.") != std::string::npos &&
          line.find("O_EXCL") != std::string::npos) {
        fd = line.substr(line.rfind("= ") + 2);
      } else if (line.starts_with("write(")) {
        ++writes;
        if (!fd.empty() && line.starts_with("write(" + fd + ",") && ++toTemp == 2) break;
      }
    }
    fs::remove_all(dir);
    return toTemp == 2 ? writes : -1;
  }();
  return ordinal;
}

}  // namespace

TEST(FileSafety, ASignalOrAFailureWhileTheCorrectedFileIsWrittenLeavesTheOlderOneOrTheWholeNewOne) {
  const int midWrite = secondWriteToTheCorrectedFile();
  ASSERT_GT(midWrite, 0) << "the corrected file is not written in several calls";
  // No core file in the run's folder from the signals that leave one.
  rlimit core{};
  ASSERT_EQ(getrlimit(RLIMIT_CORE, &core), 0);
  const rlimit oldCore = core;
  core.rlim_cur = 0;
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &core), 0);
  struct Case {
    std::string syscall;
    int when;            // the call of that syscall that it hits; 0: the first
    std::string action;  // what strace does there
    int status;          // -1: ended by a signal
    Cor cor;
    std::string message;
    int signal = 0;                  // the signal that ends it
    std::vector<std::string> under = {};  // what the run (and strace) runs under
  };
  std::vector<Case> cases;
  struct Sig {
    const char* name;
    int number;
  };
  for (const Sig& sig : {Sig{"SIGINT", SIGINT}, Sig{"SIGTERM", SIGTERM}, Sig{"SIGHUP", SIGHUP}}) {
    const std::string action = std::string("signal=") + sig.name;
    // Just created, half written, written out but not in place, renamed.
    cases.push_back({"fchmod", 0, action, 128 + sig.number, Cor::Older, ""});
    cases.push_back({"write", midWrite, action, 128 + sig.number, Cor::Older, ""});
    cases.push_back({"fsync", 0, action, 128 + sig.number, Cor::Older, ""});
    cases.push_back({"rename", 0, action, 128 + sig.number, Cor::Whole, ""});
  }
  cases.push_back({"write", midWrite, "error=ENOSPC", 1, Cor::Older,
                   " *** Write error on ca533.rwl_COR: No space left on device"});
  cases.push_back({"fsync", 0, "error=EIO", 1, Cor::Older,
                   " *** Cannot write the corrected file ca533.rwl_COR: Input/output error"});
  cases.push_back({"rename", 0, "error=EACCES", 1, Cor::Older,
                   " *** Cannot write the corrected file ca533.rwl_COR: Permission denied"});
  // Any other signal that ends the process ends it as it would, without the
  // temporary file; a file past the size limit is a write error.
  for (const Sig& sig : {Sig{"SIGPIPE", SIGPIPE}, Sig{"SIGUSR1", SIGUSR1}, Sig{"SIGALRM", SIGALRM}, Sig{"SIGBUS", SIGBUS},
                         Sig{"SIGSEGV", SIGSEGV}, Sig{"SIGFPE", SIGFPE}, Sig{"SIGILL", SIGILL}, Sig{"SIGTRAP", SIGTRAP},
                         Sig{"SIGSYS", SIGSYS}})
    cases.push_back({"write", midWrite, std::string("signal=") + sig.name, -1, Cor::Older, "", sig.number});
  cases.push_back({"", 0, "", 1, Cor::Older, " *** Write error on ca533.rwl_COR: File too large", 0,
                   {"sh", "-c", "ulimit -f 100 && exec \"$0\""}});
  for (const Case& c : cases) {
    const std::string inject =
        c.syscall.empty() ? "" : "inject=" + c.syscall + ":" + c.action + (c.when > 0 ? ":when=" + std::to_string(c.when) : "");
    SCOPED_TRACE(inject.empty() ? c.under.back() : inject);
    const std::string dir = withData();
    writeFile(dir + "/ca533.rwl_COR", kOlder);
    const std::set<std::string> before = names(dir);
    std::vector<std::string> under = c.under;
    if (!inject.empty())
      for (const std::string& arg : strace({"-o", "/dev/null", "-e", inject})) under.push_back(arg);
    const Session s = runSession(wholeRun("ca533.rwl"), dir, {}, 60, {under, {}});
    EXPECT_EQ(s.status, c.status) << s.out << s.err;
    EXPECT_EQ(s.signal, c.signal);
    // An interruption says whether the corrected file stands.
    if (c.status > 128) {
      EXPECT_NE(s.err.find("ringex: the run was interrupted (" + c.action.substr(7) + "); " +
                           (c.cor == Cor::Whole ? "the corrected file ca533.rwl_COR was written\n"
                                                : "no corrected file was written\n")),
                std::string::npos)
          << s.err;
    }
    if (!c.message.empty()) {
      EXPECT_TRUE(s.out.ends_with(c.message + "\n")) << s.out;
    }
    expectSafe(dir, "ca533.rwl", "ca533.rwl", "ca533.rwl_COR", c.cor, before);
    fs::remove_all(dir);
  }
  setrlimit(RLIMIT_CORE, &oldCore);
}

TEST(FileSafety, AnUnfinishedCorrectedFileThatCannotBeRemovedIsNamed) {
  // The write fails, and so does the removal of the temporary file (a file
  // system that went read-only): the file that stands is named.
  const std::string dir = withData();
  writeFile(dir + "/ca533.rwl_COR", kOlder);
  const std::string inject = "inject=write:error=ENOSPC:when=" + std::to_string(secondWriteToTheCorrectedFile());
  const Session s = runSession(wholeRun("ca533.rwl"), dir, {}, 60,
                               {strace({"-o", "/dev/null", "-e", inject, "-e", "inject=unlink:error=EROFS"}), {}});
  EXPECT_EQ(s.status, 1);
  std::set<std::string> left = names(dir);
  left.erase("ca533.rwl");
  left.erase("ca533.rwl_COR");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(s.out.ends_with(" *** Write error on ca533.rwl_COR: No space left on device\n"
                              " *** The unfinished file " + *left.begin() +
                              " could not be removed: Read-only file system\n"))
      << s.out;
  EXPECT_EQ(readFile(dir + "/ca533.rwl_COR"), kOlder);
  EXPECT_TRUE(readFile(dir + "/ca533.rwl") == readFile(realPath("ca533.rwl"))) << "the data file changed";
  fs::remove_all(dir);
}

TEST(FileSafety, AByteOrderMarkIsPassedOver) {
  // The same run on ca533.rwl and on a copy that begins with a UTF-8 byte-order
  // mark: the same guess, preview, list and corrected file.
  const std::string plain = withData(), marked = freshDir("ringex-bom");
  writeFile(marked + "/ca533.rwl", "\xEF\xBB\xBF" + readFile(realPath("ca533.rwl")));
  const Session a = runSession(wholeRun("ca533.rwl"), plain), b = runSession(wholeRun("ca533.rwl"), marked);
  ASSERT_EQ(a.status, 0) << a.out;
  EXPECT_EQ(b.status, 0);
  EXPECT_NE(findLine(splitLines(b.out), "          1  CAM011     1530   1983    454"), -1) << b.out;
  EXPECT_EQ(b.out, a.out);
  EXPECT_TRUE(readFile(marked + "/ca533.rwl_COR") == readFile(plain + "/ca533.rwl_COR"));
  fs::remove_all(plain);
  fs::remove_all(marked);
}

TEST(FileSafety, ConsoleInputThatEndsEarlyIsReportedWithStatusThree) {
  struct Case {
    const char* what;
    std::string file, typed;
    int status;
    Cor cor;
  } cases[] = {
      {"at the layout prompt", "ca533.rwl", "ca533.rwl\n", 3, Cor::Absent},
      {"in the middle of a line", "ca533.rwl", "ca533.rwl\n\nn\n3", 3, Cor::Absent},
      {"at HIT RETURN TO CONTINUE", "ca533.rwl", "ca533.rwl\n\nn\n3\n\n", 3, Cor::Absent},
      {"at the examination prompt", "ca533.rwl", "ca533.rwl\n\nn\n3\n\n\nc\n", 3, Cor::Absent},
      // The dialogue's own ends: the wait for Return keeps their status.
      {"after the farewell at the file-name prompt", "ca533.rwl", "/\n", 0, Cor::Absent},
      {"after the farewell with the corrected file", "ca533.rwl", "ca533.rwl\n\nn\n\n", 0, Cor::Whole},
      {"after Q", "ca533.rwl", "ca533.rwl\n\nn\n3\n\n\nc\nq\n", 0, Cor::Absent},
      {"after a reading failure", "ca667.rwl", "ca667.rwl\n\n", 1, Cor::Absent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = withData();
    copyReal(c.file, dir);
    const std::set<std::string> before = names(dir);
    const Session s = runSession(c.typed, dir, {{"DISPLAY", ""}});
    EXPECT_EQ(s.status, c.status) << s.out;
    EXPECT_EQ(s.err.find(kInputEnded) != std::string::npos, c.status == 3) << s.err;
    expectSafe(dir, c.file, c.file, c.file + "_COR", c.cor, before);
    fs::remove_all(dir);
  }
}

TEST(FileSafety, ACorrectedNameThatCannotBeLookedAtIsNotWritten) {
  // The typed name is a link to link.rwl_COR, which holds the data: when the
  // look at link.rwl_COR fails, it is not taken for another file and replaced.
  const std::string dir = withData();
  fs::rename(dir + "/ca533.rwl", dir + "/link.rwl_COR");
  fs::create_symlink("link.rwl_COR", dir + "/link.rwl");
  const std::vector<std::string> traced = strace({"-o", "trace", "-P", "link.rwl_COR", "-e", "trace=newfstatat,lstat"});
  ASSERT_EQ(runSession(wholeRun("link.rwl"), dir, {}, 60, {traced, {}}).status, 1);
  // The ordinal of the look at the entry itself, the link not followed.
  std::istringstream trace(readFile(dir + "/trace"));
  int calls = 0, look = 0;
  for (std::string line; std::getline(trace, line) && look == 0;) {
    if (line.starts_with("+++")) break;
    ++calls;
    if (line.find("\"link.rwl_COR\"") != std::string::npos &&
        (line.starts_with("lstat(") || line.find("AT_SYMLINK_NOFOLLOW") != std::string::npos))
      look = calls;
  }
  ASSERT_GT(look, 0) << readFile(dir + "/trace");
  fs::remove(dir + "/trace");
  const std::set<std::string> before = names(dir);
  const std::string inject = "inject=newfstatat,lstat:error=EIO:when=" + std::to_string(look);
  const Session s = runSession(wholeRun("link.rwl"), dir, {}, 60,
                               {strace({"-o", "/dev/null", "-P", "link.rwl_COR", "-e", "trace=newfstatat,lstat", "-e", inject}), {}});
  EXPECT_EQ(s.status, 1) << s.out;
  EXPECT_TRUE(s.out.ends_with(" *** Cannot create the corrected file link.rwl_COR: Input/output error\n")) << s.out;
  EXPECT_EQ(names(dir), before);
  EXPECT_TRUE(readFile(dir + "/link.rwl_COR") == readFile(realPath("ca533.rwl"))) << "the data file changed";
  fs::remove_all(dir);
}

TEST(FileSafety, APlotFileNameThatIsALinkOrNoFileIsReplacedAndTheDataFileNeverWritten) {
  const std::string plot = "ca533.rwl_DATA.PLTS";
  struct Case {
    const char* what;
    std::string typed, data;  // the typed name; the file that holds the data
    std::function<void(const std::string&)> setUp;
    std::string refusal;      // empty: the plot is saved
  } cases[] = {
      {"symbolic link to the data file", "ca533.rwl", "ca533.rwl",
       [&](const std::string& d) { fs::create_symlink("ca533.rwl", d + "/" + plot); }, ""},
      {"symbolic link to another file", "ca533.rwl", "ca533.rwl",
       [&](const std::string& d) {
         writeFile(d + "/other.txt", kOlder);
         fs::create_symlink("other.txt", d + "/" + plot);
       },
       ""},
      {"dangling symbolic link", "ca533.rwl", "ca533.rwl",
       [&](const std::string& d) { fs::create_symlink("nowhere", d + "/" + plot); }, ""},
      {"FIFO", "ca533.rwl", "ca533.rwl", [&](const std::string& d) { mkfifo((d + "/" + plot).c_str(), 0644); }, ""},
      {"hard link to the data file", "ca533.rwl", "ca533.rwl",
       [&](const std::string& d) { fs::create_hard_link(d + "/ca533.rwl", d + "/" + plot); },
       "it is the data file itself"},
      {"typed name a symbolic link to the plot file name", "link.rwl", "link.rwl_DATA.PLTS",
       [](const std::string& d) {
         fs::rename(d + "/ca533.rwl", d + "/link.rwl_DATA.PLTS");
         fs::create_symlink("link.rwl_DATA.PLTS", d + "/link.rwl");
       },
       "it is the data file itself"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = withData();
    c.setUp(dir);
    const std::string name = c.typed + "_DATA.PLTS";
    // To the first plot, a save, on to the end without a correction.
    const Session s = runSession(c.typed + "\n\nn\n3\n\n\ns\nc\n\n\n\n", dir, {{"DISPLAY", ""}}, 20);
    EXPECT_FALSE(s.timedOut);
    EXPECT_EQ(s.status, 0) << s.out;
    EXPECT_TRUE(s.out.ends_with(" HASTA LA BYE BYE, BABY!\n\n")) << s.out;
    EXPECT_TRUE(readFile(dir + "/" + c.data) == readFile(realPath("ca533.rwl"))) << "the data file changed";
    if (c.refusal.empty()) {
      ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(dir + "/" + name)));
      EXPECT_EQ(readFile(dir + "/" + name).rfind("%!PS-Adobe", 0), 0u);
      EXPECT_FALSE(fs::exists(dir + "/nowhere"));
      if (fs::exists(dir + "/other.txt")) {
        EXPECT_EQ(readFile(dir + "/other.txt"), kOlder);
      }
    } else {
      EXPECT_NE(s.out.find("             *** Cannot create the plot file " + name + ": " + c.refusal + "\n"),
                std::string::npos)
          << s.out;
    }
    fs::remove_all(dir);
  }
}

TEST(FileSafety, AStandardOutputThatCannotBeWrittenIsNoCleanEnd) {
  // The dialogue goes on to its end and the corrected file is written; the
  // lost transcript is said on standard error and in the status.
  struct Case {
    const char* what;
    std::string redirect, typed, reason;
    int status;
    Cor cor;
  } cases[] = {
      {"a full disk", ">/dev/full", wholeRun("ca533.rwl"), "No space left on device", 4, Cor::Whole},
      {"closed", ">&-", wholeRun("ca533.rwl"), "Bad file descriptor", 4, Cor::Whole},
      {"a full disk, then input ends", ">/dev/full", "ca533.rwl\n", "No space left on device", 3, Cor::Absent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = withData();
    const std::set<std::string> before = names(dir);
    const Session s = runSession(c.typed, dir, {}, 60, {{"sh", "-c", "exec \"$0\" " + c.redirect}, {}});
    EXPECT_EQ(s.status, c.status) << s.err;
    EXPECT_NE(s.err.find("ringex: standard output could not be written (" + c.reason +
                         "): the run's messages are lost\n"),
              std::string::npos)
        << s.err;
    EXPECT_EQ(s.err.find(kInputEnded) != std::string::npos, c.status == 3) << s.err;
    expectSafe(dir, "ca533.rwl", "ca533.rwl", "ca533.rwl_COR", c.cor, before);
    fs::remove_all(dir);
  }
}
