// A run's folder looked at entry by entry, and the checks of what a run left in it.
#include "folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/textline.hpp"
#include "readback.hpp"

namespace testing_support {

namespace fs = std::filesystem;

// lstat and symlink_status look at a link itself, so a link records the path it points to rather
// than its target's content. Directories and other kinds keep empty bytes.
Folder folder(const std::string& dir) {
  Folder f;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    // The session's own files are skipped so they never show as a change.
    if (name == ".stdin" || name == ".stdout" || name == ".stderr") continue;
    struct stat st {};
    lstat(e.path().c_str(), &st);
    const fs::file_type type = fs::symlink_status(e.path()).type();
    std::string bytes;
    if (type == fs::file_type::symlink) bytes = fs::read_symlink(e.path()).string();
    else if (type == fs::file_type::regular) bytes = readFile(e.path().string());
    // Only the low twelve mode bits are kept: the permissions plus the setuid, setgid and sticky
    // bits.
    f[name] = Entry{type, static_cast<unsigned>(st.st_mode & 07777), bytes};
  }
  return f;
}

// A name counts as changed when it is gone, differs in kind, mode or bytes, or is new. The set
// holds each name once, sorted.
std::set<std::string> changed(const Folder& before, const Folder& after) {
  std::set<std::string> names;
  for (const auto& [name, entry] : before)
    if (after.count(name) == 0 || after.at(name) != entry) names.insert(name);
  for (const auto& [name, entry] : after)
    if (before.count(name) == 0) names.insert(name);
  return names;
}

std::set<std::string> names(const std::string& dir) {
  std::set<std::string> n;
  for (const auto& [name, entry] : folder(dir)) n.insert(name);
  return n;
}

std::string withData(const RunFile& f) {
  const std::string dir = freshDir("ringex-safety");
  place(f, dir);
  return dir;
}

void expectSafe(const std::string& dir, const std::string& data, const std::string& text, const std::string& cor,
                Cor want, const std::set<std::string>& before) {
  EXPECT_TRUE(readFile(dir + "/" + data) == text) << "the data file changed";
  const std::string path = dir + "/" + cor;
  std::set<std::string> after = names(dir);
  // The expected names are those from before, plus the corrected file only when a whole new one is
  // wanted. For Older it is already among them.
  std::set<std::string> expected = before;
  switch (want) {
    case Cor::Absent:
      // symlink_status counts a dangling link at path as present, so no link may stand there
      // either.
      EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
      break;
    case Cor::Older:
      EXPECT_EQ(readFile(path), kOlder);
      break;
    case Cor::Whole: {
      expected.insert(cor);
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
      const std::string text = readFile(path);
      // The first line, up to its CRLF, must be the title followed by the corrected file's name
      // padded to 40 columns.
      EXPECT_EQ(text.substr(0, text.find("\r\n")), "CORRECTED RING-WIDTH DATA: " + platform::padTo(cor, 40));
      // Both files are read back with READALL, so ids, year spans and values in thousandths are
      // compared rather than bytes.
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

Site site(const std::string& name, const std::string& data, bool older) {
  Site s{freshDir(), name, data};
  writeFile(s.path(), data);
  if (older) writeFile(s.cor(), OLDER);
  return s;
}

void expectOlderKept(const Site& s, const std::string& what) {
  EXPECT_TRUE(readFile(s.path()) == s.data) << what << ": the data file changed";
  EXPECT_EQ(readFile(s.cor()), OLDER) << what;
  // Only the data file, its _COR file and the session's files may stand in the directory. Any
  // other name fails under the given label.
  const std::set<std::string> allowed{s.name, s.name + "_COR", ".stdin", ".stdout", ".stderr"};
  for (const auto& e : fs::directory_iterator(s.dir))
    EXPECT_EQ(allowed.count(e.path().filename().string()), 1u) << what << ": " << e.path();
}

}  // namespace testing_support
