#include "render/text_free_page.h"

#include <set>

namespace quarvel {
namespace {

// Resources nested deeper than this are taken to hold text.
constexpr int kMaxDepth = 12;

bool NonEmptyDictionary(QPDFObjectHandle o) { return o.isDictionary() && !o.getKeys().empty(); }

bool MayShowText(QPDFObjectHandle resources, int depth, std::set<QPDFObjGen>& seen) {
  if (!resources.isDictionary()) return false;
  if (depth > kMaxDepth) return true;
  if (NonEmptyDictionary(resources.getKey("/Font"))) return true;
  // Forms and tiling patterns draw content of their own, with resources of
  // their own (or, without, the ones seen here).
  for (const char* group : {"/XObject", "/Pattern"}) {
    QPDFObjectHandle entries = resources.getKey(group);
    if (!entries.isDictionary()) continue;
    for (const std::string& key : entries.getKeys()) {
      QPDFObjectHandle x = entries.getKey(key);
      if (!x.isStream()) continue;
      QPDFObjectHandle dict = x.getDict();
      QPDFObjectHandle subtype = dict.getKey("/Subtype");
      if (subtype.isName() && subtype.getName() == "/Image") continue;
      if (x.isIndirect() && !seen.insert(x.getObjGen()).second) continue;
      if (MayShowText(dict.getKey("/Resources"), depth + 1, seen)) return true;
    }
  }
  return false;
}

}  // namespace

bool PageMayShowText(QPDFPageObjectHelper page) {
  QPDFObjectHandle annots = page.getObjectHandle().getKey("/Annots");
  if (annots.isArray() && annots.getArrayNItems() > 0) return true;
  std::set<QPDFObjGen> seen;
  return MayShowText(page.getAttribute("/Resources", false), 0, seen);
}

}  // namespace quarvel
