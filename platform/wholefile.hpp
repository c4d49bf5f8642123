#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Why a new file cannot take the place of the entry at a name: the entry is
// the data file, or another entry that may not be replaced (a directory, a
// read-only file), or no new file can be made there (the folder, the length
// of the name, an entry that cannot be looked at).
struct Refusal {
  enum class Kind { Clear, DataFile, Standing, Uncreatable };
  Kind kind = Kind::Clear;
  std::string why;  // as the console shows it after the name
  bool refused() const { return kind != Kind::Clear; }
};

// Whether a file written now could replace whatever stands at `name`: not when
// the entry there is the file of an open unit (the data file), a directory or
// a file that its owner made read-only or that may not be written, when the
// entry cannot be looked at, when its folder cannot be written, or when the
// name leaves no room for that of the temporary file.
Refusal replaceRefusal(const std::string& name);

// Every file the system writes, written whole or not at all. The content goes
// to a new temporary file beside `name` (`name`.XXXXXX), which takes the
// permission bits of a regular file that stands there; commit() puts it on
// disk and renames it onto `name`, replacing whatever stood there (a link is
// replaced, never written through). Dropped any other way, or at any signal
// that ends the process, the temporary file is removed. One such file is
// written at a time.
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

// The temporary files of WholeFile for `name` that stand beside it (its name,
// a point and six letters or digits), left by a run that did not end.
std::vector<std::string> leftoversOf(const std::string& name);

// From here on every signal that would end the process removes an uncommitted
// temporary file first. SIGINT, SIGTERM and SIGHUP then say on standard error
// that the run was interrupted, and what the interruption note says, and end
// the process with status 128 + the signal; every other one ends it as it
// would have. A signal ignored from the start stays ignored. A file that grows
// past the size limit is a write error, not a signal.
void handleEndingSignals();
// What an interruption says after "the run was interrupted (SIGINT); ".
void setInterruptNote(std::string_view note);

}  // namespace platform
