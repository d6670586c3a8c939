// The program's one door to the file system: reading (whole, bounded, by
// range), writing (new files, atomic replacement, no-follow opening), copying,
// linking, moving, folders, unique temporary names, and plain questions about
// a path. Everything else goes through these functions, so that the rules
// below hold everywhere:
// - only regular files are read as documents (a FIFO or a device never makes
//   a call hang or fill memory), and whole-file reads have a ceiling;
// - files in the shared temporary area are never opened through a symbolic
//   link at their last element;
// - temporary and partial files are listed in the live-file register
//   (core/files_registry.h) from the moment they exist until they are removed,
//   so that an interrupted process can remove them.
// Errors carry the operating system's reason (or a short Korean text for
// the rules above); callers wrap them in their own Korean message.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace quarvel {

// Owns a file descriptor and closes it on every way out.
class UniqueFd {
 public:
  UniqueFd() : fd_(-1) {}
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = other.Release();
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int get() const { return fd_; }
  // Gives up ownership without closing.
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes now and reports whether the close succeeded.
  bool Close() {
    int fd = Release();
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

// A stdio stream for libraries that take a FILE* (qpdf); closed on every way
// out. CloseFile() reports a failed final flush, which a plain fclose hides.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;
Status CloseFile(UniqueFile file);

// Ceiling of a whole-file read unless the caller names its own: larger files
// are refused rather than held in memory.
inline constexpr uint64_t kWholeFileReadLimit = 1ULL << 30;  // 1 GiB

// ---- Questions about a path (symbolic links are followed) ----

bool FileExists(const std::string& path);
bool IsDirectory(const std::string& path);
bool IsRegularFile(const std::string& path);
// Whether this process may write to (for a folder: create files in) or
// execute `path`, by its real user.
bool CanWrite(const std::string& path);
bool CanExecute(const std::string& path);

// What one path names: kind, size and identity (device, inode).
struct FileFacts {
  bool regular = false;
  bool directory = false;
  uint64_t size = 0;
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t modifiedNs = 0;  // last modification, nanoseconds since 1970
  int64_t changedNs = 0;   // last change of content, name or owner (ctime); no one can set it back
};
Result<FileFacts> StatFile(const std::string& path);
// Whether two looks at a file saw the same version of one file: identity,
// size, modification and change time alike.
bool SameFileVersion(const FileFacts& a, const FileFacts& b);
// The same for an open file, so that what is read and what it is known by
// are one file even when the name is replaced meanwhile.
Result<FileFacts> StatOpenFile(int fd);

// A path that names the open file `fd` itself ("/proc/self/fd/N"): opening it
// gives that very file even after its name was given to another, so readers
// that take a path read the version that was opened.
std::string OpenFilePath(int fd);

// The longest file name (bytes) that `folder`'s file system takes (255 when
// it cannot be asked).
size_t MaxNameBytes(const std::string& folder);

// What a folder entry is, its final link not followed (a symbolic link is
// kLink whatever it names).
enum class EntryKind { kMissing, kRegular, kFolder, kLink, kOther };
EntryKind EntryKindOf(const std::string& path);

// Ok for an existing regular file; otherwise the reason ("일반 파일이 아닙니다"
// for a folder, FIFO, device or socket).
Status CheckRegularFile(const std::string& path);

// The absolute path with every symbolic link, "." and ".." resolved.
Result<std::string> ResolvePath(const std::string& path);

// Where a file that the user names (a document, the configuration) is to be
// written so that a symbolic link in its place stays a link: the link's
// target (a relative target taken from the link's folder; chains followed,
// a dangling link gives where it points), or `path` itself when it is no
// link. More than 40 links in a row is an error.
Result<std::string> FinalLinkTarget(const std::string& path);

// ---- Reading ----

// Whether opening follows a symbolic link at the final element. Files in a
// temporary folder that others might write to are opened with kRefuse.
enum class FinalLink { kFollow, kRefuse };

// Opens any path read-only and non-blocking, so that a FIFO without a writer
// does not make the call wait; the caller looks at what it got (StatOpenFile)
// before reading and then makes it blocking (SetBlocking). For code that must
// tell "not there" from "not a regular file" (OpenRegularFile does not).
Result<UniqueFd> OpenForReading(const std::string& path, FinalLink link = FinalLink::kFollow);
// Turns O_NONBLOCK off again, for readers (poppler) that expect blocking reads.
Status SetBlocking(int fd);

// Opens a regular file for reading. A FIFO or device is refused without
// blocking (it is opened non-blocking and checked before any read).
Result<UniqueFd> OpenRegularFile(const std::string& path, FinalLink link = FinalLink::kFollow);
// The same as a stdio stream ("rb"), for libraries that read a FILE* (libcups).
Result<UniqueFile> OpenRegularFileStream(const std::string& path);

// Reads a whole regular file of at most `limit` bytes; a larger file is an
// error ("파일이 너무 큽니다"), not a partial read.
Result<std::string> ReadFileBounded(const std::string& path, uint64_t limit);
// ReadFileBounded with the default ceiling.
Result<std::string> ReadFile(const std::string& path);

// Reads `length` bytes from `offset` of a regular file (fewer at its end).
Result<std::string> ReadFileRange(const std::string& path, uint64_t offset, uint64_t length);

// Calls `chunk` with consecutive pieces of a regular file (at most 64 KiB
// each) until the end or until `chunk` returns false.
Status ReadFileChunks(const std::string& path,
                      const std::function<bool(std::string_view)>& chunk,
                      FinalLink link = FinalLink::kFollow);

// For scanning large files: calls `piece` with consecutive pieces of bytes
// [begin, end) of an open file (fewer at its end), each holding up to 1 MiB of
// new bytes preceded by the last `overlap` bytes of the piece before, so that
// a pattern of up to overlap + 1 bytes is never split. The bytes are read
// once into one buffer and never copied again. Stops early when `piece`
// returns false.
Status ReadRangeInPieces(int fd, uint64_t begin, uint64_t end, size_t overlap,
                         const std::function<bool(std::string_view)>& piece);

// ---- Writing ----

// Writes `data` as the whole content of `path` (mode 0644) by atomic
// replacement: first into a hidden partial file beside it (PartialFilePattern
// of core/process_temp.h), then renamed over
// the target, so that readers never see a half-written file. The sibling is in
// the live-file register while it exists. With `syncToDisk` the content is
// flushed to the disk before the rename, so that after a crash the name holds
// the old or the new content, never blocks that were not written yet.
Status WriteFileWhole(const std::string& path, std::string_view data, bool syncToDisk = false);

// How long a file made by WriteNewFile stays in the live-file register.
enum class Listing {
  kWhileWriting,  // a kept file: listed only while it is partial
  kUntilRemoved,  // a temporary file: listed until RemoveQuietly
};

// Creates `path` as a new file with `mode` holding `data`; never replaces an
// existing file and never follows a symbolic link. `existed` (when given) tells
// whether the name was taken (then nothing was written). A file that could
// not be written whole is removed.
Status WriteNewFile(const std::string& path, std::string_view data, mode_t mode = 0644,
                    bool* existed = nullptr, Listing listing = Listing::kWhileWriting);

// Creates or truncates `path` (mode for a new file: `mode`) without following
// a symbolic link at the final element and writes `data`.
Status WriteNoFollow(const std::string& path, std::string_view data, mode_t mode = 0644);

// Appends `data` in one write to `path`, creating it (mode 0644) without
// following a symbolic link at the final element.
Status AppendNoFollow(const std::string& path, std::string_view data);

// How OpenForWriting treats an existing file. Neither follows a symbolic link
// at the final element.
enum class WriteMode {
  kCreateNew,   // fail when the name exists
  kReplace,     // truncate an existing file
};
// Opens `path` for writing as a stdio stream ("wb") for libraries that write
// through a FILE*. Finish with CloseFile() to learn whether the data reached
// the file.
Result<UniqueFile> OpenForWriting(const std::string& path, WriteMode mode, mode_t perms = 0600);
// The same as a file descriptor, for code that writes with write(2).
Result<UniqueFd> OpenFdForWriting(const std::string& path, WriteMode mode, mode_t perms = 0600);

// ---- Copying, linking, moving, removing ----

struct CopyOptions {
  bool createNew = false;  // fail when the destination exists (else truncate it)
  mode_t mode = 0644;      // for a new destination, before the file mask
  bool sync = false;       // flush to the disk before returning
};
// Copies the bytes of the regular file `source` to `destination` (never through
// a symbolic link at the destination). A partial copy is removed.
Status CopyFile(const std::string& source, const std::string& destination,
                const CopyOptions& options = {});

// Makes `link` a new hard link to the file that `target` resolves to (a
// symbolic link is followed, so a relative link keeps pointing where it
// pointed from its own folder).
Status LinkFile(const std::string& target, const std::string& link);

// Renames `source` to `destination` only when that name is free (then an
// error, and nothing moved). A symbolic link is renamed itself.
Status RenameNoReplace(const std::string& source, const std::string& destination);

// Moves a file that must not be replaced (a damaged or oversized file of the
// user's) to the first free name of `path + suffix`, then ".2", ".3" ... up to
// 100; gives the name it now has.
Result<std::string> MoveAside(const std::string& path, const std::string& suffix);

// Renames `source` to `destination`, or, when renaming fails (another file
// system), copies it (flushed to the disk) and removes it. A partial copy is removed; the source then stays.
Status MoveFile(const std::string& source, const std::string& destination);

// Removes a file (and forgets it in the live-file register); a failure (or an
// empty path) is ignored.
void RemoveQuietly(const std::string& path);
// Removes a file and reports whether it is gone (the system's reason if not).
Status RemoveFile(const std::string& path);

// Sets the modification time of an existing file to now (marks it as just
// used for a cache that drops the oldest first).
Status TouchFile(const std::string& path);
void RemoveAllQuietly(const std::vector<std::string>& paths);

// Creates `dir` and every missing parent with `mode` (existing folders are
// left as they are). The error names the folder and the system's reason.
Status MakeDirAll(const std::string& dir, mode_t mode);

// ---- Unique temporary names (all in the live-file register) ----

// The random part of a unique name: six letters and digits, or a decimal
// number of up to ten digits.
enum class UniquePart { kLetters, kDecimal };

// Creates a new, empty file "<prefix><random><suffix>" in `dir` (mode 0600,
// never through a symbolic link), the random part chosen so that the name is
// new, and returns its path.
Result<std::string> CreateUniqueFile(const std::string& dir, const std::string& prefix,
                                     const std::string& suffix,
                                     UniquePart part = UniquePart::kLetters);

// Reserves a unique name as CreateUniqueFile does and removes the file again,
// so that the caller can make a link, copy or document under it; the name stays
// in the register until RemoveQuietly.
Result<std::string> ReserveUniqueName(const std::string& dir, const std::string& prefix,
                                      const std::string& suffix,
                                      UniquePart part = UniquePart::kLetters);

// ---- Private folders ----

// Creates a new folder "<prefix><random>" in `dir` with mode 0700 (only the
// user may enter it) and returns its path.
Result<std::string> CreateUniqueFolder(const std::string& dir, const std::string& prefix);

// The names in a folder, without "." and ".."; empty when it cannot be read.
std::vector<std::string> FolderEntries(const std::string& dir);

// The regular files directly in a folder with their facts (symbolic links
// followed; anything else and entries that vanish while listed are left
// out); empty when the folder cannot be read.
struct FolderFile {
  std::string name;
  FileFacts facts;
};
std::vector<FolderFile> FolderFiles(const std::string& dir);

// Removes an empty folder; a failure is ignored.
void RemoveEmptyFolderQuietly(const std::string& dir);

// Removes a folder with everything below it, never following a symbolic link
// (a link is removed, not what it names); failures are ignored. The live-file
// register is not told (see RemoveQuietly).
void RemoveTreeQuietly(const std::string& dir);

}  // namespace quarvel
