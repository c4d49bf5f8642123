// What a run leaves in its folder, and the checks that the data file and the
// corrected file stand there as they should.
#pragma once
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "support/session.hpp"
#include "support/sites.hpp"

namespace testing_support {

// What stands in a run's folder: every entry but the session's own files,
// with its kind, permission bits and bytes (a link's target).
struct Entry {
  std::filesystem::file_type type;
  unsigned mode;
  std::string bytes;
  bool operator==(const Entry&) const = default;
};
using Folder = std::map<std::string, Entry>;
Folder folder(const std::string& dir);
// The entries that differ between two looks at a folder.
std::set<std::string> changed(const Folder& before, const Folder& after);
// The names in dir, the session's own files left out.
std::set<std::string> names(const std::string& dir);

// What the corrected file is after a run: not there, the older one, or a whole
// new one that reads back as the data file.
enum class Cor { Absent, Older, Whole };
inline const std::string kOlder = "an older corrected file\n";

// A fresh directory with the run file in it.
std::string withData(const RunFile& f);
// The data file in dir holds `text` byte for byte, the corrected file `cor` is
// as `want` says, and no other file has appeared among the names `before`.
void expectSafe(const std::string& dir, const std::string& data, const std::string& text, const std::string& cor,
                Cor want, const std::set<std::string>& before);

// A data file in a fresh directory, and an older corrected file beside it.
inline const std::string OLDER = "CORRECTED RING-WIDTH DATA: an older file\r\n";
struct Site {
  std::string dir, name, data;
  std::string path() const { return dir + "/" + name; }
  std::string cor() const { return path() + "_COR"; }
};
Site site(const std::string& name, const std::string& data, bool older = true);
// The data file is what it was; the older corrected file stands untouched, and
// nothing else was left in the directory.
void expectOlderKept(const Site& s, const std::string& what);

}  // namespace testing_support
