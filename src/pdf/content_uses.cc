/*
 * Walks a drawing's resource dictionaries recursively and gathers the findings in uses_. Resources
 * fans out to graphics states, XObjects, patterns and Type 3 fonts, and these lead back to it
 * through Form or their own resources. Enter guards the recursion with the shared seen_ and
 * depth_, which last as long as the walk object, so several calls on one object add up to a single
 * result. The transparency flag goes from false to true and is not reset.
 */
#include "pdf/content_uses.h"

#include <algorithm>

namespace quarvel::pdf {
namespace {

// Forms within forms deeper than this are not looked into (no real page
// nests so deep; a hostile one could exhaust the stack).
constexpr int kMaxDepth = 64;

bool IsName(QPDFObjectHandle h, const char* name) { return h.isName() && h.getName() == name; }

// Each value of a dictionary, or nothing for anything else.
template <typename F>
void EachValue(QPDFObjectHandle dict, F f) {
  if (!dict.isDictionary()) return;
  for (auto& [key, value] : dict.ditems()) f(value);
}

}  // namespace

// Direct objects have no identity to remember, so the depth bound alone limits them. Depth is
// tested before the object is recorded: one refused as too deep is not marked as seen and can
// still be entered by a shorter path.
bool ContentUseWalk::Enter(QPDFObjectHandle h) {
  if (depth_ >= kMaxDepth) return false;
  if (!h.isIndirect()) return true;
  QPDFObjGen id = h.getObjGen();
  auto at = std::lower_bound(seen_.begin(), seen_.end(), id);
  if (at != seen_.end() && *at == id) return false;
  // Inserting at the lower bound keeps the list sorted, which the binary search above relies on.
  seen_.insert(at, id);
  return true;
}

void ContentUseWalk::Resources(QPDFObjectHandle resources) {
  if (!resources.isDictionary() || !Enter(resources)) return;
  ++depth_;
  EachValue(resources.getKey("/ExtGState"), [&](QPDFObjectHandle gs) { ExtGState(gs); });
  EachValue(resources.getKey("/XObject"), [&](QPDFObjectHandle x) { XObject(x); });
  EachValue(resources.getKey("/Properties"), [&](QPDFObjectHandle p) { Visibility(p); });
  EachValue(resources.getKey("/Pattern"), [&](QPDFObjectHandle pattern) {
    if (!Enter(pattern)) return;
    QPDFObjectHandle dict = pattern.isStream() ? pattern.getDict() : pattern;
    Resources(dict.getKey("/Resources"));
    ExtGState(dict.getKey("/ExtGState"));
  });
  EachValue(resources.getKey("/Font"), [&](QPDFObjectHandle font) {
    // The subtype is tested before Enter, so other fonts are not recorded. A Type 3 font draws its
    // glyphs with content streams, which can use resources of their own.
    if (font.isDictionary() && IsName(font.getKey("/Subtype"), "/Type3") && Enter(font)) {
      Resources(font.getKey("/Resources"));
    }
  });
  --depth_;
}

void ContentUseWalk::Form(QPDFObjectHandle dict) {
  if (!dict.isDictionary()) return;
  Group(dict.getKey("/Group"));
  Visibility(dict.getKey("/OC"));
  Resources(dict.getKey("/Resources"));
}

void ContentUseWalk::XObject(QPDFObjectHandle xobject) {
  if (!xobject.isStream() || !Enter(xobject)) return;
  QPDFObjectHandle dict = xobject.getDict();
  QPDFObjectHandle smask = dict.getKey("/SMask");
  if (smask.isStream()) uses_.transparency = true;
  QPDFObjectHandle inData = dict.getKey("/SMaskInData");
  // A nonzero value says that a JPEG 2000 image carries its soft mask inside its own data, with no
  // separate /SMask stream.
  if (inData.isInteger() && inData.getIntValue() != 0) uses_.transparency = true;
  ++depth_;
  if (IsName(dict.getKey("/Subtype"), "/Form")) {
    Form(dict);
  } else {
    Visibility(dict.getKey("/OC"));
  }
  --depth_;
}

void ContentUseWalk::ExtGState(QPDFObjectHandle gs) {
  if (!gs.isDictionary() || !Enter(gs)) return;
  Alpha(gs.getKey("/CA"));
  Alpha(gs.getKey("/ca"));
  QPDFObjectHandle bm = gs.getKey("/BM");
  auto blends = [](QPDFObjectHandle name) {
    return name.isName() && name.getName() != "/Normal" && name.getName() != "/Compatible";
  };
  if (blends(bm)) uses_.transparency = true;
  // Just the first name of an array decides: [/Multiply /Normal] sets the flag, [/Normal
  // /Multiply] does not.
  if (bm.isArray() && bm.getArrayNItems() > 0 && blends(bm.getArrayItem(0))) {
    uses_.transparency = true;
  }
  QPDFObjectHandle smask = gs.getKey("/SMask");
  // The name /None, which switches a soft mask off, is not a dictionary and so leaves the flag
  // alone.
  if (smask.isDictionary()) {
    uses_.transparency = true;
    QPDFObjectHandle g = smask.getKey("/G");
    ++depth_;
    if (g.isStream() && Enter(g)) Form(g.getDict());
    --depth_;
  }
}

void ContentUseWalk::Group(QPDFObjectHandle group) {
  if (group.isDictionary() && IsName(group.getKey("/S"), "/Transparency")) {
    uses_.transparency = true;
  }
}

void ContentUseWalk::Alpha(QPDFObjectHandle alpha) {
  // An absent key reads as null, not a number, and so counts as opaque; 0.5 sets the flag, 1 does
  // not.
  if (alpha.isNumber() && alpha.getNumericValue() < 1) uses_.transparency = true;
}

void ContentUseWalk::Visibility(QPDFObjectHandle oc) {
  if (!oc.isDictionary()) return;
  if (IsName(oc.getKey("/Type"), "/OCMD")) {
    QPDFObjectHandle groups = oc.getKey("/OCGs");
    if (groups.isArray()) {
      for (auto& g : groups.aitems()) AddGroup(g);
    } else {
      // /OCGs may also be a single group; when it is absent, AddGroup drops the null.
      AddGroup(groups);
    }
    Expression(oc.getKey("/VE"), 0);
    return;
  }
  AddGroup(oc);
}

void ContentUseWalk::Expression(QPDFObjectHandle ve, int depth) {
  if (!ve.isArray() || depth >= kMaxDepth) return;
  for (auto& item : ve.aitems()) {
    if (item.isArray()) {
      Expression(item, depth + 1);
    } else {
      // Operator names such as /And or /Not arrive here too, and AddGroup passes them over because
      // they are not dictionaries.
      AddGroup(item);
    }
  }
}

void ContentUseWalk::AddGroup(QPDFObjectHandle group) {
  // A group must be indirect because its object number is what tells duplicates apart below;
  // direct objects all share the number 0.
  if (!group.isDictionary() || !group.isIndirect() || !IsName(group.getKey("/Type"), "/OCG")) {
    return;
  }
  if (std::none_of(uses_.groups.begin(), uses_.groups.end(),
                   [&](QPDFObjectHandle g) { return g.getObjGen() == group.getObjGen(); })) {
    uses_.groups.push_back(group);
  }
}

}  // namespace quarvel::pdf
