// Small PDFs that inflate to far more than they hold ("flate bombs"), made
// by code: zeros compress about a thousandfold, and one stream named many
// times in a page's /Contents is decoded once per naming.
#pragma once

#include <cstdint>
#include <string>

namespace quarvel::testing {

// `prefix` and then `bytes` zero bytes as Flate data.
std::string DeflatedZeros(int64_t bytes, const std::string& prefix = "");

// One A4 page whose /Contents array names a stream of `streamBytes` zeros
// (white space to a content reader) `copies` times, then a stream that
// draws a red square.
void WriteContentBomb(const std::string& path, int64_t streamBytes, int copies = 1);

// One A4 page drawing an 8-bit grey picture of width x height zero samples
// on a square of `drawnPt` points.
void WritePictureBomb(const std::string& path, int width, int height, double drawnPt);

// One A4 page whose catalog, page tree and page lie in an object stream
// followed by `padding` zeros (white space to a PDF reader), found through a
// cross-reference stream.
void WriteObjectStreamBomb(const std::string& path, int64_t padding);

}  // namespace quarvel::testing
