/*
 * Keeps paths from outside until the page asks, then describes each by its name's ending. Add and
 * Take share pending_ under mu_, and files are looked at in Take, so a description shows their
 * state at that moment.
 */
#include "hosts/opened_files.h"

#include <cctype>

#include "cover/source_paths.h"
#include "services/settings_document.h"
#include "services/settings_files.h"

namespace quarvel {

bool IsPdfName(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  // The cast matters for bytes above 127, as in Korean names: tolower is undefined for negative
  // values other than EOF.
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".pdf";
}

Json DescribeOpenedFile(const std::string& path) {
  if (IsPdfName(path)) {
    // A name that leads nowhere is told, not listed as a file without pages.
    auto usable = ensurePdfPathUsable(path);
    if (!usable) return Json{{"path", path}, {"kind", "pdf"}, {"error", usable.error().message()}};
    return Json{{"path", path}, {"kind", "pdf"}};
  }
  if (HasSettingsExtension(path)) {
    auto text = ReadUISettingsFile(path);
    if (!text) return Json{{"path", path}, {"kind", "settings"}, {"error", text.error().message()}};
    return Json{{"path", path}, {"kind", "settings"}, {"text", text.value()}};
  }
  return nullptr;
}

void OpenedFiles::Add(const std::vector<std::string>& paths) {
  std::lock_guard<std::mutex> lock(mu_);
  pending_.insert(pending_.end(), paths.begin(), paths.end());
}

Json OpenedFiles::Take() {
  std::vector<std::string> paths;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Swapping empties the queue in one step, so no path is handed out twice, and Add need not
    // wait while files are read below.
    paths.swap(pending_);
  }
  Json out = Json::array();
  for (const std::string& path : paths) {
    Json item = DescribeOpenedFile(path);
    if (!item.is_null()) out.push_back(std::move(item));
  }
  return out;
}

bool OpenedFiles::Empty() const {
  std::lock_guard<std::mutex> lock(mu_);
  return pending_.empty();
}

}  // namespace quarvel
