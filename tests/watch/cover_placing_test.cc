// Placing a job's covers into OUT: under their names, numbered when a name
// is taken, and once only however often a killed placing is resumed.
#include "watch/cover_placing.h"

#include <gtest/gtest.h>

#include "core/files.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

// Sets up a job folder with small made-up covers beneath an OUT directory and checks how they get
// from one to the other. CompleteCovers lists the finished files, NoteComposed records them with
// the sheet count, and ReadComposed gives that record back after a restart. PlaceCovers then
// brings each cover into OUT in steps, link, note, remove, and has to be able to go on from any of
// them.
struct Job {
  testing::ScratchDir out;
  // Uses out, so it has to be declared after it.
  std::string folder = JobFolder(out.path(), "h@1@job.qrvx");
  explicit Job(const std::vector<std::string>& covers) {
    EXPECT_TRUE(MakeDirAll(folder, 0755).ok());
    for (const std::string& c : covers) EXPECT_TRUE(WriteFileWhole(folder + "/" + c, "%PDF " + c).ok());
  }
  std::vector<std::string> Out() const {
    std::vector<std::string> names;
    for (const std::string& n : FolderEntries(out.path())) {
      // This entry in OUT is no cover, so it is left out of the comparison.
      if (n != ".quarvel-watch") names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST(WatchCoverPlacing, OnlyCompleteCoversCountAndTheNoteKeepsThem) {
  Job job({"a_(10mm)_표지.pdf", "b_표지(2세트).pdf"});
  // A half-written file under a temporary name, which must not be listed as a cover.
  ASSERT_TRUE(WriteFileWhole(job.folder + "/.quarvel-123-abcdef", "half").ok());
  // Finished covers alone do not count as a composed job; the note has to exist.
  EXPECT_FALSE(ReadComposed(job.folder));
  const ComposedCovers covers{CompleteCovers(job.folder), 3};
  EXPECT_EQ(covers.names, (std::vector<std::string>{"a_(10mm)_표지.pdf", "b_표지(2세트).pdf"}));
  ASSERT_TRUE(NoteComposed(job.folder, covers).ok());
  auto read = ReadComposed(job.folder);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->names, covers.names);
  EXPECT_EQ(read->sheets, 3u);
}

TEST(WatchCoverPlacing, TakenNamesAreNumberedAndNothingIsReplaced) {
  Job job({"a_(10mm)_표지.pdf"});
  ASSERT_TRUE(WriteFileWhole(job.out.File("a_(10mm)_표지.pdf"), "earlier").ok());
  auto placed = PlaceCovers(job.folder, job.out.path(), {{"a_(10mm)_표지.pdf"}, 1});
  ASSERT_TRUE(placed.ok()) << placed.error().message();
  // The returned path is the numbered one actually used, not the one asked for.
  EXPECT_EQ(*placed, (std::vector<std::string>{job.out.File("a_(10mm)_표지_1.pdf")}));
  EXPECT_EQ(*ReadFile(job.out.File("a_(10mm)_표지.pdf")), "earlier");
  EXPECT_EQ(*ReadFile(job.out.File("a_(10mm)_표지_1.pdf")), "%PDF a_(10mm)_표지.pdf");
}

TEST(WatchCoverPlacing, APlacingCutShortAnywhereEndsWithEachCoverOnce) {
  // Where the killed placing stopped, for the first of two covers.
  enum class Cut { kBeforeLink, kAfterLink, kAfterNote, kAfterRemove };
  for (Cut cut : {Cut::kBeforeLink, Cut::kAfterLink, Cut::kAfterNote, Cut::kAfterRemove}) {
    SCOPED_TRACE(static_cast<int>(cut));
    Job job({"a.pdf", "b.pdf"});
    const std::string a = job.folder + "/a.pdf";
    if (cut != Cut::kBeforeLink) {
      // From here on OUT already has the name a.pdf. Resuming has to recognise it as this job's
      // own cover; treated as a taken name, it would lead to a second copy, a_1.pdf.
      ASSERT_TRUE(LinkFile(a, job.out.File("a.pdf")).ok());
    }
    if (cut == Cut::kAfterNote || cut == Cut::kAfterRemove) {
      // The note beside the cover holds the path it was placed under.
      ASSERT_TRUE(WriteFileWhole(a + ".placed", job.out.File("a.pdf")).ok());
    }
    // With the cover gone from the job folder, the note is what still tells where it went. The
    // full list of names is passed all the same, and both paths must come back.
    if (cut == Cut::kAfterRemove) RemoveQuietly(a);
    auto placed = PlaceCovers(job.folder, job.out.path(), {{"a.pdf", "b.pdf"}, 2});
    ASSERT_TRUE(placed.ok()) << placed.error().message();
    EXPECT_EQ(*placed, (std::vector<std::string>{job.out.File("a.pdf"), job.out.File("b.pdf")}));
    EXPECT_EQ(job.Out(), (std::vector<std::string>{"a.pdf", "b.pdf"}));
    // Resumed once more: still once.
    ASSERT_TRUE(PlaceCovers(job.folder, job.out.path(), {{"a.pdf", "b.pdf"}, 2}).ok());
    EXPECT_EQ(job.Out(), (std::vector<std::string>{"a.pdf", "b.pdf"}));
  }
}

}  // namespace
}  // namespace quarvel
