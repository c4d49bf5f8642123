// Runs of the built binary on small files of the test's own making, in which
// the user's work could be lost or a file touched that the user did not name:
// every name as typed, refusals that stand from the start, the older files'
// permissions, saved pages, files left by a run that did not end, and reads
// that fail at once. The folder is compared entry by entry, bytes and modes.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/textline.hpp"
#include "support/readback.hpp"
#include "support/session.hpp"
#include "support/steps.hpp"
#include "support/tucson_text.hpp"
#include "support/xscreen.hpp"

using namespace testing_support;
namespace fs = std::filesystem;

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

// What stands in a folder: every entry but the session's own files, with its
// kind, permission bits and bytes (a link's target).
struct Entry {
  fs::file_type type;
  unsigned mode;
  std::string bytes;
  bool operator==(const Entry&) const = default;
};
using Folder = std::map<std::string, Entry>;

Folder folder(const std::string& dir) {
  Folder f;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name == ".stdin" || name == ".stdout" || name == ".stderr") continue;
    struct stat st {};
    lstat(e.path().c_str(), &st);
    const fs::file_type type = fs::symlink_status(e.path()).type();
    std::string bytes;
    if (type == fs::file_type::symlink) bytes = fs::read_symlink(e.path()).string();
    else if (type == fs::file_type::regular) bytes = readFile(e.path().string());
    f[name] = Entry{type, static_cast<unsigned>(st.st_mode & 07777), bytes};
  }
  return f;
}

// The entries that differ between two looks at a folder.
std::set<std::string> changed(const Folder& before, const Folder& after) {
  std::set<std::string> names;
  for (const auto& [name, entry] : before)
    if (after.count(name) == 0 || after.at(name) != entry) names.insert(name);
  for (const auto& [name, entry] : after)
    if (before.count(name) == 0) names.insert(name);
  return names;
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

TEST(NamedFiles, TheWholeTypedNameNamesTheDataFileTheCorrectedFileAndThePlot) {
  const std::string name40 = std::string(36, 'n') + ".rwl", name45 = name40 + "extra";
  const std::string other = series("OTHER1", 1950, counting(500, 30));
  {
    SCOPED_TRACE("a name of 45 characters beside the file of its first 40");
    const std::string dir = freshDir();
    writeFile(dir + "/" + name40, other);
    writeFile(dir + "/" + name45, kSite);
    const Folder before = folder(dir);
    const Session s = runSession(correcting(name45), dir, NO_SCREEN);
    EXPECT_EQ(s.status, 0) << s.out;
    EXPECT_EQ(changed(before, folder(dir)), (std::set<std::string>{name45 + "_COR", name45 + "_DATA.PLTS"}));
    expectCorrected(dir + "/" + name45 + "_COR");
    EXPECT_EQ(firstLine(dir + "/" + name45 + "_COR"), "CORRECTED RING-WIDTH DATA: " + name45 + "_COR");
    EXPECT_EQ(readFile(dir + "/" + name45 + "_DATA.PLTS").rfind("%!PS-Adobe", 0), 0u);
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

TEST(NamedFiles, OnlySlashAloneLeavesAndANameThatOpensNothingIsShownWhole) {
  const std::string dir = freshDir();
  const std::string name50 = std::string(46, 'x') + ".rwl", huge(5000, 'y');
  const Session s = runSession(typed({"/data/trees",  // a name that opens nothing
                                      name50,         // one of 50 characters
                                      huge,           // one of 5000
                                      " / ",          // a slash between blanks: the end
                                      ""}),           // Return after the farewell
                               dir);
  EXPECT_EQ(s.status, 0);
  const std::vector<std::string> lines = splitLines(s.out);
  EXPECT_GE(findLine(lines, " FILE NOT FOUND: " + platform::padTo("/data/trees", 40)), 0) << s.out;
  EXPECT_GE(findLine(lines, " FILE NOT FOUND: " + name50), 0);
  EXPECT_GE(findLine(lines, " FILE NOT FOUND: " + huge), 0);
  EXPECT_EQ(countOf(s.out, " FILE NAME TO EXAMINE (/ TO EXIT)"), 4);
  EXPECT_TRUE(s.out.ends_with("==>  / \n HASTA LA BYE BYE, BABY!\n\n")) << s.out;
  EXPECT_TRUE(folder(dir).empty());
  fs::remove_all(dir);
}

TEST(NamedFiles, ARefusalThatStandsFromTheStartComesBeforeAnyWork) {
  const std::string tail = " does not fit the columns of the corrected file";
  const std::string longName = std::string(246, 's') + ".rwl";  // 250 characters: no room for ".XXXXXX"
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

TEST(NamedFiles, TheEndChecksAgainWhatChangedDuringTheSession) {
  // The console is a FIFO: the answers up to the selection prompt, then a
  // directory takes the corrected file's name, then the rest.
  const std::string dir = freshDir();
  writeFile(dir + "/site.rwl", kSite);
  const std::string fifo = dir + "/.console";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Session s;
  std::thread run([&] { s = runSession("", dir, NO_SCREEN, 30, {{}, fifo}); });
  const int console = open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(console, 0);
  const std::string first = typed({"site.rwl",  // file name
                                   "",          // Tucson measurements: yes
                                   "n"});       // no spline
  ASSERT_EQ(write(console, first.data(), first.size()), static_cast<ssize_t>(first.size()));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (readFile(dir + "/.stdout").find("Sequence number") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  fs::create_directory(dir + "/site.rwl_COR");
  const std::string rest = typed(WRITE_AND_LEAVE);
  EXPECT_EQ(write(console, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  close(console);
  run.join();
  EXPECT_EQ(s.status, 1) << s.out;
  EXPECT_TRUE(s.out.ends_with(" *** Cannot write the corrected file site.rwl_COR: Is a directory\n")) << s.out;
  fs::remove(fifo);
  const Folder after = folder(dir);
  EXPECT_EQ(after.size(), 2u);
  EXPECT_TRUE(fs::is_empty(dir + "/site.rwl_COR"));
  EXPECT_EQ(after.at("site.rwl").bytes, kSite);
  fs::remove_all(dir);
}

TEST(NamedFiles, TheNewCorrectedFileTakesTheOlderOnesPermissions) {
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

TEST(NamedFiles, APlotPageTakesItsNameOnlyWhenItIsWhole) {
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

TEST(NamedFiles, AFileLeftByARunThatDidNotEndIsNamedByTheNextAndLeftAlone) {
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
  // One of a save, and names that are no temporary file of this data file.
  writeFile(dir + "/site.rwl_DATA.PLTS.a1B2c3", "%!PS-Adobe cut short");
  for (const char* decoy : {"site.rwl_COR.tmp", "site.rwl_COR.a1b2c3d", "other.rwl_COR.a1b2c3", "site.rwl_COR.a1b2-3"})
    writeFile(dir + "/" + decoy, "not a leftover");
  left.push_back("site.rwl_DATA.PLTS.a1B2c3");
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

TEST(NamedFiles, AReadErrorAtTheVeryFirstReadEndsTheRun) {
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
