#include "spine/spine_fonts.h"

#include "core/files.h"
#include "core/format.h"

namespace quarvel {
namespace {

class DiskReader final : public FontFileReader {
 public:
  Result<std::string> Read(const std::string& path) const override { return ReadFile(path); }
};

Error FontError(const Error& cause) { return Errorf("한글 글꼴을 읽지 못했습니다: %w", {cause}); }

Result<std::shared_ptr<const FontFace>> ReadFace(const FontFileReader& reader,
                                                 const std::string& path) {
  auto bytes = reader.Read(path);
  if (!bytes) return Errorf("%s: %w", {path, bytes.error()});
  return FontFace::FromBytes(std::move(bytes.value()));
}

}  // namespace

const FontFileReader& DiskFontFiles() {
  static const DiskReader reader;
  return reader;
}

Result<std::shared_ptr<const FontFace>> SpineFontCache::face(const std::string& path) {
  Result<FileIdentity> identity = IdentifyFile(path);
  // A file that cannot be looked at is not kept: the read says why it fails.
  if (!identity) return ReadFace(reader_, path);
  std::lock_guard<std::mutex> lock(mutex_);
  if (auto it = faces_.find(path); it != faces_.end() && it->second.identity == *identity) {
    return it->second.face;
  }
  // A face that did not read is kept as well, so that a broken bold face is
  // not read again for every spine.
  Result<std::shared_ptr<const FontFace>> made = ReadFace(reader_, path);
  faces_.insert_or_assign(path, Entry{*identity, made});
  return made;
}

Result<KoreanFaces> SpineFontCache::Faces(const FontLocator& fonts) {
  auto files = fonts.KoreanUIFontFiles();
  if (!files) return FontError(files.error());
  auto regular = face(files->regular);
  if (!regular) return FontError(regular.error());
  KoreanFaces faces{regular.value(), nullptr};
  if (!files->bold.empty()) {
    if (auto bold = face(files->bold)) faces.bold = bold.value();
  }
  return faces;
}

SpineFontCache& ProcessSpineFonts() {
  // Never destroyed: a spine still being set while the process ends keeps
  // its faces.
  static SpineFontCache* cache = new SpineFontCache();
  return *cache;
}

}  // namespace quarvel
