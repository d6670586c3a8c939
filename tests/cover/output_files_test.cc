#include "cover/output_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <set>
#include <sys/wait.h>

#include "core/files.h"
#include "core/paths.h"
#include "support/cover_fixtures.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::ScratchDir;

// The same item fills all three positions, so the first page, which decides the name, is
// firstPath. The last argument is the number of Thicknesses entries, which the name treats as the
// set count; 0 leaves the list empty and only Thickness carries the value.
CoverParams Request(const std::string& firstPath, double thickness, size_t thicknesses) {
  CoverParams p;
  const CoverPageItem first = testing::PageItem(firstPath, "1");
  p.CoverPages = {first, first, first};
  p.Thickness = thickness;
  p.Thicknesses.assign(thicknesses, thickness);
  return p;
}

using testing::ScopedEnv;

// The order pinned here is the environment variable, the user-dirs.dirs entry, ~/Desktop, then
// home. A candidate counts only if its folder exists: in the fourth case env-desk is named but
// missing, and the configured folder is missing too, so ~/Desktop wins.
TEST(DesktopDir, FirstExistingDesktopElseHome) {
  ScratchDir home;
  const std::string config = home.File(".config");
  const std::string xdgDesk = home.File("바탕 화면");
  const std::string plainDesk = home.File("Desktop");
  const std::string envDesk = home.File("env-desk");
  // ASSERT_EQ inside a lambda leaves only the lambda, so a failed mkdir marks the test as failed
  // but does not stop it.
  auto makeDir = [](const std::string& d) { ASSERT_EQ(mkdir(d.c_str(), 0755), 0) << d; };
  makeDir(config);
  // This entry stays in place for every case; what changes is whether the folder it names exists.
  // The $HOME in it has to resolve to the scratch home set below.
  ASSERT_TRUE(WriteFileWhole(config + "/user-dirs.dirs",
                             "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/바탕 화면\"\n")
                  .ok());
  ScopedEnv homeEnv("HOME", home.path().c_str());
  ScopedEnv configEnv("XDG_CONFIG_HOME", config.c_str());

  struct Case {
    const char* name;
    const char* env;  // XDG_DESKTOP_DIR, or null
    std::vector<std::string> existing;
    std::string want;
  };
  const Case cases[] = {
      {"no desktop folder at all: home", nullptr, {}, home.path()},
      {"only ~/Desktop", nullptr, {plainDesk}, plainDesk},
      {"user-dirs desktop before ~/Desktop", nullptr, {xdgDesk, plainDesk}, xdgDesk},
      {"variable naming a missing folder", envDesk.c_str(), {plainDesk}, plainDesk},
      {"variable naming an existing folder", envDesk.c_str(), {envDesk, xdgDesk}, envDesk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the folders of the previous case. The result is ignored because some of them were not
    // created, and rmdir is enough because nothing is put inside them.
    for (const std::string& d : {xdgDesk, plainDesk, envDesk}) rmdir(d.c_str());
    for (const std::string& d : c.existing) makeDir(d);
    ScopedEnv desk("XDG_DESKTOP_DIR", c.env);
    EXPECT_EQ(DesktopDir(), c.want);
    EXPECT_EQ(getDesktopPath(), c.want);
  }
}

// A cover with an empty first page goes to the desktop folder; where the
// user has none, it lands in the home folder instead of failing.
TEST(CoverOutputFile, BlankFirstPageWithoutADesktopFolderGoesHome) {
  ScratchDir home;
  ScopedEnv homeEnv("HOME", home.path().c_str());
  // The configuration folder does not exist, so no user-dirs.dirs can be found, and the scratch
  // home has no Desktop folder either. That leaves home as the last choice.
  ScopedEnv configEnv("XDG_CONFIG_HOME", home.File("none").c_str());
  ScopedEnv desk("XDG_DESKTOP_DIR", nullptr);
  CoverParams p = Request("None", 10, 1);
  EXPECT_EQ(coverOutputFile(p), home.File("blank_(10mm)_표지.pdf"));
  auto written = writeCoverFileBytes(coverOutputFile(p), "%PDF-1.4");
  ASSERT_TRUE(written.ok()) << written.error().message();
  EXPECT_TRUE(FileExists(home.File("blank_(10mm)_표지.pdf")));
}

TEST(CoverOutputFile, NamesByFirstPageAndSetCount) {
  ScratchDir desktop;
  ScopedEnv desk("XDG_DESKTOP_DIR", desktop.path().c_str());
  const std::string d = desktop.path();
  struct Case {
    std::string first;
    double thickness;
    size_t entries;
    std::string want;
  };
  const Case cases[] = {
      {"/work/book.pdf", 12.4, 1, "/work/book_(12mm)_표지.pdf"},
      {"/work/book.pdf", 12.4, 0, "/work/book_(12mm)_표지.pdf"},
      {"/work/book.pdf", 12.4, 3, "/work/book_표지(3세트).pdf"},
      {"/work/cover.final.pdf", 10, 1, "/work/cover.final_(10mm)_표지.pdf"},
      {"/work/noext", 10, 1, "/work/noext_(10mm)_표지.pdf"},
      {"/work.d/noext", 10, 1, "/work.d/noext_(10mm)_표지.pdf"},
      {"/work/b.pdf", 2.5, 1, "/work/b_(2mm)_표지.pdf"},
      {"/work/b.pdf", 3.5, 1, "/work/b_(4mm)_표지.pdf"},
      {"None", 10, 1, d + "/blank_(10mm)_표지.pdf"},
      {"None", 10, 2, d + "/blank_표지(2세트).pdf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(coverOutputFile(Request(c.first, c.thickness, c.entries)), c.want) << c.first;
  }
  // A "blank" label also counts as an empty first page.
  CoverParams blank = Request("/work/book.pdf", 10, 1);
  // The path still names a real folder, yet the label alone moves the result to the desktop and
  // changes the stem to "blank".
  blank.CoverPages[0].PageLabel = "blank";
  EXPECT_EQ(coverOutputFile(blank), d + "/blank_(10mm)_표지.pdf");
}

TEST(CoverOutputFile, SheetsWithFlapsSaySoBeforeTheCoverWord) {
  ScratchDir folder;
  struct Case {
    size_t entries;
    int setNumber;
    std::string want;
  };
  const Case cases[] = {
      {1, 0, "book_(12mm)_날개_표지.pdf"},
      {3, 0, "book_날개_표지(3세트).pdf"},
      {3, 2, "book_세트2_날개_표지.pdf"},
  };
  for (const Case& c : cases) {
    CoverParams p = Request(folder.File("book.pdf"), 12.4, c.entries);
    p.CoverForm = "flaps";
    p.OutputSetNumber = c.setNumber;
    EXPECT_EQ(coverOutputFile(p), folder.File(c.want));
  }
  // A title too long for the folder is shortened; the form's word stays with
  // the cover's part of the name.
  CoverParams p = Request(folder.File(std::string(300, 'a') + ".pdf"), 12.4, 3);
  p.CoverForm = "flaps";
  const std::string name = BaseName(coverOutputFile(p));
  EXPECT_LE(name.size(), 255u);
  EXPECT_EQ(name.substr(name.size() - std::string("_날개_표지(3세트).pdf").size()), "_날개_표지(3세트).pdf");
}

TEST(CoverOutputFile, NumberedNamesSkipExistingFilesButNotFolders) {
  ScratchDir dir;
  std::string target = dir.File("book_(10mm)_표지.pdf");
  EXPECT_EQ(spaceFixUniquePath(target), target);
  ASSERT_TRUE(WriteFileWhole(target, "x").ok());
  EXPECT_EQ(spaceFixUniquePath(target), dir.File("book_(10mm)_표지_1.pdf"));
  // The _1 name is still free here, so asking for number 1 gives the same answer as the plain
  // unique-path call.
  EXPECT_EQ(nextCoverOutputPath(target, 1), dir.File("book_(10mm)_표지_1.pdf"));
  ASSERT_TRUE(WriteFileWhole(dir.File("book_(10mm)_표지_1.pdf"), "x").ok());
  // When the requested number is taken, the suffix is added to that numbered name, giving _1_1 and
  // not _2. Number 2 is built from the original target, so it is unaffected.
  EXPECT_EQ(nextCoverOutputPath(target, 1), dir.File("book_(10mm)_표지_1_1.pdf"));
  EXPECT_EQ(nextCoverOutputPath(target, 2), dir.File("book_(10mm)_표지_2.pdf"));
  // A folder does not count as an existing file, so its name is still offered as a candidate.
  ASSERT_EQ(mkdir(dir.File("book_(10mm)_표지_2.pdf").c_str(), 0755), 0);
  EXPECT_FALSE(spaceFixFileExists(dir.File("book_(10mm)_표지_2.pdf")));
  EXPECT_EQ(nextCoverOutputPath(target, 2), dir.File("book_(10mm)_표지_2.pdf"));
}

TEST(WriteCoverFileBytes, OverwritesOrFallsBackWhenInUse) {
  ScratchDir dir;
  std::string target = dir.File("c.pdf");
  ASSERT_TRUE(WriteFileWhole(target, "old").ok());
  auto plain = writeCoverFileBytes(target, "new");
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(*plain, target);
  EXPECT_EQ(ReadFile(target).value(), "new");

  // The target and the first two candidates are held by another program.
  std::set<std::string> busy = {target, dir.File("c_1.pdf"), dir.File("c_2.pdf")};
  // Stands in for the step that moves the finished temporary file to its final name. It refuses by
  // destination and otherwise really moves the file, so after the target, c_1 and c_2 are refused
  // the bytes land in c_3.pdf and the target keeps "new".
  CoverFilePlacer placer = [&](const std::string& from, const std::string& to) -> Status {
    if (busy.count(to)) return Error("Text file busy");
    return MoveFile(from, to);
  };
  auto fallback = writeCoverFileBytes(target, "newer", placer);
  ASSERT_TRUE(fallback.ok()) << fallback.error().message();
  EXPECT_EQ(*fallback, dir.File("c_3.pdf"));
  EXPECT_EQ(ReadFile(target).value(), "new");

  // Everything busy: 20 candidates, then the "open" message with the cause.
  CoverFilePlacer allBusy = [](const std::string&, const std::string&) -> Status {
    return Error("The process cannot access the file because it is being used by another process.");
  };
  auto open = writeCoverFileBytes(target, "x", allBusy);
  ASSERT_FALSE(open.ok());
  EXPECT_EQ(open.error().message(),
            "표지로 만들어질 파일이 열려있습니다!\nThe process cannot access the file because it "
            "is being used by another process.");
  // The original error stays attached as the cause, apart from being quoted in the message.
  ASSERT_NE(open.error().cause(), nullptr);

  // A candidate failing for another reason ends the attempts.
  int calls = 0;
  // The first call, for the target, reports busy and so leads to a numbered candidate. The second
  // reports a full disk, which is not an in-use error, so the loop stops at two calls and the
  // general save message is used.
  CoverFilePlacer mixed = [&](const std::string&, const std::string&) -> Status {
    return ++calls == 1 ? Error("Device or resource busy") : Error("No space left on device");
  };
  auto failed = writeCoverFileBytes(target, "x", mixed);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message(), "표지 파일 저장 실패: No space left on device");
  EXPECT_EQ(calls, 2);

  // The failed attempts leave no hidden partial file, and the earlier files stand.
  auto left = testing::RunCommand({"ls", "-A", dir.path()});
  EXPECT_EQ(left.out, "c.pdf\nc_3.pdf\n");
  EXPECT_EQ(ReadFile(target).value(), "new");
}

// Replacing a cover replaces that name only: another name of the earlier file
// (a hard link) and the file a symbolic link points to keep their bytes.
TEST(WriteCoverFileBytes, ReplacesTheNameNotOtherNamesOfTheEarlierFile) {
  ScratchDir dir;
  std::string target = dir.File("c.pdf");
  ASSERT_TRUE(WriteFileWhole(target, "old").ok());
  // Both names now share one file. Writing into it in place would change kept.pdf as well, so
  // "old" there proves that a new file took over the target name.
  ASSERT_TRUE(LinkFile(target, dir.File("kept.pdf")).ok());
  ASSERT_TRUE(writeCoverFileBytes(target, "new").ok());
  EXPECT_EQ(ReadFile(target).value(), "new");
  EXPECT_EQ(ReadFile(dir.File("kept.pdf")).value(), "old");

  std::string pointer = dir.File("p.pdf");
  ASSERT_EQ(::symlink("kept.pdf", pointer.c_str()), 0);
  ASSERT_TRUE(writeCoverFileBytes(pointer, "newer").ok());
  struct stat st {};
  // lstat examines the name itself without following a link, so a regular file here means the
  // symbolic link was replaced and not written through.
  ASSERT_EQ(::lstat(pointer.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(ReadFile(pointer).value(), "newer");
  EXPECT_EQ(ReadFile(dir.File("kept.pdf")).value(), "old");
  auto left = testing::RunCommand({"ls", "-A", dir.path()});
  EXPECT_EQ(left.out, "c.pdf\nkept.pdf\np.pdf\n");
}

TEST(WriteCoverFileBytes, UnwritableTargetsFailWithTheSystemMessage) {
  ScratchDir dir;
  // A folder where the file should go.
  std::string folderTarget = dir.File("d.pdf");
  ASSERT_EQ(mkdir(folderTarget.c_str(), 0755), 0);
  auto r = writeCoverFileBytes(folderTarget, "x");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message().rfind("표지 파일 저장 실패: ", 0), 0u) << r.error().message();
  // A folder that does not exist.
  auto missing = writeCoverFileBytes(dir.File("no/such/c.pdf"), "x");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message(), "표지 파일 저장 실패: 파일이나 폴더가 없습니다 (No such file or directory)");
  // Nothing half-written is left behind.
  auto left = testing::RunCommand({"ls", "-A", dir.path()});
  EXPECT_EQ(left.out, "d.pdf\n");
}

// n syllables of a Korean title (three bytes each in UTF-8).
std::string KoreanTitle(size_t n) {
  const std::string syllables[] = {"가", "나", "다", "라", "마", "바", "사"};
  std::string t;
  for (size_t i = 0; i < n; ++i) t += syllables[i % 7];
  return t;
}

// Whether `s` is whole UTF-8 characters.
bool WholeCharacters(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += len;
  }
  return true;
}

// A name longer than the file system takes keeps its thickness or set count,
// "표지" and numbering whole and loses the end of its title, at a character
// boundary and no more than it must; a name that fits is kept as it is. Its
// cover can be written (the partial file's own name is short).
TEST(CoverOutputFile, NamesTooLongAreShortenedInTheirTitleOnly) {
  ScratchDir dir;
  const size_t max = MaxNameBytes(dir.path());
  ASSERT_EQ(max, 255u) << "the cases are sized for 255-byte names";
  struct Case {
    const char* name;
    std::string title;
    size_t sets;
    std::string tail;  // the name form with its title left out
    int setNumber = 0;  // one set of an upload made set by set
    bool asTemplate = false;  // the request's template, not its cover
  };
  const Case cases[] = {
      {"77 syllables: fits whole", KoreanTitle(77), 1, "_(10mm)_표지.pdf"},
      {"a name of exactly 255 bytes", std::string(237, 'a'), 1, "_(10mm)_표지.pdf"},
      {"83 syllables: the title is cut", KoreanTitle(83), 1, "_(10mm)_표지.pdf"},
      {"the cut falls inside a character", "ab" + KoreanTitle(82), 1, "_(10mm)_표지.pdf"},
      {"many sets", KoreanTitle(83), 3, "_표지(3세트).pdf"},
      {"a title holding the form's openings", "초안_(2판)_세트" + KoreanTitle(77), 1,
       "_(10mm)_표지.pdf"},
      {"Latin letters", std::string(251, 'x'), 12, "_표지(12세트).pdf"},
      {"one set of an upload made set by set", KoreanTitle(83), 4, "_세트3_표지.pdf", 3},
      {"a template", KoreanTitle(83), 1, "_(10mm)_템플릿.pdf", 0, true},
      {"a template of many sets", KoreanTitle(83), 3, "_템플릿(3세트).pdf", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_LE(c.title.size() + 4, max);
    CoverParams p = Request(dir.File(c.title + ".pdf"), 10, c.sets);
    p.OutputSetNumber = c.setNumber;
    const std::string title = PathStem(BaseName(p.CoverPages[0].FilePath));
    const std::string path = c.asTemplate ? templateOutputFile(p) : coverOutputFile(p);
    const std::string name = BaseName(path);
    EXPECT_EQ(DirName(path), dir.path());
    ASSERT_LE(name.size(), max);
    ASSERT_GT(name.size(), c.tail.size());
    EXPECT_EQ(name.substr(name.size() - c.tail.size()), c.tail);
    const std::string kept = name.substr(0, name.size() - c.tail.size());
    EXPECT_TRUE(WholeCharacters(kept));
    EXPECT_EQ(title.rfind(kept, 0), 0u) << "the title's start is kept";
    if (kept.size() < title.size()) {
      // Not one character more would have fitted.
      const size_t next = kept.size() + (static_cast<unsigned char>(title[kept.size()]) < 0x80 ? 1 : 3);
      EXPECT_GT(next + c.tail.size(), max);
    } else {
      EXPECT_LE(title.size() + c.tail.size(), max);
    }

    // The cover is written under that name, and a numbered alternative of it
    // keeps the whole form with its number.
    auto written = writeCoverFileBytes(path, "%PDF-1.4");
    ASSERT_TRUE(written.ok()) << written.error().message();
    EXPECT_EQ(*written, path);
    const std::string numbered = BaseName(nextCoverOutputPath(path, 1));
    ASSERT_LE(numbered.size(), max);
    const std::string numberedTail = PathStem(c.tail) + "_1.pdf";
    EXPECT_EQ(numbered.substr(numbered.size() - numberedTail.size()), numberedTail);
    EXPECT_TRUE(WholeCharacters(numbered));
    RemoveQuietly(path);
  }
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{});
}

// A cover being written holds its name: a second cover to the same name,
// started while the first is still being written, takes the next numbered
// name, and both files stand in the end.
TEST(WriteCoverFile, ACoverBeingWrittenHoldsItsName) {
  ScratchDir dir;
  const std::string target = dir.File("c_(10mm)_표지.pdf");
  ASSERT_TRUE(WriteFileWhole(target, "earlier").ok());
  for (int covers : {2, 3}) {
    SCOPED_TRACE(covers);
    std::vector<std::string> written;
    // Cover k starts cover k + 1 while its own bytes are being written.
    std::function<void(int)> start = [&](int k) {
      auto w = writeCoverFile(target, [&](int fd) -> Status {
        if (k + 1 < covers) start(k + 1);
        const std::string bytes = "cover " + std::to_string(k);
        return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size())
                   ? Status::Ok()
                   : Status(Error("write failed"));
      });
      ASSERT_TRUE(w.ok()) << w.error().message();
      written.push_back(*w);
    };
    start(0);
    ASSERT_EQ(written.size(), static_cast<size_t>(covers));
    std::set<std::string> names(written.begin(), written.end());
    EXPECT_EQ(names.size(), written.size()) << "every cover has a file of its own";
    EXPECT_EQ(written.back(), target) << "the first cover keeps the name";
    for (size_t i = 0; i < written.size(); ++i) {
      EXPECT_EQ(ReadFile(written[i]).value(), "cover " + std::to_string(written.size() - 1 - i));
    }
    for (const std::string& w : written) {
      if (w != target) RemoveQuietly(w);
    }
  }
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"c_(10mm)_표지.pdf"});
}

// A check that fails once the file is complete keeps it from its place: the
// earlier cover stays, nothing partial is left, and the check's own text is
// the error.
TEST(WriteCoverFile, AFailedFinalCheckPlacesNothing) {
  ScratchDir dir;
  const std::string target = dir.File("c.pdf");
  ASSERT_TRUE(WriteFileWhole(target, "earlier").ok());
  int checks = 0;
  auto r = writeCoverFileBytes(target, "new", nullptr, [&]() -> Status {
    ++checks;
    return Error("원고 파일이 표지를 만드는 동안 바뀌었습니다: /x/book.pdf");
  });
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "원고 파일이 표지를 만드는 동안 바뀌었습니다: /x/book.pdf");
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(ReadFile(target).value(), "earlier");
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"c.pdf"});
}

// Before a cover is written, what killed writers left beside it goes: their
// partial files and claims; a running writer's partial file stays.
TEST(WriteCoverFile, RemovesWhatKilledWritersLeftBesideIt) {
  ScratchDir dir;
  pid_t dead = ::fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
  const std::string deadPartial = ".quarvel-" + std::to_string(dead) + "-aB3xYz";
  const std::string livePartial = ".quarvel-" + std::to_string(::getppid()) + "-aB3xYz";
  const std::string claim = ".quarvel-claim-0123456789abcdef";
  for (const std::string& name : {deadPartial, livePartial, claim}) {
    ASSERT_TRUE(WriteFileWhole(dir.File(name), std::string(4096, 'x')).ok());
  }
  ASSERT_TRUE(writeCoverFileBytes(dir.File("c.pdf"), "new").ok());
  std::vector<std::string> left = FolderEntries(dir.path());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{livePartial, "c.pdf"}));
}

// Errors are classified by message text: the two busy wordings count as in use, "Permission
// denied" does not, and a null pointer gives false.
TEST(IsFileInUseError, RecognisesBusyMessagesInCauses) {
  EXPECT_FALSE(isFileInUseError(nullptr));
  Error busy("Text file busy");
  EXPECT_TRUE(isFileInUseError(&busy));
  Error wrapped("write failed: Device or resource busy", std::make_shared<Error>(busy));
  EXPECT_TRUE(isFileInUseError(&wrapped));
  Error other("Permission denied");
  EXPECT_FALSE(isFileInUseError(&other));
}

}  // namespace
}  // namespace quarvel
