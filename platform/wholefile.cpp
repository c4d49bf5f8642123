#include "platform/wholefile.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

#include "platform/console.hpp"
#include "platform/endsignals.hpp"

namespace platform {

namespace {

// The files that the run reads; a file open on two units stands twice. Never
// destroyed: units close theirs at the very end of the process.
std::vector<FileId>& filesRead() {
  static std::vector<FileId>& files = *new std::vector<FileId>;
  return files;
}

// A folder's name, for the entries beside `name`.
std::string folderOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

std::string baseOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

constexpr std::size_t kTempTail = TEMP_MARK.size() + TEMP_LETTERS;
constexpr char kTempLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

Refusal uncreatable(int error) { return {Refusal::Kind::Uncreatable, std::strerror(error)}; }
Refusal standing(std::string why) { return {Refusal::Kind::Standing, std::move(why)}; }

bool inGroup(gid_t gid) {
  if (gid == ::getegid()) return true;
  gid_t groups[NGROUPS_MAX];
  const int n = ::getgroups(NGROUPS_MAX, groups);
  return std::find(groups, groups + std::max(n, 0), gid) != groups + std::max(n, 0);
}

// Whether the run may write the file that `st` describes, by its permission
// bits: as its owner, a member of its group or anyone else; the superuser may.
bool mayWrite(const struct stat& st) {
  const uid_t me = ::geteuid();
  if (me == 0) return true;
  if (st.st_uid == me) return (st.st_mode & S_IWUSR) != 0;
  if (inGroup(st.st_gid)) return (st.st_mode & S_IWGRP) != 0;
  return (st.st_mode & S_IWOTH) != 0;
}

// What stands at a name: looked at once, the link there not followed.
struct Entry {
  bool exists = false;
  struct stat st {};
};

// The decision of replaceRefusal, with the entry that it looked at.
Refusal refusalOf(const std::string& name, Entry& there) {
  if (name.empty()) return uncreatable(ENOENT);
  if (name.find('\0') != std::string::npos) return uncreatable(EINVAL);
  there.exists = ::lstat(name.c_str(), &there.st) == 0;
  if (!there.exists && errno != ENOENT) return uncreatable(errno);
  if (there.exists) {
    const FileId id{there.st.st_dev, there.st.st_ino};
    const std::vector<FileId>& read = filesRead();
    if (std::find(read.begin(), read.end(), id) != read.end())
      return {Refusal::Kind::DataFile, "it is the data file itself"};
    if (S_ISDIR(there.st.st_mode)) return standing(std::strerror(EISDIR));
    if (S_ISREG(there.st.st_mode)) {
      if ((there.st.st_mode & S_IWUSR) == 0) return standing("it is read-only");
      if (!mayWrite(there.st)) return standing(std::strerror(EACCES));
    }
  }
  const std::string folder = folderOf(name);
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return uncreatable(errno);
  const long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  if (name.size() + kTempTail >= PATH_MAX ||
      baseOf(name).size() + kTempTail > static_cast<std::size_t>(nameMax > 0 ? nameMax : NAME_MAX))
    return uncreatable(ENAMETOOLONG);
  return {};
}

// Letters for a temporary file's name: random where the system gives them.
void tempLetters(char* out, unsigned attempt) {
  unsigned char r[TEMP_LETTERS];
  if (::getrandom(r, sizeof r, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof r)) {
    auto x = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
             (static_cast<unsigned long long>(::getpid()) << 32) ^ (attempt * 0x9E3779B97F4A7C15ULL);
    for (unsigned char& c : r) {
      x = x * 6364136223846793005ULL + 1442695040888963407ULL;
      c = static_cast<unsigned char>(x >> 56);
    }
  }
  for (std::size_t k = 0; k < TEMP_LETTERS; ++k) out[k] = kTempLetters[r[k] % (sizeof kTempLetters - 1)];
}

// Creates a temporary file for `name` under a name that did not stand; -1,
// with errno set, when none could be made.
int makeTemp(const std::string& name, std::string& temp) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    temp = name + std::string(TEMP_MARK) + std::string(TEMP_LETTERS, ' ');
    tempLetters(temp.data() + name.size() + TEMP_MARK.size(), attempt);
    const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The permission bits of the older file, for the file that takes its place,
// and its owner and group where the run may give them (its owner only to a
// run of the superuser); a group that cannot be given gets no more than
// everyone.
mode_t takeOlderMode(int fd, const struct stat& older) {
  mode_t mode = older.st_mode & 0777;
  struct stat mine {};
  if (::fstat(fd, &mine) != 0) return mode;
  if (mine.st_uid != older.st_uid) ::fchown(fd, older.st_uid, older.st_gid);
  if (::fstat(fd, &mine) == 0 && mine.st_gid != older.st_gid && ::fchown(fd, static_cast<uid_t>(-1), older.st_gid) != 0)
    mode = (mode & ~static_cast<mode_t>(070)) | ((mode & 07) << 3);
  return mode;
}

}  // namespace

void enterFileRead(const FileId& id) { filesRead().push_back(id); }

void leaveFileRead(const FileId& id) {
  std::vector<FileId>& read = filesRead();
  const auto at = std::find(read.begin(), read.end(), id);
  if (at != read.end()) read.erase(at);
}

Refusal replaceRefusal(const std::string& name) {
  Entry there;
  return refusalOf(name, there);
}

bool WholeFile::create(const std::string& name) {
  discard();
  Entry older;
  refusal_ = refusalOf(name, older);
  if (refusal_.refused()) return false;
  if (tempRecorded()) {
    refusal_ = {Refusal::Kind::Uncreatable, "another file is being written"};
    return false;
  }
  int fd = -1;
  std::string temp;
  {
    SignalsHeld held;
    fd = makeTemp(name, temp);
    if (fd >= 0) recordTemp(temp);
  }
  if (fd < 0) {
    refusal_ = uncreatable(errno);
    return false;
  }
  fd_ = fd;
  name_ = name;
  temp_ = temp;
  mode_t mode = 0;
  if (older.exists && S_ISREG(older.st.st_mode)) {
    mode = takeOlderMode(fd, older.st);
  } else {
    // The mode that a file created by name gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd, mode) != 0) {
    const int error = errno;
    discard();
    refusal_ = uncreatable(error);
    return false;
  }
  return true;
}

std::FILE* WholeFile::stream() {
  if (stream_ == nullptr && fd_ >= 0) stream_ = ::fdopen(fd_, "wb");
  return stream_;
}

bool WholeFile::commit(std::string_view note) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  int error = 0;
  if (stream_ != nullptr && std::fflush(stream_) != 0) error = errno;
  if (::fsync(fd_) != 0 && error == 0) error = errno;
  const int closed = stream_ != nullptr ? std::fclose(stream_) : ::close(fd_);
  if (closed != 0 && error == 0) error = errno;
  stream_ = nullptr;
  fd_ = -1;
  if (error == 0) {
    SignalsHeld held;
    if (std::rename(temp_.c_str(), name_.c_str()) == 0) {
      clearTemp();
      temp_.clear();
      if (!note.empty()) setInterruptNote(note);
    } else {
      error = errno;
    }
  }
  if (error != 0) {
    discard();
    errno = error;
    return false;
  }
  // The new name itself on disk, where the folder lets it be.
  const int folder = ::open(folderOf(name_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

void WholeFile::discard() {
  if (stream_ != nullptr) std::fclose(stream_);
  else if (fd_ >= 0) ::close(fd_);
  stream_ = nullptr;
  fd_ = -1;
  if (temp_.empty()) return;
  int error = 0;
  {
    SignalsHeld held;
    if (::unlink(temp_.c_str()) != 0 && errno != ENOENT) error = errno;
    clearTemp();
  }
  // A file that stands against the run's will is named.
  if (error != 0) con().line(" *** The unfinished file " + temp_ + " could not be removed: " + std::strerror(error));
  temp_.clear();
}

std::vector<std::string> leftoversOf(const std::string& name) {
  std::vector<std::string> found;
  const std::string folder = folderOf(name), marked = baseOf(name) + std::string(TEMP_MARK);
  DIR* d = ::opendir(folder.c_str());
  if (d == nullptr) return found;
  const auto tempLetter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  while (const dirent* e = ::readdir(d)) {
    const std::string entry = e->d_name;
    if (entry.size() != marked.size() + TEMP_LETTERS || !entry.starts_with(marked)) continue;
    if (!std::all_of(entry.begin() + static_cast<long>(marked.size()), entry.end(), tempLetter)) continue;
    const std::string path = name.find('/') == std::string::npos ? entry : folder + "/" + entry;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) found.push_back(path);
  }
  ::closedir(d);
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace platform
