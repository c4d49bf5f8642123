#pragma once
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Why a new file cannot take the place of the entry at a name: the entry is
// a file that the run reads (the data file), or another entry that may not be
// replaced (a directory, a read-only file), or no new file can be made there
// (the folder, the length of the name, an entry that cannot be looked at).
struct Refusal {
  enum class Kind { Clear, DataFile, Standing, Uncreatable };
  Kind kind = Kind::Clear;
  std::string why;  // as the console shows it after the name
  bool refused() const { return kind != Kind::Clear; }
};

// A file by its device and inode.
struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FileId&) const = default;
};

// The files that the run reads, which no new file may take the place of: the
// unit that reads a file enters it when it opens it and takes it out when it
// closes it.
void enterFileRead(const FileId& id);
void leaveFileRead(const FileId& id);

// Whether a file written now could take the name `name`: not when the entry
// there is a file that the run reads, a directory, or a file that its owner
// made read-only or that may not be written, when the entry cannot be looked
// at, when its folder cannot be written, or when the name leaves no room for
// that of the temporary file. The one decision for every file the system
// writes; the entry at the name is looked at once.
Refusal replaceRefusal(const std::string& name);

// Every file the system writes, written whole or not at all. The content goes
// to a new temporary file beside `name` (`name`.ringex and four letters or
// digits), which takes the permission bits of a regular file that stands
// there; commit() puts it on disk and renames it onto `name`, replacing
// whatever stood there (a link is replaced, never written through). Dropped
// any other way, or at any signal that ends the process, the temporary file
// is removed (platform/endsignals.hpp). One such file is written at a time.
class WholeFile {
 public:
  WholeFile() = default;
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;
  ~WholeFile() { discard(); }

  // False when it is refused (replaceRefusal) or cannot be created; refusal()
  // says why.
  bool create(const std::string& name);
  const Refusal& refusal() const { return refusal_; }
  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // A stream on the file, made once; nullptr when none can be made.
  std::FILE* stream();
  // False, with errno set, when the file could not be written out or put in
  // place; the temporary file is gone then and nothing stands changed. The
  // note, when given, becomes what an interruption says from then on.
  bool commit(std::string_view note = {});
  // Removes the temporary file; one that cannot be removed is named.
  void discard();

 private:
  int fd_ = -1;
  std::FILE* stream_ = nullptr;
  std::string name_, temp_;
  Refusal refusal_;
};

// What the name of a temporary file adds to the name it is written for.
constexpr std::string_view TEMP_MARK = ".ringex";
constexpr std::size_t TEMP_LETTERS = 4;

// The temporary files of WholeFile for `name` that stand beside it, left by a
// run that did not end: regular files named `name`, TEMP_MARK and
// TEMP_LETTERS letters or digits. A file of the user's that only looks like
// one (`name`.backup) is none.
std::vector<std::string> leftoversOf(const std::string& name);

}  // namespace platform
