// The cache folder of page pictures: what one run writes, a later run reads
// back byte for byte; a file that is not one of its pictures is never handed
// out; and a folder over its budget loses its least recently written files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/files.h"
#include "render/picture_cache.h"
#include "support/temp_dir.h"

namespace quarvel {
namespace {

using testing::ScratchDir;

std::shared_ptr<const Picture> MakePicture(size_t size, char fill, PictureFormat format = PictureFormat::kJpeg) {
  auto p = std::make_shared<Picture>();
  p->format = format;
  p->width = 7;
  p->height = 3;
  p->bytes = std::string(size, fill);
  p->bytes[0] = '\n';  // a body that begins like a header line must survive
  return p;
}

std::vector<std::string> PictureFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const FolderFile& f : FolderFiles(folder)) names.push_back(f.name);
  std::sort(names.begin(), names.end());
  return names;
}

// Sets a file's modification time, so that "oldest" does not depend on timing.
void SetTime(const std::string& path, time_t seconds) {
  struct timespec at[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), at, 0), 0);
}

TEST(PictureCacheFolder, ALaterRunReadsWhatAnEarlierOneWrote) {
  ScratchDir dir;
  const std::string folder = dir.File("a/pages");  // made when first needed
  {
    PictureCache cache(1 << 20, folder);
    cache.Put("k1", MakePicture(500, 'x', PictureFormat::kPng));
  }
  ASSERT_EQ(PictureFiles(folder).size(), 1u) << "one file, no partial sibling left";
  PictureCache later(1 << 20, folder);
  auto got = later.Get("k1");
  ASSERT_TRUE(got);
  EXPECT_EQ(got->bytes, MakePicture(500, 'x')->bytes);
  EXPECT_EQ(got->width, 7);
  EXPECT_EQ(got->height, 3);
  EXPECT_EQ(got->format, PictureFormat::kPng);
  EXPECT_FALSE(later.Get("k2"));
}

TEST(PictureCacheFolder, FilesThatAreNotItsPicturesAreNotHandedOut) {
  ScratchDir dir;
  const std::string folder = dir.File("pages");
  PictureCache(1 << 20, folder).Put("k", MakePicture(100, 'y'));
  ASSERT_EQ(PictureFiles(folder).size(), 1u);
  const std::string file = folder + "/" + PictureFiles(folder)[0];
  const std::string good = ReadFile(file).value();
  const std::vector<std::string> damaged = {
      "",                                           // empty
      "NOTPIC\nk\n7 3 0\nbody",                      // another format
      "QRVPIC1\nother-key\n7 3 0\nbody",             // another key under this name
      "QRVPIC1\nk\n0 3 0\nbody",                     // no width
      "QRVPIC1\nk\n7 3 9\nbody",                     // unknown format
      "QRVPIC1\nk\n7 3 0\n",                         // no bytes
  };
  for (const std::string& text : damaged) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(WriteFileWhole(file, text).ok());
    EXPECT_FALSE(PictureCache(1 << 20, folder).Get("k"));
  }
  RemoveQuietly(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);  // must not hang the reader
  EXPECT_FALSE(PictureCache(1 << 20, folder).Get("k"));
  RemoveQuietly(file);
  ASSERT_TRUE(WriteFileWhole(file, good).ok());
  EXPECT_TRUE(PictureCache(1 << 20, folder).Get("k"));
}

TEST(PictureCacheFolder, AFolderOverItsBudgetLosesItsOldestPictures) {
  ScratchDir dir;
  const std::string folder = dir.File("pages");
  {
    PictureCache cache(1 << 20, folder);
    for (int i = 0; i < 4; ++i) cache.Put("k" + std::to_string(i), MakePicture(1000, 'a' + i));
  }
  ASSERT_TRUE(WriteFileWhole(folder + "/notes.txt", std::string(5000, 'n')).ok());
  // Aged by key: the file of k<i> gets time 1000 - i, so k3 is the oldest.
  const std::vector<std::string> before = PictureFiles(folder);
  ASSERT_EQ(before.size(), 5u);
  for (const std::string& name : before) {
    if (name == "notes.txt") continue;
    const std::string text = ReadFile(folder + "/" + name).value();
    const int i = text[text.find('\n') + 2] - '0';
    SetTime(folder + "/" + name, 1000 - i);
  }
  // Budget 3000 over 4000 bytes of pictures: trimmed to at most 3/4 of it,
  // the oldest first; the file that is not a picture is not counted or removed.
  PictureCache trimmed(1 << 20, folder, 3000);
  EXPECT_TRUE(trimmed.Get("k0"));
  EXPECT_TRUE(trimmed.Get("k1"));
  EXPECT_FALSE(trimmed.Get("k2"));
  EXPECT_FALSE(trimmed.Get("k3"));
  EXPECT_TRUE(FileExists(folder + "/notes.txt"));
  // Within its budget nothing is removed.
  PictureCache roomy(1 << 20, folder, 1 << 20);
  EXPECT_TRUE(roomy.Get("k1"));
  EXPECT_EQ(PictureFiles(folder).size(), 3u);
}

}  // namespace
}  // namespace quarvel
