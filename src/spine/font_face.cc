#include "spine/font_face.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "core/format.h"

namespace quarvel {
namespace {

// The FreeType side of a face: its own library (FreeType libraries are not
// shared between faces, so no other face's use can race with this one), the
// face and the bytes it reads from. cairo owns it through the font face's user
// data and frees it with the font face.
struct OwnedFace {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::string bytes;
  ~OwnedFace() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

const cairo_user_data_key_t kFaceKey{};

void DeleteFace(void* p) { delete static_cast<OwnedFace*>(p); }

}  // namespace

Result<std::shared_ptr<const FontFace>> FontFace::FromBytes(std::string bytes) {
  auto owned = std::make_unique<OwnedFace>();
  owned->bytes = std::move(bytes);
  if (FT_Init_FreeType(&owned->library) != 0) return Error("FreeType를 시작하지 못했습니다");
  FT_Error err = FT_New_Memory_Face(owned->library,
                                    reinterpret_cast<const FT_Byte*>(owned->bytes.data()),
                                    static_cast<FT_Long>(owned->bytes.size()), 0, &owned->face);
  if (err != 0 || !owned->face) {
    owned->face = nullptr;
    return Errorf("글꼴 파일 형식을 읽을 수 없습니다 (FreeType 오류 %d)", {static_cast<int>(err)});
  }
  if (!FT_IS_SCALABLE(owned->face)) return Error("크기를 바꿀 수 없는 글꼴입니다");

  cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(owned->face, 0);
  if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face);
    return Error("글꼴을 PDF에 등록하지 못했습니다");
  }
  if (cairo_font_face_set_user_data(face, &kFaceKey, owned.get(), &DeleteFace) !=
      CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face);  // still uses owned->face until here
    return Error("글꼴을 PDF에 등록하지 못했습니다");
  }
  owned.release();  // now cairo's
  return std::shared_ptr<const FontFace>(new FontFace(face));
}

FontFace::~FontFace() { cairo_font_face_destroy(face_); }

}  // namespace quarvel
