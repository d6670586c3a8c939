// A TrueType face read from bytes with FreeType, as a cairo font face that
// many documents on many threads use at once: cairo locks its FreeType face (a
// mutex of its own per face) whenever it reads from it. Advance widths come
// from a second FreeType face of the same bytes under a lock of this object,
// since cairo gives no way to hold its lock while we read its face. The faces,
// the bytes and their FreeType libraries live until the last user lets go,
// which may be after the last document (cairo keeps recently used scaled
// fonts).
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include <cairo.h>

#include "core/error.h"

namespace quarvel {

class FontFace {
 public:
  // Reads the face in `bytes`. Errors: "FreeType를 시작하지 못했습니다";
  // "글꼴 파일 형식을 읽을 수 없습니다 (FreeType 오류 %d)"; "크기를 바꿀 수
  // 없는 글꼴입니다"; "글꼴을 PDF에 등록하지 못했습니다".
  static Result<std::shared_ptr<const FontFace>> FromBytes(std::string bytes);

  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  // cairo's face; take a reference to keep it beyond this object.
  cairo_font_face_t* face() const { return face_; }

  // The advance width of `c` in ems, as designed (unhinted, unscaled); 0 when
  // the face has no glyph for it. Thread-safe.
  double AdvanceEm(char32_t c) const;

 private:
  struct Metrics;
  FontFace(cairo_font_face_t* face, std::unique_ptr<Metrics> metrics);
  cairo_font_face_t* face_;
  std::unique_ptr<Metrics> metrics_;
  mutable std::mutex metricsLock_;
};

}  // namespace quarvel
