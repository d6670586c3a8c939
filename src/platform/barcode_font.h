// Where the OCR-B font for the digits of barcodes lives on this machine.
#pragma once

#include <string>

#include "core/error.h"

namespace quarvel {

// The file of the regular OCR-B face (Debian's fonts-ocr-b, found through
// fontconfig); an error in Korean when it is not installed. Thread-safe.
Result<std::string> BarcodeFontFile();

}  // namespace quarvel
