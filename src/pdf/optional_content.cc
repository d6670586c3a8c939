#include "pdf/optional_content.h"

namespace quarvel::pdf {
namespace {

// The array under `key` of `dict`, made when it is not an array.
QPDFObjectHandle ArrayAt(QPDFObjectHandle dict, const std::string& key) {
  QPDFObjectHandle a = dict.getKey(key);
  if (!a.isArray()) {
    a = QPDFObjectHandle::newArray();
    dict.replaceKey(key, a);
  }
  return a;
}

QPDFObjectHandle DictionaryAt(QPDFObjectHandle dict, const std::string& key) {
  QPDFObjectHandle d = dict.getKey(key);
  if (!d.isDictionary()) {
    d = QPDFObjectHandle::newDictionary();
    dict.replaceKey(key, d);
  }
  return d;
}

}  // namespace

QPDFObjectHandle AddOptionalContentGroup(QPDF& doc, const std::string& name) {
  QPDFObjectHandle group = doc.makeIndirectObject(QPDFObjectHandle::newDictionary());
  group.replaceKey("/Type", QPDFObjectHandle::newName("/OCG"));
  group.replaceKey("/Name", QPDFObjectHandle::newUnicodeString(name));

  QPDFObjectHandle properties = DictionaryAt(doc.getRoot(), "/OCProperties");
  ArrayAt(properties, "/OCGs").appendItem(group);
  QPDFObjectHandle defaults = DictionaryAt(properties, "/D");
  ArrayAt(defaults, "/Order").appendItem(group);
  ArrayAt(defaults, "/ON").appendItem(group);
  return group;
}

}  // namespace quarvel::pdf
