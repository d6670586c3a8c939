/*
 * Wraps the system's file calls so that failures come back as Error values and descriptors close
 * themselves. Most whole-file reads go through OpenRegularFile, which decides on the opened
 * descriptor whether the file is acceptable. Writers either fill a temporary file and rename it,
 * or open the target directly without following a final link. Several creating functions run the
 * creation inside CreateTracked and call ForgetLiveFile when the name no longer needs tracking.
 * Errors are built from errno, so they must be taken before any cleanup call that could change it.
 */
#include "core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "core/files_claim.h"
#include "core/files_registry.h"
#include "core/format.h"
#include "core/paths.h"
#include "core/process_temp.h"
#include "core/system_error.h"

namespace quarvel {
namespace {

constexpr size_t kChunk = 1 << 16;

// A failed system call; a path that is not there is told apart as notFound.
Error OsError(int err = errno) { return SystemError(err); }
Error NotRegular() { return Error("일반 파일이 아닙니다"); }

FileFacts FactsOf(const struct stat& st) {
  FileFacts f;
  f.regular = S_ISREG(st.st_mode);
  f.directory = S_ISDIR(st.st_mode);
  f.size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  f.device = static_cast<uint64_t>(st.st_dev);
  f.inode = static_cast<uint64_t>(st.st_ino);
  // Seconds and nanoseconds are joined into one number that can be compared directly: 2 s and 5 ns
  // give 2000000005.
  f.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  f.changedNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return f;
}

// Writes all of `data` to `fd`, retrying after short writes.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      // errno still holds the reason here, and callers turn it into an Error with OsError().
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Reads up to `size` bytes; fewer only at the end of the file.
ssize_t ReadSome(int fd, char* buf, size_t size) {
  for (;;) {
    ssize_t n = ::read(fd, buf, size);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

Status WriteFd(int flags, const std::string& path, std::string_view data, mode_t mode) {
  UniqueFd fd(::open(path.c_str(), flags | O_CLOEXEC, mode));
  if (fd.get() < 0) return OsError();
  if (!WriteAll(fd.get(), data)) return OsError();
  // Closing is checked too, since some file systems report a failed write only then.
  if (!fd.Close()) return OsError();
  return Status::Ok();
}

// Gives either a number from 0 to 9999999999 without padding or six characters from the 62 in the
// alphabet. The generator is one per thread, so no lock is needed. The text may repeat;
// CreateUniqueFile relies on O_EXCL for uniqueness.
std::string RandomPart(UniquePart part) {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  if (part == UniquePart::kDecimal) return std::to_string(rng() % 10000000000ULL);
  static const char kAlphabet[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string s(6, 'a');
  // The array size includes the terminating NUL, so one is subtracted to keep it out of names.
  for (char& c : s) c = kAlphabet[rng() % (sizeof kAlphabet - 1)];
  return s;
}

}  // namespace

Status CloseFile(UniqueFile file) {
  std::FILE* f = file.release();
  if (!f) return Status::Ok();
  // Must be read before fclose, which frees the stream. It catches an earlier failed write even
  // when the close itself succeeds.
  bool failed = std::ferror(f) != 0;
  if (std::fclose(f) != 0) return OsError();
  if (failed) return Error("쓰기 실패");
  return Status::Ok();
}

// ---- Questions about a path ----

bool FileExists(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link whose target is gone counts as missing, as does a path that
  // cannot be reached.
  return ::stat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool CanWrite(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

bool CanExecute(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

Result<FileFacts> StatFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return OsError();
  return FactsOf(st);
}

Result<FileFacts> StatOpenFile(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return OsError();
  return FactsOf(st);
}

Status CheckRegularFile(const std::string& path) {
  auto facts = StatFile(path);
  if (!facts) return facts.error();
  if (!facts->regular) return NotRegular();
  return Status::Ok();
}

// The path means something only inside this process and only while fd stays open.
std::string OpenFilePath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

size_t MaxNameBytes(const std::string& folder) {
  errno = 0;
  const long max = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  // pathconf returns -1 both for an error and for "no limit"; either way 255 is used.
  return max > 0 ? static_cast<size_t>(max) : 255;
}

Result<std::string> ResolvePath(const std::string& path) {
  // With a null buffer realpath allocates the result itself, hence the free below. It fails if the
  // path does not exist.
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return OsError();
  std::string out(resolved);
  std::free(resolved);
  return out;
}

// ---- Reading ----

Result<UniqueFd> OpenForReading(const std::string& path, FinalLink link) {
  const int noFollow = link == FinalLink::kRefuse ? O_NOFOLLOW : 0;
  // O_NONBLOCK keeps the open from hanging on a FIFO without a writer. O_NOFOLLOW concerns only
  // the last part of the path; links in parent folders are still followed.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | noFollow));
  if (fd.get() < 0) return OsError();
  return fd;
}

Status SetBlocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return OsError();
  return Status::Ok();
}

// Checks the type on the descriptor, not the path, so the file that was tested is the one that is
// read, even if the name is replaced meanwhile. Blocking mode is restored once the file is known
// to be regular.
Result<UniqueFd> OpenRegularFile(const std::string& path, FinalLink link) {
  auto fd = OpenForReading(path, link);
  if (!fd) return fd.error();
  auto facts = StatOpenFile(fd->get());
  if (!facts) return facts.error();
  if (!facts->regular) return NotRegular();
  Status blocking = SetBlocking(fd->get());
  if (!blocking) return blocking.error();
  return std::move(*fd);
}

Result<UniqueFile> OpenRegularFileStream(const std::string& path) {
  auto fd = OpenRegularFile(path);
  if (!fd) return fd.error();
  std::FILE* f = ::fdopen(fd->get(), "rb");
  if (!f) return OsError();
  // The stream owns the descriptor only after fdopen succeeded. Releasing earlier would leak it on
  // failure, and not releasing would close it twice.
  fd->Release();
  return UniqueFile(f);
}

Result<std::string> ReadFileBounded(const std::string& path, uint64_t limit) {
  auto fd = OpenRegularFile(path);
  if (!fd) return fd.error();
  struct stat st {};
  if (::fstat(fd->get(), &st) != 0) return OsError();
  auto tooLarge = [&] {
    return Errorf(ErrorKind::kTooLarge, "파일이 너무 큽니다 (최대 %d바이트)",
                  {static_cast<long long>(limit)});
  };
  // Refuses a large file before reading it. A size equal to the limit is allowed: with limit 10, a
  // file of 10 bytes passes and one of 11 does not.
  if (st.st_size > 0 && static_cast<uint64_t>(st.st_size) > limit) return tooLarge();
  std::string out;
  if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  char buf[kChunk];
  for (;;) {
    ssize_t n = ReadSome(fd->get(), buf, sizeof buf);
    if (n < 0) return OsError();
    if (n == 0) break;
    // The file may grow while it is read.
    if (out.size() + static_cast<uint64_t>(n) > limit) return tooLarge();
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

Result<std::string> ReadFile(const std::string& path) {
  return ReadFileBounded(path, kWholeFileReadLimit);
}

Result<std::string> ReadFileRange(const std::string& path, uint64_t offset, uint64_t length) {
  auto fd = OpenRegularFile(path);
  if (!fd) return fd.error();
  struct stat st {};
  if (::fstat(fd->get(), &st) != 0) return OsError();
  uint64_t size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  // An offset at or after the end gives an empty text, not an error.
  if (offset >= size) return std::string();
  // Compared by subtraction because offset + length could overflow. With size 100, offset 90 and
  // length 50 this leaves 10.
  if (length > size - offset) length = size - offset;
  std::string out(static_cast<size_t>(length), '\0');
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::pread(fd->get(), out.data() + done, out.size() - done,
                        static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return OsError();
    if (n == 0) break;  // the file shrank meanwhile
    done += static_cast<size_t>(n);
  }
  out.resize(done);
  return out;
}

Status ReadFileChunks(const std::string& path,
                      const std::function<bool(std::string_view)>& chunk, FinalLink link) {
  auto fd = OpenRegularFile(path, link);
  if (!fd) return fd.error();
  char buf[kChunk];
  for (;;) {
    ssize_t n = ReadSome(fd->get(), buf, sizeof buf);
    if (n < 0) return OsError();
    if (n == 0) return Status::Ok();
    // A false from the callback ends the reading early and counts as success, as the end of the
    // file does. The view points into a buffer that is reused, so it is valid only during the
    // call.
    if (!chunk(std::string_view(buf, static_cast<size_t>(n)))) return Status::Ok();
  }
}

Status ReadRangeInPieces(int fd, uint64_t begin, uint64_t end, size_t overlap,
                         const std::function<bool(std::string_view)>& piece) {
  constexpr size_t kPiece = 1 << 20;
  if (begin >= end) return Status::Ok();
  ::posix_fadvise(fd, static_cast<off_t>(begin), static_cast<off_t>(end - begin),
                  POSIX_FADV_SEQUENTIAL);
  // At most overlap carried bytes and kPiece new ones are held at a time, so a read never passes
  // the end of the buffer.
  std::vector<char> buf(overlap + kPiece);
  size_t carried = 0;
  uint64_t at = begin;
  while (at < end) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(kPiece, end - at));
    ssize_t n = ::pread(fd, buf.data() + carried, want, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return OsError();
    if (n == 0) break;  // the file ends before `end`
    at += static_cast<uint64_t>(n);
    size_t len = carried + static_cast<size_t>(n);
    if (!piece(std::string_view(buf.data(), len))) break;
    // The last bytes are put in front of the next piece, so a match crossing the border is seen
    // whole: with overlap 3, "abcdef" is followed by a piece starting with "def". Something lying
    // entirely in those bytes is seen twice. memmove is needed because source and target may
    // overlap.
    carried = std::min(len, overlap);
    std::memmove(buf.data(), buf.data() + len - carried, carried);
  }
  return Status::Ok();
}

// ---- Writing ----

Status WriteFileWhole(const std::string& path, std::string_view data, bool syncToDisk) {
  // The temporary file lies in the target's own folder, since rename replaces a file in one step
  // only within a file system. Readers see the old content or the complete new one.
  std::string tmpl = PartialFilePattern(DirName(path));
  int raw = -1;
  CreateTracked(tmpl, [&] {
    raw = ::mkstemp(tmpl.data());
    return raw >= 0;
  });
  if (raw < 0) return OsError();
  UniqueFd fd(raw);
  MarkBeingWritten(fd.get());
  // mkstemp creates the file with mode 0600, so the mode is widened here. Syncing and closing come
  // before the rename, so a failure in either leaves the target untouched.
  if (::fchmod(fd.get(), 0644) != 0 || !WriteAll(fd.get(), data) ||
      (syncToDisk && ::fsync(fd.get()) != 0) || !fd.Close()) {
    // Saved first, because the unlink in RemoveQuietly may overwrite errno.
    Error e = OsError();
    RemoveQuietly(tmpl);
    return e;
  }
  if (::rename(tmpl.c_str(), path.c_str()) != 0) {
    Error e = OsError();
    RemoveQuietly(tmpl);
    return e;
  }
  ForgetLiveFile(tmpl);
  return Status::Ok();
}

Status WriteNewFile(const std::string& path, std::string_view data, mode_t mode, bool* existed,
                    Listing listing) {
  if (existed) *existed = false;
  int raw = -1;
  int err = 0;
  CreateTracked(path, [&] {
    raw = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    // Kept inside the callback, as errno may change before CreateTracked returns.
    err = errno;
    return raw >= 0;
  });
  if (raw < 0) {
    // Lets the caller tell a name already taken from other failures; the existing file is not
    // touched.
    if (existed) *existed = err == EEXIST;
    return OsError(err);
  }
  UniqueFd fd(raw);
  if (!WriteAll(fd.get(), data) || !fd.Close()) {
    Error e = OsError();
    RemoveQuietly(path);
    return e;
  }
  if (listing == Listing::kWhileWriting) ForgetLiveFile(path);
  return Status::Ok();
}

Status WriteNoFollow(const std::string& path, std::string_view data, mode_t mode) {
  // Writes in place, so a failure midway leaves a shortened file. The mode matters only when the
  // file is created and is reduced by the umask.
  return WriteFd(O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, path, data, mode);
}

Status AppendNoFollow(const std::string& path, std::string_view data) {
  return WriteFd(O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW, path, data, 0644);
}

Result<UniqueFd> OpenFdForWriting(const std::string& path, WriteMode mode, mode_t perms) {
  int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
  // kCreateNew fails if the name exists; the other mode empties an existing file at once, before
  // anything is written.
  flags |= mode == WriteMode::kCreateNew ? O_EXCL : O_TRUNC;
  UniqueFd fd(::open(path.c_str(), flags, perms));
  if (fd.get() < 0) return OsError();
  return fd;
}

Result<UniqueFile> OpenForWriting(const std::string& path, WriteMode mode, mode_t perms) {
  Result<UniqueFd> opened = OpenFdForWriting(path, mode, perms);
  if (!opened) return opened.error();
  UniqueFd fd = std::move(*opened);
  std::FILE* f = ::fdopen(fd.get(), "wb");
  if (!f) return OsError();
  fd.Release();
  return UniqueFile(f);
}

// ---- Copying, linking, moving, removing ----

Status CopyFile(const std::string& source, const std::string& destination,
                const CopyOptions& options) {
  // Opened before the destination, so an unreadable source does not empty or create the
  // destination.
  auto in = OpenRegularFile(source);
  if (!in) return in.error();
  int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
  flags |= options.createNew ? O_EXCL : O_TRUNC;
  UniqueFd out(::open(destination.c_str(), flags, options.mode));
  if (out.get() < 0) return OsError();
  // The Error argument is built before the body runs, so closing and removing cannot change the
  // reported reason.
  auto failed = [&](Error e) -> Status {
    out.Close();
    RemoveQuietly(destination);
    return e;
  };
  char buf[kChunk];
  for (;;) {
    ssize_t n = ReadSome(in->get(), buf, sizeof buf);
    if (n < 0) return failed(OsError());
    if (n == 0) break;
    if (!WriteAll(out.get(), std::string_view(buf, static_cast<size_t>(n)))) {
      return failed(OsError());
    }
  }
  if (options.sync && ::fsync(out.get()) != 0) return failed(OsError());
  // Handled apart from failed(), which would call Close a second time.
  if (!out.Close()) {
    Error e = OsError();
    RemoveQuietly(destination);
    return e;
  }
  return Status::Ok();
}

Status LinkFile(const std::string& target, const std::string& link) {
  // With AT_SYMLINK_FOLLOW the new name refers to the file a symbolic link points to, not to the
  // link itself.
  if (::linkat(AT_FDCWD, target.c_str(), AT_FDCWD, link.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    return OsError();
  }
  return Status::Ok();
}

Status MoveFile(const std::string& source, const std::string& destination) {
  if (::rename(source.c_str(), destination.c_str()) == 0) return Status::Ok();
  // rename cannot cross file systems, so the content is copied instead. The source is unlinked
  // only after the copy succeeded; if that unlink fails, both files exist and an error is
  // returned.
  Status copied = CopyFile(source, destination, CopyOptions{false, 0666, true});
  if (!copied.ok()) return copied;  // CopyFile removed its partial copy
  if (::unlink(source.c_str()) != 0) return OsError();
  return Status::Ok();
}

void RemoveQuietly(const std::string& path) {
  if (path.empty()) return;
  ::unlink(path.c_str());
  ForgetLiveFile(path);
}

Status RemoveFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return OsError();
  // Reached only when the file is really gone, while RemoveQuietly forgets the name whether or not
  // the unlink worked.
  ForgetLiveFile(path);
  return Status::Ok();
}

Status TouchFile(const std::string& path) {
  // Null times set both access and modification time to now; a missing file is an error and is not
  // created.
  if (::utimensat(AT_FDCWD, path.c_str(), nullptr, 0) != 0) return OsError();
  return Status::Ok();
}

void RemoveAllQuietly(const std::vector<std::string>& paths) {
  for (const auto& p : paths) RemoveQuietly(p);
}

// ---- Unique temporary names ----

Result<std::string> CreateUniqueFile(const std::string& dir, const std::string& prefix,
                                     const std::string& suffix, UniquePart part) {
  // Only a name that already exists leads to another attempt. Other failures, such as a missing
  // folder, would repeat for every name and are returned at once.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string path = JoinPath(dir, prefix + RandomPart(part) + suffix);
    int raw = -1;
    int err = 0;
    CreateTracked(path, [&] {
      raw = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      err = errno;
      return raw >= 0;
    });
    if (raw >= 0) {
      if (::close(raw) != 0) {
        Error e = OsError();
        RemoveQuietly(path);
        return e;
      }
      return path;
    }
    if (err != EEXIST) return OsError(err);
  }
  return Error("빈 임시 파일 이름을 찾지 못했습니다");
}

Result<std::string> ReserveUniqueName(const std::string& dir, const std::string& prefix,
                                      const std::string& suffix, UniquePart part) {
  auto made = CreateUniqueFile(dir, prefix, suffix, part);
  if (!made) return made.error();
  // Only the name is handed out, so the file does not exist on return and the caller must create
  // it. ForgetLiveFile is called here only when the unlink fails.
  if (::unlink(made->c_str()) != 0) {
    Error e = OsError();
    ForgetLiveFile(*made);
    return e;
  }
  return made;
}

}  // namespace quarvel
