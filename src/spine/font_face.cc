#include "spine/font_face.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include "core/format.h"

namespace quarvel {
namespace {

// A FreeType face in a library of its own, so that no other face's use can
// race with it; it reads bytes it does not own.
struct FreeTypeFace {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~FreeTypeFace() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
  Status Open(const std::string& bytes) {
    if (FT_Init_FreeType(&library) != 0) return Error("FreeType를 시작하지 못했습니다");
    FT_Error err = FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                      static_cast<FT_Long>(bytes.size()), 0, &face);
    if (err != 0 || !face) {
      face = nullptr;
      return Errorf("글꼴 파일 형식을 읽을 수 없습니다 (FreeType 오류 %d)", {static_cast<int>(err)});
    }
    if (!FT_IS_SCALABLE(face)) return Error("크기를 바꿀 수 없는 글꼴입니다");
    return Status::Ok();
  }
};

// cairo's side: the bytes and the face it draws with. cairo owns it through
// the font face's user data and frees it with the font face.
struct OwnedFace {
  std::string bytes;
  FreeTypeFace drawn;  // goes before the bytes it reads
};

const cairo_user_data_key_t kFaceKey{};

void DeleteFace(void* p) { delete static_cast<OwnedFace*>(p); }

}  // namespace

// The face that advance widths are read from, over cairo's copy of the bytes.
struct FontFace::Metrics {
  FreeTypeFace measured;
};

FontFace::FontFace(cairo_font_face_t* face, std::unique_ptr<Metrics> metrics)
    : face_(face), metrics_(std::move(metrics)) {}

Result<std::shared_ptr<const FontFace>> FontFace::FromBytes(std::string bytes) {
  auto owned = std::make_unique<OwnedFace>();
  owned->bytes = std::move(bytes);
  if (Status st = owned->drawn.Open(owned->bytes); !st) return st.error();
  auto metrics = std::make_unique<Metrics>();
  if (Status st = metrics->measured.Open(owned->bytes); !st) return st.error();

  cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(owned->drawn.face, 0);
  if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face);
    return Error("글꼴을 PDF에 등록하지 못했습니다");
  }
  if (cairo_font_face_set_user_data(face, &kFaceKey, owned.get(), &DeleteFace) !=
      CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face);  // still uses owned->drawn until here
    return Error("글꼴을 PDF에 등록하지 못했습니다");
  }
  owned.release();  // now cairo's, and the bytes with it
  return std::shared_ptr<const FontFace>(new FontFace(face, std::move(metrics)));
}

FontFace::~FontFace() {
  metrics_.reset();  // reads the bytes that cairo's face owns
  cairo_font_face_destroy(face_);
}

double FontFace::AdvanceEm(char32_t c) const {
  std::lock_guard<std::mutex> lock(metricsLock_);
  FT_Face face = metrics_->measured.face;
  FT_UInt glyph = FT_Get_Char_Index(face, c);
  FT_Fixed advance = 0;
  if (glyph == 0 || face->units_per_EM == 0 ||
      FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) != 0) {
    return 0;
  }
  return static_cast<double>(advance) / face->units_per_EM;
}

}  // namespace quarvel
