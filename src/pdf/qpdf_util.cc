#include "pdf/qpdf_util.h"

namespace quarvel::pdf {

std::unique_ptr<QPDF> OpenQpdf(const std::string& path) {
  auto q = std::make_unique<QPDF>();
  q->setSuppressWarnings(true);
  q->processFile(path.c_str());
  return q;
}

std::unique_ptr<QPDF> NewQpdf() {
  auto q = std::make_unique<QPDF>();
  q->setSuppressWarnings(true);
  q->emptyPDF();
  return q;
}

}  // namespace quarvel::pdf
