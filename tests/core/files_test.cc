/*
 * Exercises the file functions on real files in scratch folders: reading, atomic and create-only
 * writing, copying, linking, moving, facts, permissions, listings and unique names. Most results
 * carry either a value or an error with a kind and a message, and several tests pin both. Two
 * threads run through the tests: a failed call leaves neither a partial file nor a changed target,
 * and the register behind LiveFiles lists a temporary name from its creation or reservation until
 * it is removed. Each test builds its own folder, so the steps inside a test depend on order but
 * the tests do not.
 */
#include "core/files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/files_registry.h"
#include "core/paths.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::ScratchDir;

// Compares the exact path text, so a test must ask with the same spelling the file was registered
// under.
bool Listed(const std::string& path) {
  auto live = LiveFiles();
  return std::find(live.begin(), live.end(), path) != live.end();
}

// Hidden names are included, which lets a leftover temporary sibling show up in a comparison. The
// iterator gives no fixed order, hence the sort.
std::vector<std::string> Entries(const ScratchDir& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    out.push_back(e.path().filename().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Gives the permission bits only, and follows links. A file that cannot be examined gives 0, which
// fails against the modes expected in these tests.
mode_t Mode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// Every reading door refuses what is not a regular file, at once: a FIFO
// without a writer would block an ordinary open, /dev/zero never ends.
TEST(FileRoom, ReadingRefusesWhatIsNotARegularFile) {
  ScratchDir dir;
  std::string fifo = dir.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string reason;
    ErrorKind kind;
  };
  // The cases split by kind: something there that is not a regular file is kFailed, while a
  // missing name or a missing parent folder is kNotFound.
  const std::vector<Case> cases = {
      {fifo, "일반 파일이 아닙니다", ErrorKind::kFailed},
      {"/dev/zero", "일반 파일이 아닙니다", ErrorKind::kFailed},
      {dir.path(), "일반 파일이 아닙니다", ErrorKind::kFailed},
      {dir.File("missing"), "파일이나 폴더가 없습니다 (No such file or directory)", ErrorKind::kNotFound},
      {dir.File("missing/below"), "파일이나 폴더가 없습니다 (No such file or directory)", ErrorKind::kNotFound},
  };
  auto started = std::chrono::steady_clock::now();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ReadFile(c.path).error().message(), c.reason);
    EXPECT_EQ(ReadFileBounded(c.path, 10).error().message(), c.reason);
    EXPECT_EQ(ReadFile(c.path).error().kind(), c.kind);
    EXPECT_EQ(CheckRegularFile(c.path).error().kind(), c.kind);
    EXPECT_EQ(ReadFileRange(c.path, 0, 10).error().message(), c.reason);
    // This callback always asks for more, so on /dev/zero the refusal has to come before the
    // reading starts.
    EXPECT_EQ(ReadFileChunks(c.path, [](std::string_view) { return true; }).error().message(),
              c.reason);
    EXPECT_EQ(OpenRegularFileStream(c.path).error().message(), c.reason);
    EXPECT_EQ(CheckRegularFile(c.path).error().message(), c.reason);
    EXPECT_FALSE(CopyFile(c.path, dir.File("copy")).ok());
    // A refused copy must not leave an empty target, which would also spoil this check for the
    // next case.
    EXPECT_FALSE(FileExists(dir.File("copy")));
  }
  // An open that waits for a writer would hang before this line; the limit catches refusals that
  // come, but slowly.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST(FileRoom, WholeAndBoundedAndRangeReads) {
  ScratchDir dir;
  std::string f = dir.File("f");
  ASSERT_TRUE(WriteFileWhole(f, "0123456789").ok());
  EXPECT_EQ(ReadFile(f).value(), "0123456789");
  EXPECT_EQ(ReadFileBounded(f, 10).value(), "0123456789");
  // The limit is inclusive: ten bytes pass with a limit of 10, and with 9 the call fails instead
  // of returning a shortened text.
  auto over = ReadFileBounded(f, 9);
  ASSERT_FALSE(over.ok());
  EXPECT_NE(over.error().message().find("파일이 너무 큽니다"), std::string::npos);
  EXPECT_EQ(over.error().kind(), ErrorKind::kTooLarge);

  struct Range {
    uint64_t offset, length;
    std::string want;
  };
  // A range is cut at the end of the file: 100 bytes from offset 7 give the last three. Starting
  // at the end (10), or beyond it (99), is an empty success and not an error.
  for (const Range& r : std::vector<Range>{{0, 3, "012"},
                                           {7, 3, "789"},
                                           {7, 100, "789"},
                                           {10, 5, ""},
                                           {99, 5, ""},
                                           {4, 0, ""}}) {
    EXPECT_EQ(ReadFileRange(f, r.offset, r.length).value(), r.want) << r.offset << "+" << r.length;
  }

  // Chunks: a 200 KiB file comes in pieces of at most 64 KiB, in order, and
  // the reader may stop early.
  std::string big(200 * 1024, 'a');
  // 65536 leaves 16 when divided by 26, so each full piece starts at a different letter and pieces
  // joined in the wrong order would not match.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  ASSERT_TRUE(WriteFileWhole(f, big).ok());
  std::string joined;
  size_t pieces = 0;
  ASSERT_TRUE(ReadFileChunks(f, [&](std::string_view piece) {
                EXPECT_LE(piece.size(), 65536u);
                joined.append(piece);
                ++pieces;
                return true;
              }).ok());
  EXPECT_EQ(joined, big);
  // 204800 / 65536 is 3.125, so at least four pieces are needed.
  EXPECT_GE(pieces, 4u);
  pieces = 0;
  // The callback returns false on its second call. Reading ends there, and stopping early still
  // counts as success.
  ASSERT_TRUE(ReadFileChunks(f, [&](std::string_view) { return ++pieces < 2; }).ok());
  EXPECT_EQ(pieces, 2u);
}

TEST(FileRoom, AtomicReplaceLeavesNoSiblingAndNothingListed) {
  ScratchDir dir;
  std::string f = dir.File("cover.pdf");
  ASSERT_TRUE(WriteFileWhole(f, "old").ok());
  ASSERT_TRUE(WriteFileWhole(f, "new").ok());
  EXPECT_EQ(ReadFile(f).value(), "new");
  EXPECT_EQ(Mode(f), 0644u);
  EXPECT_EQ(Entries(dir), std::vector<std::string>{"cover.pdf"});
  // The sibling's name is not known here, so the register is searched for anything inside this
  // folder.
  for (const std::string& live : LiveFiles()) EXPECT_EQ(live.find(dir.path()), std::string::npos);
  // A folder in the way: an error, and the hidden sibling is gone again.
  ASSERT_TRUE(MakeDirAll(dir.File("taken"), 0755).ok());
  EXPECT_FALSE(WriteFileWhole(dir.File("taken"), "x").ok());
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"cover.pdf", "taken"}));
}

// The writers that must never follow a planted symbolic link.
TEST(FileRoom, WritersDoNotFollowSymbolicLinks) {
  ScratchDir dir;
  std::string victim = dir.File("victim");
  ASSERT_TRUE(WriteFileWhole(victim, "keep").ok());
  std::string link = dir.File("link");
  ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);

  bool existed = false;
  EXPECT_FALSE(WriteNewFile(link, "x", 0644, &existed).ok());
  // The link itself counts as the existing name, whatever it points to.
  EXPECT_TRUE(existed);
  EXPECT_FALSE(WriteNoFollow(link, "x").ok());
  EXPECT_FALSE(AppendNoFollow(link, "x").ok());
  // Replacing is refused as well: opening through the link would empty the victim before a byte
  // was written.
  EXPECT_FALSE(OpenForWriting(link, WriteMode::kReplace).ok());
  EXPECT_FALSE(OpenForWriting(link, WriteMode::kCreateNew).ok());
  EXPECT_FALSE(CopyFile(dir.File("victim"), link).ok());
  EXPECT_EQ(ReadFile(victim).value(), "keep");
}

TEST(FileRoom, WriteNewNeverReplaces) {
  ScratchDir dir;
  std::string f = dir.File("spine.pdf");
  // Starts as true so that the first, successful write has to set it to false. Before the
  // missing-folder call below it is true again, for the same reason.
  bool existed = true;
  ASSERT_TRUE(WriteNewFile(f, "first", 0600, &existed).ok());
  EXPECT_FALSE(existed);
  EXPECT_EQ(Mode(f), 0600u);
  EXPECT_FALSE(Listed(f));  // complete: no longer a partial file
  EXPECT_FALSE(WriteNewFile(f, "second", 0644, &existed).ok());
  EXPECT_TRUE(existed);
  EXPECT_EQ(ReadFile(f).value(), "first");
  // A missing folder is not "existed".
  EXPECT_FALSE(WriteNewFile(dir.File("no/such"), "x", 0644, &existed).ok());
  EXPECT_FALSE(existed);

  auto out = OpenForWriting(dir.File("w.pdf"), WriteMode::kCreateNew);
  ASSERT_TRUE(out.ok());
  std::fputs("stream", out->get());
  // The text may still sit in the stream's buffer, so a write error can first show when closing.
  // The stream is handed over here and must not be used afterwards.
  ASSERT_TRUE(CloseFile(std::move(out.value())).ok());
  EXPECT_EQ(ReadFile(dir.File("w.pdf")).value(), "stream");
  EXPECT_FALSE(OpenForWriting(dir.File("w.pdf"), WriteMode::kCreateNew).ok());
  auto again = OpenForWriting(dir.File("w.pdf"), WriteMode::kReplace);
  ASSERT_TRUE(again.ok());
  // Nothing is written between opening and closing, so the empty content checked next shows that
  // kReplace drops the old text.
  ASSERT_TRUE(CloseFile(std::move(again.value())).ok());
  EXPECT_EQ(ReadFile(dir.File("w.pdf")).value(), "");
}

TEST(FileRoom, CopyLinkMove) {
  ScratchDir dir;
  std::string src = dir.File("art.pdf");
  ASSERT_TRUE(WriteFileWhole(src, "artwork").ok());

  ASSERT_TRUE(CopyFile(src, dir.File("copy.pdf")).ok());
  EXPECT_EQ(ReadFile(dir.File("copy.pdf")).value(), "artwork");
  // With the options true, 0644, false the taken name is refused; with false, 0644, true on the
  // next line the same copy goes through.
  EXPECT_FALSE(CopyFile(src, dir.File("copy.pdf"), CopyOptions{true, 0644, false}).ok());
  ASSERT_TRUE(CopyFile(src, dir.File("copy.pdf"), CopyOptions{false, 0644, true}).ok());

  // A relative symbolic link is resolved from its own folder, not from the
  // folder of the new link.
  ASSERT_TRUE(MakeDirAll(dir.File("books/sub"), 0755).ok());
  ASSERT_TRUE(MakeDirAll(dir.File("tmp"), 0700).ok());
  // From books/sub the text "../../art.pdf" reaches the artwork. Read from tmp it would point
  // above the scratch folder, so a link copied as it stands would lead to the wrong place.
  ASSERT_EQ(::symlink("../../art.pdf", dir.File("books/sub/cover.pdf").c_str()), 0);
  ASSERT_TRUE(LinkFile(dir.File("books/sub/cover.pdf"), dir.File("tmp/alias.pdf")).ok());
  // Equal inodes show that the alias reaches the artwork itself and not a copy of it.
  EXPECT_EQ(StatFile(dir.File("tmp/alias.pdf"))->inode, StatFile(src)->inode);
  EXPECT_EQ(ReadFile(dir.File("tmp/alias.pdf")).value(), "artwork");
  EXPECT_FALSE(LinkFile(src, dir.File("tmp/alias.pdf")).ok());  // name taken
  EXPECT_FALSE(LinkFile(dir.File("missing"), dir.File("tmp/other.pdf")).ok());
  // Both sides are resolved, because the scratch folder's own path may contain links.
  EXPECT_EQ(ResolvePath(dir.File("books/sub/cover.pdf")).value(), ResolvePath(src).value());

  ASSERT_TRUE(MoveFile(dir.File("copy.pdf"), dir.File("moved.pdf")).ok());
  EXPECT_FALSE(FileExists(dir.File("copy.pdf")));
  EXPECT_EQ(ReadFile(dir.File("moved.pdf")).value(), "artwork");
  EXPECT_FALSE(MoveFile(dir.File("missing"), dir.File("x")).ok());
  EXPECT_FALSE(FileExists(dir.File("x")));
  // Across file systems: copied, then the source removed.
  if (!IsDirectory("/dev/shm")) GTEST_SKIP() << "no second file system";
  // The process id keeps test runs at the same time from sharing a name outside the scratch
  // folder.
  std::string far = "/dev/shm/quarvel-files-test-" + std::to_string(getpid());
  // A rename cannot cross file systems, which is why a move to another one needs the copy.
  ASSERT_TRUE(MoveFile(dir.File("moved.pdf"), far).ok());
  EXPECT_EQ(ReadFile(far).value(), "artwork");
  EXPECT_FALSE(FileExists(dir.File("moved.pdf")));
  RemoveQuietly(far);
}

TEST(FileRoom, FactsAndFolders) {
  ScratchDir dir;
  ASSERT_TRUE(WriteFileWhole(dir.File("f"), "12345").ok());
  auto f = StatFile(dir.File("f"));
  ASSERT_TRUE(f.ok());
  EXPECT_TRUE(f->regular);
  EXPECT_FALSE(f->directory);
  EXPECT_EQ(f->size, 5u);
  EXPECT_TRUE(StatFile(dir.path())->directory);
  EXPECT_FALSE(StatFile(dir.File("missing")).ok());
  EXPECT_TRUE(IsRegularFile(dir.File("f")));
  // /dev/null exists but is a device, so the two questions give different answers for it.
  EXPECT_FALSE(IsRegularFile("/dev/null"));
  EXPECT_TRUE(FileExists("/dev/null"));

  ASSERT_TRUE(MakeDirAll(dir.File("a/b/c"), 0700).ok());
  EXPECT_TRUE(IsDirectory(dir.File("a/b/c")));
  // The mode is checked on a folder in the middle of the path: parents made on the way get it too,
  // not only the last one.
  EXPECT_EQ(Mode(dir.File("a/b")), 0700u);
  EXPECT_TRUE(MakeDirAll(dir.File("a/b/c"), 0700).ok());  // already there
  // The path runs through f, which is a file, so no folder can be made below it.
  auto blocked = MakeDirAll(dir.File("f/sub"), 0700);
  ASSERT_FALSE(blocked.ok());
  EXPECT_NE(blocked.error().message().find(dir.File("f")), std::string::npos);
}

// Facts of an open file are those of the file it opened, even after its
// name is taken by another; the modification time moves with TouchFile.
TEST(FileRoom, OpenFileFactsAndTouch) {
  ScratchDir dir;
  const std::string f = dir.File("f");
  ASSERT_TRUE(WriteFileWhole(f, "abc").ok());
  auto fd = OpenRegularFile(f);
  ASSERT_TRUE(fd.ok());
  // Taken before the name is reused, like the descriptor above, so both describe the first,
  // three-byte file.
  auto byName = StatFile(f);
  ASSERT_TRUE(byName.ok());
  ASSERT_TRUE(WriteFileWhole(f, "longer").ok());  // a new file under the old name
  auto open = StatOpenFile(fd->get());
  ASSERT_TRUE(open.ok());
  EXPECT_TRUE(open->regular);
  // A write into the same file would show 6 here, the length of "longer".
  EXPECT_EQ(open->size, 3u);
  EXPECT_EQ(open->inode, byName->inode);
  EXPECT_EQ(open->device, byName->device);
  EXPECT_EQ(open->modifiedNs, byName->modifiedNs);
  // The descriptor keeps the old inode in use, so the new file cannot have been given the same
  // number.
  EXPECT_NE(StatFile(f)->inode, open->inode);
  EXPECT_FALSE(StatOpenFile(-1).ok());

  // The first entry is the access time and the second the modification time, each as seconds and
  // nanoseconds. 1000 s and 5 ns become 1000000000005, which shows that the nanoseconds are kept.
  struct timespec past[2] = {{1000, 5}, {1000, 5}};
  ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), past, 0), 0);
  EXPECT_EQ(StatFile(f)->modifiedNs, 1000LL * 1000000000 + 5);
  ASSERT_TRUE(TouchFile(f).ok());
  EXPECT_GT(StatFile(f)->modifiedNs, 1000LL * 1000000000 + 5);
  EXPECT_EQ(ReadFile(f).value(), "longer");  // touching keeps the content
  EXPECT_FALSE(TouchFile(dir.File("missing")).ok());
  EXPECT_FALSE(FileExists(dir.File("missing")));  // and never creates a file
}

// Permission questions answer for what is there and never for what is not.
TEST(FileRoom, WriteAndExecutePermissions) {
  ScratchDir dir;
  ASSERT_TRUE(WriteFileWhole(dir.File("data"), "x").ok());  // mode 0644
  ASSERT_TRUE(WriteFileWhole(dir.File("tool"), "#!/bin/sh\n").ok());
  // WriteFileWhole gives no execute permission, so it has to be added before the question is
  // asked.
  ASSERT_EQ(::chmod(dir.File("tool").c_str(), 0755), 0);
  EXPECT_TRUE(CanExecute(dir.File("tool")));
  EXPECT_FALSE(CanExecute(dir.File("data")));
  EXPECT_FALSE(CanExecute(dir.File("missing")));
  EXPECT_TRUE(CanWrite(dir.path()));
  EXPECT_TRUE(CanWrite(dir.File("data")));
  // The folder is writable and the file could be created, yet the answer is about the file, which
  // is not there.
  EXPECT_FALSE(CanWrite(dir.File("missing")));
}

// OpenForReading returns whatever the name is, at once, and leaves the check
// to the caller: a FIFO without a writer opens without waiting and says it is
// not regular; SetBlocking then clears O_NONBLOCK.
TEST(FileRoom, OpenForReadingDoesNotWaitAndTellsWhatItOpened) {
  ScratchDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto opened = OpenForReading(fifo);
  ASSERT_TRUE(opened.ok());
  EXPECT_FALSE(StatOpenFile(opened->get())->regular);
  // O_NONBLOCK is what lets a FIFO open for reading without a writer. It stays set on the
  // descriptor, so a caller that wants ordinary waiting reads has to clear it.
  EXPECT_NE(::fcntl(opened->get(), F_GETFL) & O_NONBLOCK, 0);
  ASSERT_TRUE(SetBlocking(opened->get()).ok());
  EXPECT_EQ(::fcntl(opened->get(), F_GETFL) & O_NONBLOCK, 0);
  EXPECT_FALSE(SetBlocking(-1).ok());

  EXPECT_EQ(OpenForReading(dir.File("missing")).error().message(), "파일이나 폴더가 없습니다 (No such file or directory)");
  ASSERT_TRUE(WriteFileWhole(dir.File("f"), "x").ok());
  ASSERT_EQ(::symlink("f", dir.File("link").c_str()), 0);
  // By default the last link of a path is followed; kRefuse turns the same name down although its
  // target is a regular file.
  EXPECT_TRUE(OpenForReading(dir.File("link")).ok());
  EXPECT_FALSE(OpenForReading(dir.File("link"), FinalLink::kRefuse).ok());
  // The regular-file door stays blocking for its readers.
  auto regular = OpenRegularFile(dir.File("f"));
  ASSERT_TRUE(regular.ok());
  EXPECT_EQ(::fcntl(regular->get(), F_GETFL) & O_NONBLOCK, 0);
}

// A folder listing with facts: regular files only (through links), with size
// and modification time; removing reports whether the file went.
TEST(FileRoom, FolderFilesAndRemoveFile) {
  ScratchDir dir;
  ASSERT_TRUE(WriteFileWhole(dir.File("a"), "1").ok());
  ASSERT_TRUE(WriteFileWhole(dir.File("b"), "22").ok());
  ASSERT_TRUE(MakeDirAll(dir.File("sub"), 0700).ok());
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("b", dir.File("to-b").c_str()), 0);
  ASSERT_EQ(::symlink("gone", dir.File("dangling").c_str()), 0);
  struct timespec past[2] = {{2000, 0}, {2000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, dir.File("a").c_str(), past, 0), 0);

  std::vector<FolderFile> files = FolderFiles(dir.path());
  std::sort(files.begin(), files.end(), [](const FolderFile& x, const FolderFile& y) { return x.name < y.name; });
  // Six names are in the folder. sub and fifo are not regular files and dangling leads nowhere,
  // which leaves a, b and to-b.
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].name, "a");
  EXPECT_EQ(files[0].facts.size, 1u);
  EXPECT_EQ(files[0].facts.modifiedNs, 2000LL * 1000000000);
  EXPECT_EQ(files[1].name, "b");
  EXPECT_EQ(files[2].name, "to-b");
  // The entry keeps the link's name but carries the facts of its target.
  EXPECT_EQ(files[2].facts.inode, files[1].facts.inode);
  // A missing folder gives an empty list, so a caller cannot tell it from an empty one by this
  // result.
  EXPECT_TRUE(FolderFiles(dir.File("missing")).empty());

  ASSERT_TRUE(RemoveFile(dir.File("a")).ok());
  EXPECT_FALSE(FileExists(dir.File("a")));
  EXPECT_EQ(RemoveFile(dir.File("a")).error().message(), "파일이나 폴더가 없습니다 (No such file or directory)");
  // sub is empty and is refused all the same: this call does not remove folders.
  EXPECT_FALSE(RemoveFile(dir.File("sub")).ok());
  EXPECT_TRUE(IsDirectory(dir.File("sub")));

  // The new file is registered on creation, which gives RemoveFile an entry to clear.
  auto temp = CreateUniqueFile(dir.path(), "t", "");
  ASSERT_TRUE(temp.ok());
  ASSERT_TRUE(Listed(*temp));
  ASSERT_TRUE(RemoveFile(*temp).ok());
  EXPECT_FALSE(Listed(*temp));  // forgotten in the register once gone
}

// Private folders: new and owner-only, listed without "." and "..", and
// removed only once empty.
TEST(FileRoom, PrivateFolders) {
  ScratchDir dir;
  auto a = CreateUniqueFolder(dir.path(), "quarvel_upload_");
  auto b = CreateUniqueFolder(dir.path(), "quarvel_upload_");
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_NE(*a, *b);
  // rfind with position 0 matches only at the start, so this asks whether the path begins with the
  // folder and prefix.
  EXPECT_EQ(a->rfind(dir.File("quarvel_upload_"), 0), 0u) << *a;
  EXPECT_TRUE(IsDirectory(*a));
  EXPECT_EQ(Mode(*a), 0700u);
  EXPECT_FALSE(CreateUniqueFolder(dir.File("missing"), "x").ok());

  ASSERT_TRUE(WriteFileWhole(JoinPath(*a, "표지.pdf"), "x").ok());
  ASSERT_TRUE(MakeDirAll(JoinPath(*a, "sub"), 0700).ok());
  auto names = FolderEntries(*a);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"sub", "표지.pdf"}));
  EXPECT_TRUE(FolderEntries(*b).empty());
  // A folder that is missing and one that is empty look the same here too.
  EXPECT_TRUE(FolderEntries(dir.File("missing")).empty());

  RemoveEmptyFolderQuietly(*a);  // not empty: stays, with what it holds
  EXPECT_TRUE(FileExists(JoinPath(*a, "표지.pdf")));
  RemoveEmptyFolderQuietly(*b);
  EXPECT_FALSE(FileExists(*b));
  RemoveEmptyFolderQuietly("");  // nothing to do, no failure
}

TEST(FileRoom, UniqueNamesAreNewAndListedUntilRemoved) {
  ScratchDir dir;
  std::vector<std::string> made;
  for (int i = 0; i < 20; ++i) {
    auto p = CreateUniqueFile(dir.path(), "Quarvel_X-", ".pdf");
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p->rfind(dir.File("Quarvel_X-"), 0), 0u);
    // Six characters make the name unique, and four more are the ".pdf" suffix.
    EXPECT_EQ(p->size(), dir.File("Quarvel_X-").size() + 6 + 4);
    EXPECT_EQ(Mode(*p), 0600u);
    EXPECT_TRUE(Listed(*p));
    made.push_back(*p);
  }
  std::sort(made.begin(), made.end());
  // unique only finds equal neighbours, so the list has to be sorted first. It returns the end
  // when there was no duplicate.
  EXPECT_EQ(std::unique(made.begin(), made.end()), made.end());

  auto decimal = ReserveUniqueName(dir.path(), "Quarvel-Import-", ".pdf", UniquePart::kDecimal);
  ASSERT_TRUE(decimal.ok());
  std::string digits = decimal->substr(dir.File("Quarvel-Import-").size());
  // After the prefix is cut off, dropping the four characters of ".pdf" leaves only the unique
  // part. Its length is not fixed here, just that it is not empty and holds digits alone.
  digits.resize(digits.size() - 4);
  EXPECT_FALSE(digits.empty());
  EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << *decimal;
  EXPECT_FALSE(FileExists(*decimal));  // only the name is reserved
  EXPECT_TRUE(Listed(*decimal));

  RemoveAllQuietly(made);
  // No file was made under this name, yet removing it must still clear its entry from the
  // register.
  RemoveQuietly(*decimal);
  for (const auto& p : made) EXPECT_FALSE(Listed(p));
  EXPECT_FALSE(Listed(*decimal));
  EXPECT_TRUE(Entries(dir).empty());
  EXPECT_FALSE(CreateUniqueFile(dir.File("missing"), "a", ".pdf").ok());
}

}  // namespace
}  // namespace quarvel
