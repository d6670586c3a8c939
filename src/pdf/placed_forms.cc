/*
 * Walks the forms reachable from a given list, either to report fonts without their program or to
 * tag device RGB. Both public functions hand a visitor to EachForm, which finds the nested forms
 * and keeps its record of visited objects for that one call. Tagging edits the dictionaries in
 * place, so a resource dictionary shared by several forms shows the change in all of them.
 */
#include "pdf/placed_forms.h"

#include <algorithm>
#include <functional>
#include <set>

#include "pdf/font_embedding.h"

namespace quarvel::pdf {
namespace {

bool IsForm(QPDFObjectHandle x) {
  return x.isStream() && x.getDict().getKey("/Subtype").isNameAndEquals("/Form");
}

// Calls `visit` with each form of `forms` and each form drawn inside them
// (through /XObject resources, Type3 fonts' resources too), once each.
void EachForm(const std::vector<QPDFObjectHandle>& forms,
              const std::function<void(QPDFObjectHandle form)>& visit) {
  // Keyed by object number: a form drawn from two places is visited once, and forms that draw each
  // other do not loop for ever.
  std::set<QPDFObjGen> seen;
  // Reversed because the work is taken from the back: for forms A and B, A comes first, then the
  // forms inside A, then B.
  std::vector<QPDFObjectHandle> todo(forms.rbegin(), forms.rend());
  auto inner = [&](QPDFObjectHandle resources) {
    if (!resources.isDictionary()) return;
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    if (xobjects.isDictionary()) {
      for (auto [name, x] : xobjects.ditems()) {
        if (IsForm(x)) todo.push_back(x);
      }
    }
  };
  while (!todo.empty()) {
    QPDFObjectHandle form = todo.back();
    todo.pop_back();
    if (!IsForm(form) || !seen.insert(form.getObjGen()).second) continue;
    visit(form);
    QPDFObjectHandle resources = form.getDict().getKey("/Resources");
    inner(resources);
    if (!resources.isDictionary()) continue;
    QPDFObjectHandle fonts = resources.getKey("/Font");
    if (!fonts.isDictionary()) continue;
    for (auto [name, font] : fonts.ditems()) {
      if (font.isDictionary()) inner(font.getKey("/Resources"));
    }
  }
}

// "/Helvetica" gives "Helvetica". A font without a usable /BaseFont, as a Type3 font may be, is
// named by its resource key, so "/F1" gives "F1".
std::string FontName(QPDFObjectHandle font, const std::string& resourceName) {
  QPDFObjectHandle base = font.getKey("/BaseFont");
  if (base.isName() && base.getName().size() > 1) return base.getName().substr(1);
  return resourceName.substr(1);
}

}  // namespace

std::vector<std::string> FontsNotEmbedded(const std::vector<QPDFObjectHandle>& forms) {
  std::vector<std::string> names;
  EachForm(forms, [&](QPDFObjectHandle form) {
    QPDFObjectHandle fonts = form.getDict().getKey("/Resources").getKey("/Font");
    if (!fonts.isDictionary()) return;
    for (auto [name, font] : fonts.ditems()) {
      if (!font.isDictionary() || FontIsEmbedded(font)) continue;
      std::string n = FontName(font, name);
      // A linear search instead of a set, which would sort the names and lose the order found.
      if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    }
  });
  return names;
}

void TagDeviceRgb(const std::vector<QPDFObjectHandle>& forms, QPDFObjectHandle rgbSpace) {
  EachForm(forms, [&](QPDFObjectHandle form) {
    QPDFObjectHandle dict = form.getDict();
    // A form without resources of its own uses those of the form drawing it.
    QPDFObjectHandle resources = dict.getKey("/Resources");
    if (!resources.isDictionary()) return;
    QPDFObjectHandle spaces = resources.getKey("/ColorSpace");
    if (!spaces.isDictionary()) {
      spaces = QPDFObjectHandle::newDictionary();
      // The handle and the stored entry share one dictionary, so the /DefaultRGB added below
      // reaches the resources.
      resources.replaceKey("/ColorSpace", spaces);
    }
    // Readers then interpret DeviceRGB numbers through this space, with no edit to the content
    // streams.
    if (!spaces.hasKey("/DefaultRGB")) spaces.replaceKey("/DefaultRGB", rgbSpace);
    QPDFObjectHandle group = dict.getKey("/Group");
    if (group.isDictionary() && group.getKey("/CS").isNameAndEquals("/DeviceRGB")) {
      group.replaceKey("/CS", rgbSpace);
    }
  });
}

}  // namespace quarvel::pdf
