// The Korean UI font of typeset spines, read once per process: every spine on
// every thread shares the same faces. A face is read again only when its file
// is another one (another path, or the same path rewritten: another device,
// inode, size or modification time), so a font installed meanwhile is used.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/error.h"
#include "platform/fonts.h"
#include "render/file_identity.h"
#include "spine/font_face.h"

namespace quarvel {

// Where font files' bytes come from: the disk, or in tests a reader that
// counts how often a font is read.
class FontFileReader {
 public:
  virtual ~FontFileReader() = default;
  virtual Result<std::string> Read(const std::string& path) const = 0;
};

// Reads font files from the disk (core/files' whole-file read).
const FontFileReader& DiskFontFiles();

// The faces a spine is set in; `bold` is null when that face is absent or
// unreadable (then the regular face is used).
struct KoreanFaces {
  std::shared_ptr<const FontFace> regular;
  std::shared_ptr<const FontFace> bold;
};

// Faces by file, each read and handed to FreeType once. Thread-safe: callers
// that ask for a face not read yet wait for the one that reads it.
class SpineFontCache {
 public:
  explicit SpineFontCache(const FontFileReader& reader = DiskFontFiles()) : reader_(reader) {}
  SpineFontCache(const SpineFontCache&) = delete;
  SpineFontCache& operator=(const SpineFontCache&) = delete;

  // The faces of the files that `fonts` names. Fails with
  // "한글 글꼴을 읽지 못했습니다: %w" when there is no readable regular face.
  Result<KoreanFaces> Faces(const FontLocator& fonts);

 private:
  // The face of `path`, read when its file is not the one read before.
  Result<std::shared_ptr<const FontFace>> face(const std::string& path);

  struct Entry {
    FileIdentity identity;
    Result<std::shared_ptr<const FontFace>> face;
  };
  const FontFileReader& reader_;
  std::mutex mutex_;
  std::map<std::string, Entry> faces_;  // by path: the newest file read there
};

// The program's one cache, for the life of the process.
SpineFontCache& ProcessSpineFonts();

}  // namespace quarvel
