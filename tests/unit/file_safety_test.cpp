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
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/textline.hpp"
#include "support/readback.hpp"
#include "support/session.hpp"
#include "support/sites.hpp"
#include "support/steps.hpp"
#include "support/xscreen.hpp"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const std::string kFilePrompt = " FILE NAME TO EXAMINE (/ TO EXIT)           ==> ";
const std::string kNotAFile = " NOT A REGULAR FILE (A DIRECTORY, DEVICE, FIFO OR SOCKET): ";
const std::string kInputEnded = "ringex: console input ended before the dialogue did; no corrected file was written\n";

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

// A fresh directory with the run file in it.
std::string withData(const RunFile& f) {
  const std::string dir = freshDir("ringex-safety");
  place(f, dir);
  return dir;
}

// The data file in dir holds `text` byte for byte, the corrected file `cor` is
// as `want` says (whole: it reads back as the data file), and no other file
// has appeared.
void expectSafe(const std::string& dir, const std::string& data, const std::string& text, const std::string& cor,
                Cor want, const std::set<std::string>& before) {
  EXPECT_TRUE(readFile(dir + "/" + data) == text) << "the data file changed";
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
      const ReadBack back = readBack(path), original = readBack(dir + "/" + data);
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

void namesThatOpenNoRegularFile(const RunFile& f) {
  struct Case {
    const char* what;
    std::string typed;
    std::string shown;
    std::function<void(const std::string&)> setUp;
  } cases[] = {
      {"NUL", f.name + '\0', " FILE NOT FOUND: " + platform::padTo(f.name + '\0', 40), {}},
      {"NUL, then x", f.name + '\0' + 'x', " FILE NOT FOUND: " + platform::padTo(f.name + '\0' + 'x', 40), {}},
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
      const std::string dir = withData(f);
      if (c.setUp) c.setUp(dir);
      int fd = -1;
      if (writer) {
        // Held open for writing, with the first lines of the run file in it.
        fd = open((dir + "/pipe.rwl").c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        const std::string head = f.text.substr(0, 4096);
        ASSERT_EQ(write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
      }
      const std::set<std::string> before = names(dir);
      const Session s = runSession(typed({c.typed,  // the name
                                          "/",      // the end
                                          ""}),     // Return after the farewell
                                   dir, {}, 10);
      if (fd >= 0) close(fd);
      EXPECT_FALSE(s.timedOut);
      EXPECT_EQ(s.status, 0);
      const auto lines = splitLines(s.out);
      const int shown = findLine(lines, c.shown);
      EXPECT_NE(shown, -1) << s.out;
      EXPECT_EQ(countOf(s.out, kFilePrompt), 2);
      EXPECT_EQ(findPrefix(lines, kFilePrompt + "/", shown), shown + 3) << s.out;
      EXPECT_TRUE(s.out.ends_with(" HASTA LA BYE BYE, BABY!\n\n"));
      expectSafe(dir, f.name, f.text, std::string(c.typed.c_str()) + "_COR", Cor::Absent, before);
      fs::remove_all(dir);
    }
  }
}

void anEarlierCorrectedFileThatIsALink(const RunFile& f) {
  const std::string& data = f.name;
  const std::string dataCor = data + "_COR";
  struct Case {
    const char* what;
    std::string typed, data;  // the typed name; the file that holds the data
    std::function<void(const std::string&)> setUp;
    int status;
    Cor cor;
    std::string message;
  } cases[] = {
      {"symbolic link to the data file", data, data,
       [&](const std::string& d) { fs::create_symlink(data, d + "/" + dataCor); }, 0, Cor::Whole, ""},
      {"symbolic link to another file", data, data,
       [&](const std::string& d) {
         writeFile(d + "/other.txt", kOlder);
         fs::create_symlink("other.txt", d + "/" + dataCor);
       },
       0, Cor::Whole, ""},
      {"hard link to the data file", data, data,
       [&](const std::string& d) { fs::create_hard_link(d + "/" + data, d + "/" + dataCor); }, 1, Cor::Absent,
       " *** The corrected file " + dataCor + " is the data file itself: nothing is written"},
      {"typed name a symbolic link to the corrected name", "link.rwl", "link.rwl_COR",
       [&](const std::string& d) {
         fs::rename(d + "/" + data, d + "/link.rwl_COR");
         fs::create_symlink("link.rwl_COR", d + "/link.rwl");
       },
       1, Cor::Absent, " *** The corrected file link.rwl_COR is the data file itself: nothing is written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = withData(f);
    c.setUp(dir);
    const std::set<std::string> before = names(dir);
    const Session s = runSession(typed(readAndWrite(c.typed)), dir);
    EXPECT_EQ(s.status, c.status) << s.out;
    const std::string cor = c.typed + "_COR";
    if (c.message.empty()) {
      EXPECT_TRUE(s.out.ends_with(" HASTA LA BYE BYE, BABY!\n\n")) << s.out;
      std::set<std::string> others = before;
      others.erase(cor);
      expectSafe(dir, c.data, f.text, cor, c.cor, others);
      if (fs::exists(dir + "/other.txt")) {
        EXPECT_EQ(readFile(dir + "/other.txt"), kOlder);
      }
    } else {
      EXPECT_TRUE(s.out.ends_with(c.message + "\n")) << s.out;
      EXPECT_EQ(countOf(s.out, "HASTA LA BYE BYE"), 0);
      // The link stands as it stood; the data under it is untouched.
      EXPECT_EQ(names(dir), before);
      EXPECT_TRUE(readFile(dir + "/" + c.data) == f.text) << "the data file changed";
      EXPECT_EQ(fs::hard_link_count(dir + "/" + c.data), c.data == c.typed ? 2u : 1u);
    }
    fs::remove_all(dir);
  }
}

// The run of wholeRun on the file traced, once for each file: the ordinal,
// among all its write calls, of the second write to the temporary corrected file.
int secondWriteToTheCorrectedFile(const RunFile& f) {
  static std::map<std::string, int> ordinals;
  if (ordinals.count(f.name) == 0) ordinals[f.name] = [&] {
    const std::string dir = withData(f);
    const Session s = runSession(typed(readAndWrite(f.name)), dir, {}, 60,
                                 {underStrace({"-o", "trace", "-e", "trace=openat,write"}), {}});
    if (s.status != 0) return -1;
    std::istringstream trace(readFile(dir + "/trace"));
    std::string fd, line;
    int writes = 0, toTemp = 0;
    while (std::getline(trace, line)) {
      if (line.starts_with("openat(") && line.find("\"" + f.name + "_COR.") != std::string::npos &&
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
  return ordinals[f.name];
}

void aSignalOrAFailureWhileTheCorrectedFileIsWritten(const RunFile& f) {
  const int midWrite = secondWriteToTheCorrectedFile(f);
  const std::string cor = f.name + "_COR";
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
  cases.push_back({"write", midWrite, "error=ENOSPC", 1, Cor::Older, " *** Write error on " + cor + ": No space left on device"});
  cases.push_back({"fsync", 0, "error=EIO", 1, Cor::Older,
                   " *** Cannot write the corrected file " + cor + ": Input/output error"});
  cases.push_back({"rename", 0, "error=EACCES", 1, Cor::Older,
                   " *** Cannot write the corrected file " + cor + ": Permission denied"});
  // Any other signal that ends the process ends it as it would, without the
  // temporary file; a file past the size limit is a write error.
  for (const Sig& sig : {Sig{"SIGPIPE", SIGPIPE}, Sig{"SIGUSR1", SIGUSR1}, Sig{"SIGALRM", SIGALRM}, Sig{"SIGBUS", SIGBUS},
                         Sig{"SIGSEGV", SIGSEGV}, Sig{"SIGFPE", SIGFPE}, Sig{"SIGILL", SIGILL}, Sig{"SIGTRAP", SIGTRAP},
                         Sig{"SIGSYS", SIGSYS}})
    cases.push_back({"write", midWrite, std::string("signal=") + sig.name, -1, Cor::Older, "", sig.number});
  cases.push_back({"", 0, "", 1, Cor::Older, " *** Write error on " + cor + ": File too large", 0,
                   {"sh", "-c", "ulimit -f 100 && exec \"$0\""}});
  for (const Case& c : cases) {
    const std::string inject =
        c.syscall.empty() ? "" : "inject=" + c.syscall + ":" + c.action + (c.when > 0 ? ":when=" + std::to_string(c.when) : "");
    SCOPED_TRACE(inject.empty() ? c.under.back() : inject);
    const std::string dir = withData(f);
    writeFile(dir + "/" + cor, kOlder);
    const std::set<std::string> before = names(dir);
    std::vector<std::string> under = c.under;
    if (!inject.empty())
      for (const std::string& arg : underStrace({"-o", "/dev/null", "-e", inject})) under.push_back(arg);
    const Session s = runSession(typed(readAndWrite(f.name)), dir, {}, 60, {under, {}});
    EXPECT_EQ(s.status, c.status) << s.out << s.err;
    EXPECT_EQ(s.signal, c.signal);
    // An interruption says whether the corrected file stands.
    if (c.status > 128) {
      EXPECT_NE(s.err.find("ringex: the run was interrupted (" + c.action.substr(7) + "); " +
                           (c.cor == Cor::Whole ? "the corrected file " + cor + " was written\n"
                                                : "no corrected file was written\n")),
                std::string::npos)
          << s.err;
    }
    if (!c.message.empty()) {
      EXPECT_TRUE(s.out.ends_with(c.message + "\n")) << s.out;
    }
    expectSafe(dir, f.name, f.text, cor, c.cor, before);
    fs::remove_all(dir);
  }
  setrlimit(RLIMIT_CORE, &oldCore);
}

void anUnfinishedCorrectedFileThatCannotBeRemoved(const RunFile& f) {
  // The write fails, and so does the removal of the temporary file (a file
  // system that went read-only): the file that stands is named.
  const std::string cor = f.name + "_COR";
  const std::string dir = withData(f);
  writeFile(dir + "/" + cor, kOlder);
  const std::string inject = "inject=write:error=ENOSPC:when=" + std::to_string(secondWriteToTheCorrectedFile(f));
  const Session s = runSession(typed(readAndWrite(f.name)), dir, {}, 60,
                               {underStrace({"-o", "/dev/null", "-e", inject, "-e", "inject=unlink:error=EROFS"}), {}});
  EXPECT_EQ(s.status, 1);
  std::set<std::string> left = names(dir);
  left.erase(f.name);
  left.erase(cor);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(s.out.ends_with(" *** Write error on " + cor + ": No space left on device\n"
                              " *** The unfinished file " + *left.begin() +
                              " could not be removed: Read-only file system\n"))
      << s.out;
  EXPECT_EQ(readFile(dir + "/" + cor), kOlder);
  EXPECT_TRUE(readFile(dir + "/" + f.name) == f.text) << "the data file changed";
  fs::remove_all(dir);
}

void aByteOrderMarkIsPassedOver(const RunFile& f) {
  // The same run on the file and on a copy that begins with a UTF-8 byte-order
  // mark: the same guess, preview, list and corrected file.
  const std::string plain = withData(f), marked = freshDir("ringex-bom");
  writeFile(marked + "/" + f.name, "\xEF\xBB\xBF" + f.text);
  const Session a = runSession(typed(readAndWrite(f.name)), plain), b = runSession(typed(readAndWrite(f.name)), marked);
  ASSERT_EQ(a.status, 0) << a.out;
  EXPECT_EQ(b.status, 0);
  EXPECT_NE(findLine(splitLines(b.out), listedLine(1, f.one)), -1) << b.out;
  EXPECT_EQ(b.out, a.out);
  EXPECT_TRUE(readFile(marked + "/" + f.name + "_COR") == readFile(plain + "/" + f.name + "_COR"));
  fs::remove_all(plain);
  fs::remove_all(marked);
}

// `failing` names a file of more years than the table holds, and holds it.
void consoleInputThatEndsEarly(const RunFile& f, const std::string& failing, const std::string& failingText) {
  struct Case {
    const char* what;
    std::string file, text, typed;
    int status;
    Cor cor;
  };
  const std::string& n = f.name;
  const Steps toQ = Steps{n,       // file name
                          "",      // Tucson measurements: yes
                          "n"} +   // no spline
                    pickAlone(3) +  // no screen: the plot's menu follows at once
                    Steps{"c",      // continue at the plot options menu
                          "q"};     // quit
  const Steps written = readAndWrite(n);
  const Steps failed = {failing,  // a file of more years than the table holds
                        ""};      // Tucson measurements: yes; the reading fails
  const Case cases[] = {
      {"at the layout prompt", n, f.text, typed(firstSteps(toQ, 1)), 3, Cor::Absent},
      {"in the middle of a line", n, f.text, typed(firstSteps(toQ, 3)) + "3", 3, Cor::Absent},
      {"at HIT RETURN TO CONTINUE", n, f.text, typed(firstSteps(toQ, 5)), 3, Cor::Absent},
      {"at the examination prompt", n, f.text, typed(firstSteps(toQ, 7)), 3, Cor::Absent},
      // The dialogue's own ends: the wait for Return keeps their status.
      {"after the farewell at the file-name prompt", n, f.text, typed({"/"}), 0, Cor::Absent},
      {"after the farewell with the corrected file", n, f.text, typed(firstSteps(written, 4)), 0, Cor::Whole},
      {"after Q", n, f.text, typed(firstSteps(toQ, 8)), 0, Cor::Absent},
      {"after a reading failure", failing, failingText, typed(failed), 1, Cor::Absent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = withData(f);
    writeFile(dir + "/" + c.file, c.text);
    const std::set<std::string> before = names(dir);
    const Session s = runSession(c.typed, dir, NO_SCREEN);
    EXPECT_EQ(s.status, c.status) << s.out;
    EXPECT_EQ(s.err.find(kInputEnded) != std::string::npos, c.status == 3) << s.err;
    expectSafe(dir, c.file, c.text, c.file + "_COR", c.cor, before);
    fs::remove_all(dir);
  }
}

void aCorrectedNameThatCannotBeLookedAt(const RunFile& f) {
  // The typed name is a link to link.rwl_COR, which holds the data: when the
  // look at link.rwl_COR fails, it is not taken for another file and replaced.
  const std::string dir = withData(f);
  fs::rename(dir + "/" + f.name, dir + "/link.rwl_COR");
  fs::create_symlink("link.rwl_COR", dir + "/link.rwl");
  const std::vector<std::string> traced = underStrace({"-o", "trace", "-P", "link.rwl_COR", "-e", "trace=newfstatat,lstat"});
  ASSERT_EQ(runSession(typed(readAndWrite("link.rwl")), dir, {}, 60, {traced, {}}).status, 1);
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
  const Session s = runSession(typed(readAndWrite("link.rwl")), dir, {}, 60,
                               {underStrace({"-o", "/dev/null", "-P", "link.rwl_COR", "-e", "trace=newfstatat,lstat",
                                             "-e", inject}),
                                {}});
  EXPECT_EQ(s.status, 1) << s.out;
  EXPECT_TRUE(s.out.ends_with(" *** Cannot create the corrected file link.rwl_COR: Input/output error\n")) << s.out;
  EXPECT_EQ(names(dir), before);
  EXPECT_TRUE(readFile(dir + "/link.rwl_COR") == f.text) << "the data file changed";
  fs::remove_all(dir);
}

void aPlotFileNameThatIsALinkOrNoFile(const RunFile& f) {
  const std::string& data = f.name;
  const std::string plot = data + "_DATA.PLTS";
  struct Case {
    const char* what;
    std::string typed, data;  // the typed name; the file that holds the data
    std::function<void(const std::string&)> setUp;
    std::string refusal;      // empty: the plot is saved
  } cases[] = {
      {"symbolic link to the data file", data, data,
       [&](const std::string& d) { fs::create_symlink(data, d + "/" + plot); }, ""},
      {"symbolic link to another file", data, data,
       [&](const std::string& d) {
         writeFile(d + "/other.txt", kOlder);
         fs::create_symlink("other.txt", d + "/" + plot);
       },
       ""},
      {"dangling symbolic link", data, data,
       [&](const std::string& d) { fs::create_symlink("nowhere", d + "/" + plot); }, ""},
      {"FIFO", data, data, [&](const std::string& d) { mkfifo((d + "/" + plot).c_str(), 0644); }, ""},
      {"hard link to the data file", data, data,
       [&](const std::string& d) { fs::create_hard_link(d + "/" + data, d + "/" + plot); },
       "it is the data file itself"},
      {"typed name a symbolic link to the plot file name", "link.rwl", "link.rwl_DATA.PLTS",
       [&](const std::string& d) {
         fs::rename(d + "/" + data, d + "/link.rwl_DATA.PLTS");
         fs::create_symlink("link.rwl_DATA.PLTS", d + "/link.rwl");
       },
       "it is the data file itself"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = withData(f);
    c.setUp(dir);
    const std::string name = c.typed + "_DATA.PLTS";
    const Session s = runSession(typed(Steps{c.typed,  // the name
                                             "",       // Tucson measurements: yes
                                             "n"} +    // no spline
                                       pickAlone(3) +
                                       Steps{"s",   // save the plot
                                             "c",   // continue at the plot options menu
                                             ""} +  // no option: back to the selection
                                       WRITE_AND_LEAVE),
                                 dir, NO_SCREEN, 20);
    EXPECT_FALSE(s.timedOut);
    EXPECT_EQ(s.status, 0) << s.out;
    EXPECT_TRUE(s.out.ends_with(" HASTA LA BYE BYE, BABY!\n\n")) << s.out;
    EXPECT_TRUE(readFile(dir + "/" + c.data) == f.text) << "the data file changed";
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

void aStandardOutputThatCannotBeWritten(const RunFile& f) {
  // The dialogue goes on to its end and the corrected file is written; the
  // lost transcript is said on standard error and in the status.
  struct Case {
    const char* what;
    std::string redirect, typed, reason;
    int status;
    Cor cor;
  } cases[] = {
      {"a full disk", ">/dev/full", typed(readAndWrite(f.name)), "No space left on device", 4, Cor::Whole},
      {"closed", ">&-", typed(readAndWrite(f.name)), "Bad file descriptor", 4, Cor::Whole},
      {"a full disk, then input ends", ">/dev/full", typed({f.name}), "No space left on device", 3, Cor::Absent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = withData(f);
    const std::set<std::string> before = names(dir);
    const Session s = runSession(c.typed, dir, {}, 60, {{"sh", "-c", "exec \"$0\" " + c.redirect}, {}});
    EXPECT_EQ(s.status, c.status) << s.err;
    EXPECT_NE(s.err.find("ringex: standard output could not be written (" + c.reason +
                         "): the run's messages are lost\n"),
              std::string::npos)
        << s.err;
    EXPECT_EQ(s.err.find(kInputEnded) != std::string::npos, c.status == 3) << s.err;
    expectSafe(dir, f.name, f.text, f.name + "_COR", c.cor, before);
    fs::remove_all(dir);
  }
}

}  // namespace

RUN_FILE_TESTS(FileSafety, NamesThatOpenNoRegularFileAreRefusedAndAskedAgain, namesThatOpenNoRegularFile)
RUN_FILE_TESTS(FileSafety, AnEarlierCorrectedFileThatIsALinkIsReplacedOrTheRunRefuses, anEarlierCorrectedFileThatIsALink)
RUN_FILE_TESTS(FileSafety, ASignalOrAFailureWhileTheCorrectedFileIsWrittenLeavesTheOlderOneOrTheWholeNewOne,
               aSignalOrAFailureWhileTheCorrectedFileIsWritten)
RUN_FILE_TESTS(FileSafety, AnUnfinishedCorrectedFileThatCannotBeRemovedIsNamed, anUnfinishedCorrectedFileThatCannotBeRemoved)
RUN_FILE_TESTS(FileSafety, AByteOrderMarkIsPassedOver, aByteOrderMarkIsPassedOver)
RUN_FILE_TESTS(FileSafety, ACorrectedNameThatCannotBeLookedAtIsNotWritten, aCorrectedNameThatCannotBeLookedAt)
RUN_FILE_TESTS(FileSafety, APlotFileNameThatIsALinkOrNoFileIsReplacedAndTheDataFileNeverWritten,
               aPlotFileNameThatIsALinkOrNoFile)
RUN_FILE_TESTS(FileSafety, AStandardOutputThatCannotBeWrittenIsNoCleanEnd, aStandardOutputThatCannotBeWritten)

TEST(FileSafety, ConsoleInputThatEndsEarlyIsReportedWithStatusThree) {
  consoleInputThatEndsEarly(madeUpSite(), "ancient.rwl", readFile(fixturePath("tucson/ancient.rwl")));
}

TEST(FileSafety, ConsoleInputThatEndsEarlyIsReportedWithStatusThreeOnAPublicFile) {
  SKIP_WITHOUT_SHARED_DATA();
  consoleInputThatEndsEarly(publicSite(), "ca667.rwl", readFile(realPath("ca667.rwl")));
}
