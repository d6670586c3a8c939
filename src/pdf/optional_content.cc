/*
 * Registers a new layer in the document catalog, creating the structures it needs on the way down.
 * Each call adds a separate group, even for a name already used.
 */
#include "pdf/optional_content.h"

namespace quarvel::pdf {
namespace {

// The array (or dictionary) under `key` of `dict`, made when it is not one.
QPDFObjectHandle MemberAt(QPDFObjectHandle dict, const std::string& key, bool array) {
  QPDFObjectHandle m = dict.getKey(key);
  if (array ? !m.isArray() : !m.isDictionary()) {
    m = array ? QPDFObjectHandle::newArray() : QPDFObjectHandle::newDictionary();
    // The handle and the dictionary share one object, so items appended later through the returned
    // handle land in the document.
    dict.replaceKey(key, m);
  }
  return m;
}

}  // namespace

QPDFObjectHandle AddOptionalContentGroup(QPDF& doc, const std::string& name) {
  // Indirect, so that the lists below refer to one and the same group.
  QPDFObjectHandle group = doc.makeIndirectObject(QPDFObjectHandle::newDictionary());
  group.replaceKey("/Type", QPDFObjectHandle::newName("/OCG"));
  group.replaceKey("/Name", QPDFObjectHandle::newUnicodeString(name));

  QPDFObjectHandle properties = MemberAt(doc.getRoot(), "/OCProperties", false);
  MemberAt(properties, "/OCGs", true).appendItem(group);
  QPDFObjectHandle defaults = MemberAt(properties, "/D", false);
  MemberAt(defaults, "/Order", true).appendItem(group);
  MemberAt(defaults, "/ON", true).appendItem(group);
  return group;
}

}  // namespace quarvel::pdf
