// Which files a run touches, and how it leaves them, on the built binary: the
// data file is only read and stays byte for byte as it was; only the files
// that the typed name names are written; the corrected file and a saved page
// stand whole or not at all. Odd names, links, odd files, older files and
// their modes, files left by a run that did not end, signals, failing system
// calls and failing reads (injected with strace) in every reader.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/textline.hpp"
#include "support/folder.hpp"
#include "support/readback.hpp"
#include "support/session.hpp"
#include "support/sites.hpp"
#include "support/steps.hpp"
#include "support/textfiles.hpp"
#include "support/tucson_text.hpp"
#include "support/xscreen.hpp"

using namespace testing_support;
namespace fs = std::filesystem;

// --- The run file under odd names, links, signals and failing calls ---------

namespace {

const std::string kFilePrompt = " FILE NAME TO EXAMINE (/ TO EXIT)           ==> ";
const std::string kNotAFile = " NOT A REGULAR FILE (A DIRECTORY, DEVICE, FIFO OR SOCKET): ";
// Asked after the end's file could not be written.
const std::string kNamePrompt = " NAME FOR THE CORRECTED FILE (/ TO EXIT)    ==> ";

// From the file name to the end, where the corrected file cannot be written:
// "/" at the prompt for another name leaves without it.
Steps readAndLeaveWithout(const std::string& name) {
  return firstSteps(readAndWrite(name), 4) + Steps{"/",  // no other name
                                                   ""};  // Return after the farewell
}
// What the run shows from the message of such an end on.
std::string leftWithout(const std::string& message) {
  return message + "\n\n" + kNamePrompt + "/\n HASTA LA BYE BYE, BABY!\n\n";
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
  const NoCoreFiles noCores;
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
    // A file that could not be written asks for another name: none is given.
    const Session s = runSession(typed(c.message.empty() ? readAndWrite(f.name) : readAndLeaveWithout(f.name)), dir,
                                 {}, 60, {under, {}});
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
      EXPECT_TRUE(s.out.ends_with(leftWithout(c.message))) << s.out;
    }
    expectSafe(dir, f.name, f.text, cor, c.cor, before);
    fs::remove_all(dir);
  }
}

void anUnfinishedCorrectedFileThatCannotBeRemoved(const RunFile& f) {
  // The write fails, and so does the removal of the temporary file (a file
  // system that went read-only): the file that stands is named.
  const std::string cor = f.name + "_COR";
  const std::string dir = withData(f);
  writeFile(dir + "/" + cor, kOlder);
  const std::string inject = "inject=write:error=ENOSPC:when=" + std::to_string(secondWriteToTheCorrectedFile(f));
  const Session s = runSession(typed(readAndLeaveWithout(f.name)), dir, {}, 60,
                               {underStrace({"-o", "/dev/null", "-e", inject, "-e", "inject=unlink:error=EROFS"}), {}});
  EXPECT_EQ(s.status, 1);
  std::set<std::string> left = names(dir);
  left.erase(f.name);
  left.erase(cor);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(s.out.ends_with(leftWithout(" *** Write error on " + cor + ": No space left on device\n"
                                          " *** The unfinished file " + *left.begin() +
                                          " could not be removed: Read-only file system")))
      << s.out;
  EXPECT_EQ(readFile(dir + "/" + cor), kOlder);
  EXPECT_TRUE(readFile(dir + "/" + f.name) == f.text) << "the data file changed";
  fs::remove_all(dir);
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

}  // namespace

RUN_FILE_TESTS(FileSafety, NamesThatOpenNoRegularFileAreRefusedAndAskedAgain, namesThatOpenNoRegularFile)
RUN_FILE_TESTS(FileSafety, AnEarlierCorrectedFileThatIsALinkIsReplacedOrTheRunRefuses, anEarlierCorrectedFileThatIsALink)
RUN_FILE_TESTS(FileSafety, ASignalOrAFailureWhileTheCorrectedFileIsWrittenLeavesTheOlderOneOrTheWholeNewOne,
               aSignalOrAFailureWhileTheCorrectedFileIsWritten)
RUN_FILE_TESTS(FileSafety, AnUnfinishedCorrectedFileThatCannotBeRemovedIsNamed, anUnfinishedCorrectedFileThatCannotBeRemoved)
RUN_FILE_TESTS(FileSafety, ACorrectedNameThatCannotBeLookedAtIsNotWritten, aCorrectedNameThatCannotBeLookedAt)
RUN_FILE_TESTS(FileSafety, APlotFileNameThatIsALinkOrNoFileIsReplacedAndTheDataFileNeverWritten,
               aPlotFileNameThatIsALinkOrNoFile)

// --- Small files of the test's own: every name as typed, refusals that stand
// from the start, the older files' modes, saved pages and files left by a run
// that did not end. The folder is compared entry by entry, bytes and modes.

namespace {

// A measurement series of the given values (0.01 mm) from `first`, ended by 999.
std::string series(const std::string& id, int first, const std::vector<int>& values) {
  std::string text;
  std::size_t at = 0;
  for (int year = first; at <= values.size(); year = year - (year % 10 + 10) % 10 + 10) {
    std::vector<int> line;
    const int room = year == first ? ringex::decadeCount(year) : 10;
    while (static_cast<int>(line.size()) < room && at <= values.size())
      line.push_back(at < values.size() ? values[at++] : (++at, 999));
    text += meas(id, year, line);
  }
  return text;
}

std::vector<int> counting(int from, int n) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(from + i);
  return v;
}

// Three series: A01 1900-1919, B02 1905-1924, C03 1910-1929.
const std::string kSite = series("A01", 1900, counting(100, 20)) + series("B02", 1905, counting(200, 20)) +
                          series("C03", 1910, counting(300, 20));

// From the file name to the end: series 1 picked and shown (no screen: the
// menu follows at once), the plot saved, or what `atTheMenu` says done at its
// menu, the ring of `year` deleted, the corrected file written.
std::string correcting(const std::string& name, const Steps& atTheMenu = {"s"}, int year = 1905) {
  return typed(Steps{name,    // file name
                     "",      // Tucson measurements: yes
                     "n"} +   // no spline
               pickAlone(1) +
               atTheMenu +    // at the plot options menu: "s" saves the plot
               correction("d", 1, year, "A") + WRITE_AND_LEAVE);
}

// The values of A01 after that deletion, in thousandths.
std::vector<long> a01Corrected() {
  std::vector<long> v;
  for (int i = 0; i < 20; ++i)
    if (i != 5) v.push_back((100 + i) * 10L);
  return v;
}

// The summary line of the reading.
int summaryLine(const std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(" series from ") != std::string::npos) return static_cast<int>(i);
  return -1;
}

// The corrected file holds the site with the deletion in A01.
void expectCorrected(const std::string& path) {
  const ReadBack back = readBack(path);
  ASSERT_FALSE(back.end.has_value()) << path << back.transcript;
  ASSERT_EQ(back.ids, (std::vector<std::string>{"A01     ", "B02     ", "C03     "}));
  EXPECT_EQ(back.last[0], 1918);
  EXPECT_EQ(back.milli[0], a01Corrected());
  EXPECT_EQ(back.milli[1].size(), 20u);
}

bool isRoot() { return geteuid() == 0; }

// The first line of a file, its CR LF end removed; empty for an empty file.
std::string firstLine(const std::string& path) {
  const std::string text = readFile(path);
  return text.substr(0, text.find("\r\n"));
}

}  // namespace

TEST(FileSafety, TheWholeTypedNameNamesTheDataFileTheCorrectedFileAndThePlot) {
  const std::string name40 = std::string(36, 'n') + ".rwl", name45 = name40 + "extra";
  const std::string other = series("OTHER1", 1950, counting(500, 30));
  const struct {
    const char* what;
    std::string typed, beside;  // the typed name; a file that another reading of it would name
  } named[] = {
      {"a name of 45 characters beside the file of its first 40", name45, name40},
      {"a tab in the typed name, beside the file that blanks in its place would name", "a\tb.rwl", "a       b.rwl"},
      {"the longest name whose saved plot has room for its temporary file: 234 characters",
       std::string(230, 'n') + ".rwl", ""},
  };
  for (const auto& c : named) {
    SCOPED_TRACE(c.what);
    const std::string dir = freshDir();
    if (!c.beside.empty()) writeFile(dir + "/" + c.beside, other);
    writeFile(dir + "/" + c.typed, kSite);
    const Folder before = folder(dir);
    const Session s = runSession(correcting(c.typed), dir, NO_SCREEN);
    EXPECT_EQ(s.status, 0) << s.out;
    EXPECT_EQ(changed(before, folder(dir)), (std::set<std::string>{c.typed + "_COR", c.typed + "_DATA.PLTS"}));
    expectCorrected(dir + "/" + c.typed + "_COR");
    EXPECT_EQ(firstLine(dir + "/" + c.typed + "_COR"), "CORRECTED RING-WIDTH DATA: " + platform::padOut(c.typed + "_COR", 40));
    EXPECT_EQ(readFile(dir + "/" + c.typed + "_DATA.PLTS").rfind("%!PS-Adobe", 0), 0u);
    fs::remove_all(dir);
  }
  {
    SCOPED_TRACE("the earlier corrected file of a name of 40 characters, corrected again");
    const std::string dir = freshDir();
    writeFile(dir + "/" + name40, kSite);
    ASSERT_EQ(runSession(correcting(name40), dir, NO_SCREEN).status, 0);
    const Folder before = folder(dir);
    // Its A01 now runs to 1918: 1906 (the value 107) goes too.
    const Session s = runSession(correcting(name40 + "_COR", {}, 1906), dir, NO_SCREEN);
    EXPECT_EQ(s.status, 0) << s.out;
    EXPECT_EQ(changed(before, folder(dir)), std::set<std::string>{name40 + "_COR_COR"});
    const ReadBack twice = readBack(dir + "/" + name40 + "_COR_COR");
    std::vector<long> expected = a01Corrected();
    expected.erase(expected.begin() + 6);
    ASSERT_FALSE(twice.end.has_value()) << twice.transcript;
    EXPECT_EQ(twice.milli[0], expected);
    fs::remove_all(dir);
  }
  {
    SCOPED_TRACE("an absolute path typed in another folder");
    const std::string data = freshDir(), here = freshDir();
    writeFile(data + "/site.rwl", kSite);
    const std::string path = data + "/site.rwl";
    const Folder before = folder(data);
    const Session s = runSession(correcting(path), here, NO_SCREEN);
    EXPECT_EQ(s.status, 0) << s.out;
    EXPECT_TRUE(folder(here).empty());
    EXPECT_EQ(changed(before, folder(data)), (std::set<std::string>{"site.rwl_COR", "site.rwl_DATA.PLTS"}));
    expectCorrected(path + "_COR");
    EXPECT_EQ(firstLine(path + "_COR"), "CORRECTED RING-WIDTH DATA: " + platform::padOut(path + "_COR", 40));
    fs::remove_all(data);
    fs::remove_all(here);
  }
}

TEST(FileSafety, ARefusalThatStandsFromTheStartComesBeforeAnyWork) {
  const std::string tail = " does not fit the columns of the corrected file";
  // Of 250 characters, "_COR" leaves no room for ".ringex" and four letters
  // in 255; of 240, "_DATA.PLTS" leaves none.
  const std::string longName = std::string(246, 's') + ".rwl", pageTooLong = std::string(236, 'p') + ".rwl";
  struct Case {
    const char* what;
    std::string name, data;
    std::function<void(const std::string& dir, const std::string& path)> setUp;
    std::vector<std::string> said;  // the lines after the summary line
    bool unprivileged = false;      // run as nobody when the test runs as root
  } cases[] = {
      {"the corrected file's name is a directory", "site.rwl", kSite,
       [](const std::string&, const std::string& p) { fs::create_directory(p + "_COR"); },
       {" *** Cannot write the corrected file data/site.rwl_COR: Is a directory"}},
      {"the corrected file's name is a hard link of the data file", "site.rwl", kSite,
       [](const std::string&, const std::string& p) { fs::create_hard_link(p, p + "_COR"); },
       {" *** The corrected file data/site.rwl_COR is the data file itself: nothing is written"}},
      {"an older corrected file made read-only", "site.rwl", kSite,
       [](const std::string&, const std::string& p) {
         writeFile(p + "_COR", "an older corrected file\n");
         chmod((p + "_COR").c_str(), 0444);
       },
       {" *** Cannot write the corrected file data/site.rwl_COR: it is read-only"}},
      {"a folder that cannot be written", "site.rwl", kSite,
       [](const std::string& d, const std::string&) { chmod(d.c_str(), 0555); },
       {" *** Cannot create the corrected file data/site.rwl_COR: Permission denied"}, true},
      {"a name that leaves no room for the temporary file's", longName, kSite, {},
       {" *** Cannot create the corrected file data/" + longName + "_COR: File name too long"}},
      {"a name that leaves no room for a saved plot's temporary file", pageTooLong, kSite, {},
       {" *** Cannot create the plot file data/" + pageTooLong + "_DATA.PLTS: File name too long"}},
      {"a value of 1000 mm in a header-described series", "site.rwl",
       kSite + platform::padTo("HDR00002 DESCRIBED SERIES", 79) + "#\n" + "N        3      1905  (3F10.4)\n" +
           "    1.2345 1234.5678  999.9994\n",
       {},
       {" *** Series HDR00002, year 1906: the value 1234.5677" + tail,
        " *** No corrected file is written: 1 number does not fit its layout"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The data in a folder of its own, which the run looks at from the one above.
    const std::string run = freshDir(), dir = run + "/data";
    fs::create_directory(dir);
    chmod(run.c_str(), 0755);
    const std::string path = dir + "/" + c.name;
    writeFile(path, c.data);
    if (c.setUp) c.setUp(dir, path);
    Launch launch;
    if (c.unprivileged && isRoot()) launch.under = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    const Folder before = folder(dir);
    // What would follow: no spline, a pick, a deletion and the end.
    const Session s =
        runSession(correcting("data/" + c.name, {}), run, NO_SCREEN, 60, launch);
    EXPECT_EQ(s.status, 1) << s.out << s.err;
    const std::vector<std::string> lines = splitLines(s.out);
    const int summary = summaryLine(lines);
    ASSERT_GE(summary, 0) << s.out;
    for (std::size_t k = 0; k < c.said.size(); ++k)
      EXPECT_EQ(lines.at(static_cast<std::size_t>(summary) + 1 + k), c.said[k]);
    EXPECT_EQ(countOf(s.out, "SPLINE BEFORE EXAMINATION"), 0);
    EXPECT_EQ(changed(before, folder(dir)), std::set<std::string>{});
    chmod(dir.c_str(), 0755);
    fs::remove_all(run);
  }
}

namespace {

// A run whose console is a FIFO that the test types into as it goes, so that
// files can change, and other runs start, between two answers.
class TypedRun {
 public:
  explicit TypedRun(const std::string& dir, std::vector<std::string> under = {})
      : dir_(dir), fifo_(freshDir("ringex-console") + "/console") {
    mkfifo(fifo_.c_str(), 0600);
    thread_ = std::thread([this, under] { session_ = runSession("", dir_, NO_SCREEN, 30, {under, fifo_}); });
    console_ = open(fifo_.c_str(), O_WRONLY);
  }
  ~TypedRun() { end(); }
  TypedRun(const TypedRun&) = delete;
  TypedRun& operator=(const TypedRun&) = delete;

  void type(const Steps& steps) {
    const std::string text = typed(steps);
    EXPECT_EQ(write(console_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  // Waits until the transcript shows `text` `times` times; false after 20 seconds.
  bool shows(const std::string& text, int times = 1) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (countOf(readFile(dir_ + "/.stdout"), text) < times)
      if (std::chrono::steady_clock::now() > deadline) return false;
      else std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return true;
  }
  // Ends the console input and waits for the end of the run.
  const Session& end() {
    if (thread_.joinable()) {
      close(console_);
      thread_.join();
      fs::remove_all(fs::path(fifo_).parent_path());
    }
    return session_;
  }

 private:
  std::string dir_, fifo_;
  int console_ = -1;
  std::thread thread_;
  Session session_;
};

// The corrected file at `path` holds kSite as it was read, under the name
// `name` in its first line.
void expectSiteWritten(const std::string& path, const std::string& name) {
  EXPECT_EQ(firstLine(path), "CORRECTED RING-WIDTH DATA: " + platform::padOut(name, 40));
  const ReadBack back = readBack(path);
  ASSERT_FALSE(back.end.has_value()) << path << back.transcript;
  EXPECT_EQ(back.ids, (std::vector<std::string>{"A01     ", "B02     ", "C03     "}));
  EXPECT_EQ(back.milli[0].size(), 20u);
  EXPECT_EQ(back.milli[2].front(), 3000);
}

}  // namespace

TEST(FileSafety, ASecondRunOnTheSameDataFileIsRefusedBeforeAnyWork) {
  const std::string dir = freshDir(), elsewhere = freshDir();
  writeFile(dir + "/site.rwl", kSite);
  fs::create_symlink(dir + "/site.rwl", elsewhere + "/link.rwl");
  // The first run saves its plot, drawn by a child process that shares the
  // data file's descriptor and ends, and waits at the plot's menu.
  TypedRun first(dir);
  first.type(Steps{"site.rwl",  // file name
                   "",          // Tucson measurements: yes
                   "n"} +       // no spline
             pickAlone(1) + Steps{"s"});  // the plot saved
  ASSERT_TRUE(first.shows(" enter option number > ", 2));
  const Folder before = folder(dir);
  for (const std::string& name : {dir + "/site.rwl", std::string("link.rwl")}) {
    SCOPED_TRACE(name);
    const Session s = runSession(typed(readAndWrite(name)), elsewhere, NO_SCREEN);
    EXPECT_EQ(s.status, 1) << s.out;
    const std::vector<std::string> lines = splitLines(s.out);
    const int summary = summaryLine(lines);
    ASSERT_GE(summary, 0) << s.out;
    EXPECT_EQ(lines.at(static_cast<std::size_t>(summary) + 1), " *** Another run is using " + name + "; this one ends here");
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(summary) + 2) << s.out;
    EXPECT_EQ(changed(before, folder(dir)), std::set<std::string>{});
    EXPECT_EQ(names(elsewhere), std::set<std::string>{"link.rwl"});
  }
  // The first run goes on to its end: its corrected file is whole.
  first.type(correction("d", 1, 1905, "A") + WRITE_AND_LEAVE);
  const Session& s = first.end();
  EXPECT_EQ(s.status, 0) << s.out;
  expectCorrected(dir + "/site.rwl_COR");
  EXPECT_EQ(changed(before, folder(dir)), (std::set<std::string>{"site.rwl_COR"}));
  fs::remove_all(dir);
  fs::remove_all(elsewhere);
}

TEST(FileSafety, ALockThatTheFileSystemDoesNotTakeDoesNotStopTheRun) {
  for (const char* error : {"ENOLCK", "EOPNOTSUPP", "EBADF"}) {
    SCOPED_TRACE(error);
    const std::string dir = freshDir();
    writeFile(dir + "/site.rwl", kSite);
    const Session s = runSession(correcting("site.rwl", {}), dir, NO_SCREEN, 60,
                                 {underStrace({"-o", "/dev/null", "-e", std::string("inject=flock:error=") + error}), {}});
    EXPECT_EQ(s.status, 0) << s.out;
    EXPECT_EQ(countOf(s.out, "Another run"), 0);
    expectCorrected(dir + "/site.rwl_COR");
    fs::remove_all(dir);
  }
}

TEST(FileSafety, AnEndThatCannotWriteTheCorrectedFileAsksForAnotherName) {
  // Changed during the session, at the selection prompt: the end finds the
  // name taken by a directory, or the folder read-only. The name typed then is
  // checked as at the start (the data file's own name is refused), and one
  // that can take the file does.
  struct Case {
    const char* what;
    std::function<void(const std::string& dir)> change;
    std::string said;             // the line of the end's failure
    Steps answers;                // at the prompt for another name
    std::vector<std::string> refusals;  // the lines after answers refused
    bool unprivileged = false;    // as nobody when the test runs as root: root writes any folder
  } cases[] = {
      {"a directory takes the name", [](const std::string& d) { fs::create_directory(d + "/site.rwl_COR"); },
       " *** Cannot write the corrected file site.rwl_COR: Is a directory",
       {"site.rwl", "again/site.rwl_COR"},
       {" *** The corrected file site.rwl is the data file itself: nothing is written"}},
      {"the folder made read-only", [](const std::string& d) { chmod(d.c_str(), 0555); },
       " *** Cannot create the corrected file site.rwl_COR: Permission denied",
       {"site.rwl_COR", "again/site.rwl_COR"},
       {" *** Cannot create the corrected file site.rwl_COR: Permission denied"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = freshDir();
    writeFile(dir + "/site.rwl", kSite);
    fs::create_directory(dir + "/again");
    chmod((dir + "/again").c_str(), 0777);
    chmod(dir.c_str(), 0777);
    std::vector<std::string> under;
    if (c.unprivileged && isRoot()) under = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    TypedRun run(dir, under);
    run.type({"site.rwl",  // file name
              "",          // Tucson measurements: yes
              "n"});       // no spline
    ASSERT_TRUE(run.shows("Sequence number")) << readFile(dir + "/.stdout") << readFile(dir + "/.stderr");
    c.change(dir);
    run.type(Steps{""} + c.answers + Steps{""});  // the end; the names; Return after the farewell
    const Session& s = run.end();
    chmod(dir.c_str(), 0755);
    EXPECT_EQ(s.status, 0) << s.out;
    std::string shown = c.said + "\n";
    for (std::size_t k = 0; k < c.answers.size(); ++k) {
      shown += "\n" + kNamePrompt + c.answers[k] + "\n";
      if (k < c.refusals.size()) shown += c.refusals[k] + "\n";
    }
    EXPECT_TRUE(s.out.ends_with(shown + " HASTA LA BYE BYE, BABY!\n\n")) << s.out;
    expectSiteWritten(dir + "/again/site.rwl_COR", "again/site.rwl_COR");
    EXPECT_EQ(readFile(dir + "/site.rwl"), kSite);
    EXPECT_EQ(names(dir + "/again"), std::set<std::string>{"site.rwl_COR"});
    fs::remove_all(dir);
  }
}

TEST(FileSafety, ADiskThatFillsAtTheEndLeavesTheOlderFileAndAnotherNameTakesTheNewOne) {
  const RunFile f = madeUpSite();
  const std::string dir = withData(f), cor = f.name + "_COR";
  writeFile(dir + "/" + cor, kOlder);
  const std::string inject = "inject=write:error=ENOSPC:when=" + std::to_string(secondWriteToTheCorrectedFile(f));
  const Session s = runSession(typed(firstSteps(readAndWrite(f.name), 4) + Steps{"kept_COR",  // another name
                                                                                 ""}),        // Return after the farewell
                               dir, {}, 60, {underStrace({"-o", "/dev/null", "-e", inject}), {}});
  EXPECT_EQ(s.status, 0) << s.out;
  EXPECT_TRUE(s.out.ends_with(" *** Write error on " + cor + ": No space left on device\n\n" + kNamePrompt +
                              "kept_COR\n HASTA LA BYE BYE, BABY!\n\n"))
      << s.out;
  EXPECT_EQ(readFile(dir + "/" + cor), kOlder);
  EXPECT_EQ(firstLine(dir + "/kept_COR"), "CORRECTED RING-WIDTH DATA: " + platform::padOut("kept_COR", 40));
  const ReadBack back = readBack(dir + "/kept_COR"), original = readBack(dir + "/" + f.name);
  EXPECT_EQ(back.ids, original.ids);
  EXPECT_TRUE(back.milli == original.milli) << "values differ";
  EXPECT_EQ(names(dir), (std::set<std::string>{f.name, cor, "kept_COR"}));
  fs::remove_all(dir);
}

TEST(FileSafety, TheNewCorrectedFileTakesTheOlderOnesPermissions) {
  struct Case {
    unsigned mode;
    bool nobodys;  // the older file belongs to nobody (user and group 65534)
  } cases[] = {{0600, false}, {0640, false}, {0664, false}, {0755, false}, {0640, true}, {0600, true}};
  for (const auto& c : cases) {
    if (c.nobodys && !isRoot()) continue;  // only root gives a file to another
    SCOPED_TRACE(std::to_string(c.mode) + (c.nobodys ? " of nobody's" : ""));
    const std::string dir = freshDir();
    writeFile(dir + "/site.rwl", kSite);
    const std::string cor = dir + "/site.rwl_COR";
    writeFile(cor, "an older corrected file\n");
    ASSERT_EQ(chmod(cor.c_str(), c.mode), 0);
    if (c.nobodys) {
      ASSERT_EQ(chown(cor.c_str(), 65534, 65534), 0);
    }
    struct stat older {};
    ASSERT_EQ(stat(cor.c_str(), &older), 0);
    const Session s = runSession(correcting("site.rwl"), dir, NO_SCREEN);
    EXPECT_EQ(s.status, 0) << s.out;
    expectCorrected(cor);
    struct stat now {};
    ASSERT_EQ(stat(cor.c_str(), &now), 0);
    EXPECT_EQ(now.st_mode & 07777, c.mode);
    EXPECT_EQ(now.st_gid, older.st_gid);
    EXPECT_EQ(now.st_uid, older.st_uid);
    fs::remove_all(dir);
  }
}

TEST(FileSafety, APlotPageTakesItsNameOnlyWhenItIsWhole) {
  const std::string page = "site.rwl_DATA.PLTS";
  const std::string older = "%!PS-Adobe-2.0 EPSF-2.0\n% an older whole page\n%%EOF\n";
  // One series of 500 years: a page of some 15 KB.
  std::vector<int> values;
  for (int i = 0; i < 500; ++i) values.push_back(100 + (i * 37) % 200);
  const std::string kLong = series("LONG01", 1500, values);
  // To the first plot (no screen), typed settings, a save, on to the end.
  const auto saving = [](const Steps& settings) {
    return typed(Steps{"site.rwl",  // file name
                       "",          // Tucson measurements: yes
                       "n"} +       // no spline
                 pickAlone(1) +
                 settings +         // at the plot options menu
                 Steps{"s",         // save the plot
                       "c",         // continue at the plot options menu
                       ""} +        // no option: back to the selection
                 WRITE_AND_LEAVE);
  };
  const Steps tooFineTicks = {"16",       // max. y
                             "100000"};  // to 100000
  struct Case {
    const char* what;
    std::string script;
    std::function<void(const std::string& dir)> setUp;
    std::string failure;  // the line after the save; empty: the page is saved
    std::vector<std::string> under = {};
    std::string data = kSite;
  } cases[] = {
      {"a drawing refused for too fine ticks", saving(tooFineTicks),
       [&](const std::string& d) { writeFile(d + "/" + page, older); },
       "             *** The drawing failed: pldtik: magnitude of specified tick spacing is much too small"},
      {"the same with a link of that name", saving(tooFineTicks),
       [&](const std::string& d) {
         writeFile(d + "/other.ps", older);
         fs::create_symlink("other.ps", d + "/" + page);
       },
       "             *** The drawing failed: pldtik: magnitude of specified tick spacing is much too small"},
      {"a page past the file size limit", saving({}), [&](const std::string& d) { writeFile(d + "/" + page, older); },
       "             *** The drawing failed: the plot file was not written whole: File too large",
       // 10 KiB: more than the transcript and the corrected file, less than the page.
       {"sh", "-c", "ulimit -f 20 && exec \"$0\""}, kLong},
      {"a whole page, over an older one of mode 0600", saving({}),
       [&](const std::string& d) {
         writeFile(d + "/" + page, older);
         chmod((d + "/" + page).c_str(), 0600);
       },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = freshDir();
    writeFile(dir + "/site.rwl", c.data);
    c.setUp(dir);
    const Folder before = folder(dir);
    const Session s = runSession(c.script, dir, NO_SCREEN, 60, {c.under, {}});
    EXPECT_EQ(s.status, 0) << s.out << s.err;
    const Folder after = folder(dir);
    const std::vector<std::string> lines = splitLines(s.out);
    const int save = findLine(lines, std::string(15, ' ') + " enter option number > s");
    ASSERT_GE(save, 0) << s.out;
    if (c.failure.empty()) {
      EXPECT_EQ(lines.at(static_cast<std::size_t>(save) + 1), "");
      EXPECT_EQ(lines.at(static_cast<std::size_t>(save) + 3), std::string(15, ' ') + "|************* plot options menu *************|");
      EXPECT_EQ(changed(before, after), (std::set<std::string>{"site.rwl_COR", page}));
      const Entry& saved = after.at(page);
      EXPECT_EQ(saved.bytes.rfind("%!PS-Adobe", 0), 0u);
      EXPECT_NE(saved.bytes.find("%%Page: 1 1"), std::string::npos);
      EXPECT_NE(saved.bytes.find("%%EOF"), std::string::npos);
      EXPECT_EQ(saved.mode, 0600u);
    } else {
      EXPECT_EQ(lines.at(static_cast<std::size_t>(save) + 2), c.failure) << s.out;
      EXPECT_EQ(changed(before, after), std::set<std::string>{"site.rwl_COR"});
    }
    fs::remove_all(dir);
  }
}

TEST(FileSafety, AFileLeftByARunThatDidNotEndIsNamedByTheNextAndLeftAlone) {
  const std::string dir = freshDir();
  writeFile(dir + "/site.rwl", kSite);
  // The first run is killed as its corrected file is put on disk: its
  // temporary file stands.
  const Session killed = runSession(typed(readAndWrite("site.rwl")), dir, NO_SCREEN, 60,
                                    {underStrace({"-o", "/dev/null", "-e", "inject=fsync:signal=SIGKILL"}), {}});
  EXPECT_EQ(killed.signal, SIGKILL);
  std::vector<std::string> left;
  for (const auto& [name, entry] : folder(dir))
    if (name.starts_with("site.rwl_COR.")) left.push_back(name);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left[0].starts_with("site.rwl_COR.ringex")) << left[0];
  // One of a save, and files of the user's that only look like one: the name
  // and a point, six letters (as a temporary file of another program has
  // them), too few or too many after the mark, the mark on another data file.
  writeFile(dir + "/site.rwl_DATA.PLTS.ringexa1B2", "%!PS-Adobe cut short");
  for (const char* decoy : {"site.rwl_COR.backup", "site.rwl_COR.a1b2c3", "site.rwl_DATA.PLTS.backup", "site.rwl_COR.tmp",
                            "site.rwl_COR.ringex", "site.rwl_COR.ringexa1b", "site.rwl_COR.ringexa1b2c",
                            "site.rwl_COR.ringexa1-2", "other.rwl_COR.ringexa1b2"})
    writeFile(dir + "/" + decoy, "not a leftover");
  fs::create_directory(dir + "/site.rwl_COR.ringexDIR1");
  left.push_back("site.rwl_DATA.PLTS.ringexa1B2");
  const Folder before = folder(dir);
  const Session s = runSession(correcting("site.rwl"), dir, NO_SCREEN);
  EXPECT_EQ(s.status, 0) << s.out;
  const std::vector<std::string> lines = splitLines(s.out);
  const int summary = summaryLine(lines);
  ASSERT_GE(summary, 0) << s.out;
  for (std::size_t k = 0; k < left.size(); ++k)
    EXPECT_EQ(lines.at(static_cast<std::size_t>(summary) + 1 + k),
              " *** Left unfinished by an earlier run, and not removed: " + left[k]);
  EXPECT_EQ(countOf(s.out, "Left unfinished"), 2);
  EXPECT_EQ(changed(before, folder(dir)), (std::set<std::string>{"site.rwl_COR", "site.rwl_DATA.PLTS"}));
  expectCorrected(dir + "/site.rwl_COR");
  fs::remove_all(dir);
}

// --- Failing reads --------------------------------------------------------

namespace {


// Which read of the data file fails first: the first one that starts at or
// past the file's first 64 KiB (what one buffer fill holds), or the last one.
enum class Failing { PastFirstBuffer, Last };

// The number (from 1) of the chosen read of the data file, from a run under
// strace that fails nothing and logs every read of that file.
int readNumber(const std::string& name, const std::string& data, const std::string& input, Failing which) {
  Site dry = site(name, data, false);
  const std::string log = dry.dir + "/.strace";
  runSession(input, dry.dir, {}, 60, {underStrace({"-f", "-o", log, "-P", dry.path(), "-e", "trace=read,lseek"}), {}});
  long offset = 0;
  int reads = 0, chosen = 0;
  for (const std::string& l : splitLines(readFile(log))) {
    const std::size_t eq = l.rfind("= ");
    if (eq == std::string::npos) continue;
    const long result = std::atol(l.c_str() + eq + 2);
    if (l.find(" lseek(") != std::string::npos) {
      offset = result;
    } else if (l.find(" read(") != std::string::npos) {
      ++reads;
      if (chosen == 0 && which == Failing::PastFirstBuffer && offset >= 65536) chosen = reads;
      offset += result > 0 ? result : 0;
    }
  }
  return which == Failing::Last ? reads : chosen;
}

struct ReadErrorCase {
  const char* what;
  std::string name, data, input;
  Failing failing;
};

// The Tucson reader's cases, on a run file of more than 64 KiB.
std::vector<ReadErrorCase> tucsonReadErrors(const RunFile& f) {
  const std::string tucson = typed(readAndWrite(f.name));
  // A text line longer than one buffer fill: the format guess reads past 64 KiB
  // on line 1; with it as line 9, the preview does.
  const std::string longText = "A TEXT LINE " + std::string(70000, 'x');
  return {
      {"Tucson reader, in the middle of the file", f.name, f.text, tucson, Failing::PastFirstBuffer},
      {"Tucson reader, where the end of the file would be", f.name, f.text, tucson, Failing::Last},
      {"format guess", f.name, longText + "\n" + f.text, tucson, Failing::PastFirstBuffer},
      {"preview", f.name, withLine(f.text, 9, longText + "\n" + splitLines(f.text)[8]), tucson,
       Failing::PastFirstBuffer},
  };
}

void expectReadErrorsEndTheRun(const std::vector<ReadErrorCase>& cases) {
  ASSERT_TRUE(haveStrace()) << "strace is needed (make deps)";
  for (const auto& c : cases) {
    const int n = readNumber(c.name, c.data, c.input, c.failing);
    ASSERT_GT(n, 0) << c.what;
    Site s = site(c.name, c.data);
    const Session r = runSession(c.input, s.dir, {}, 60,
                                 {underStrace({"-f", "-o", "/dev/null", "-P", s.path(), "-e", "trace=read", "-e",
                                               "inject=read:error=EIO:when=" + std::to_string(n) + "+"}),
                                  {}});
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.out;
    EXPECT_EQ(lastShown(r), " *** Read error on " + c.name + ": Input/output error") << c.what << "\n" << r.out;
    EXPECT_EQ(countOf(r.out, "series from"), 0) << c.what;
    expectOlderKept(s, c.what);
  }
}

}  // namespace

TEST(FileSafety, AReadErrorEndsTheRunInEveryReader) {
  const std::vector<std::string> hashed = splitLines(fixture("layouts/hashed.rwl"));
  std::vector<ReadErrorCase> cases = tucsonReadErrors(madeUpSite());
  const ReadErrorCase others[] = {
      {"header-described series, looking for its header", "hashed.rwl", joinLines({hashed.begin(), hashed.begin() + 4}),
       typed(readAndWrite("hashed.rwl", MEASUREMENTS_MENU)), Failing::Last},
      {"header-described series, in its values", "hashed.rwl",
       joinLines({hashed.begin(), hashed.begin() + 6}), typed(readAndWrite("hashed.rwl", MEASUREMENTS_MENU)),
       Failing::Last},
      {"CRU reader, looking for a header", "site.cru", fixture("layouts/site.cru"),
       typed(readAndWrite("site.cru", CRU_MENU)), Failing::Last},
      {"CRU reader, in the data lines", "site.cru", withoutLastLine(fixture("layouts/site.cru")),
       typed(readAndWrite("site.cru", CRU_MENU)), Failing::Last},
      {"compact reader, looking for a header", "site.cdf", fixture("layouts/site.cdf"),
       typed(readAndWrite("site.cdf", COMPACT_GUESS)), Failing::Last},
      {"compact reader, in the values", "site.cdf", withoutLastLine(fixture("layouts/site.cdf")),
       typed(readAndWrite("site.cdf", COMPACT_GUESS)), Failing::Last},
  };
  cases.insert(cases.end(), std::begin(others), std::end(others));
  expectReadErrorsEndTheRun(cases);
}

TEST(FileSafety, AReadErrorEndsTheRunInEveryReaderOnAPublicFile) {
  SKIP_WITHOUT_SHARED_DATA();
  expectReadErrorsEndTheRun(tucsonReadErrors(publicSite()));
}

TEST(FileSafety, AReadErrorAtTheVeryFirstReadEndsTheRun) {
  for (const std::string mark : {"\xEF\xBB\xBF", ""}) {
    SCOPED_TRACE(mark.empty() ? "without a byte-order mark" : "after a byte-order mark");
    const std::string dir = freshDir();
    const std::string path = dir + "/site.rwl";
    writeFile(path, mark + kSite);
    writeFile(path + "_COR", "an older corrected file\n");
    const Folder before = folder(dir);
    const Session s = runSession(correcting("site.rwl"), dir, NO_SCREEN, 60,
                                 {underStrace({"-o", "/dev/null", "-P", path, "-e", "trace=read", "-e",
                                          "inject=read:error=EIO:when=1"}),
                                  {}});
    EXPECT_EQ(s.status, 1) << s.out;
    EXPECT_TRUE(s.out.ends_with("==> site.rwl\n *** Read error on site.rwl: Input/output error\n")) << s.out;
    EXPECT_EQ(changed(before, folder(dir)), std::set<std::string>{});
    fs::remove_all(dir);
  }
}
