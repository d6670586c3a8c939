/*
 * Decides which optional content prints and builds the cover's layer configuration. PrintStates
 * reads a source's group states once, in its constructor, while CoverLayers records the output's
 * groups as they are listed. Both pass a test for single groups to VisibilityPrints, which works
 * out membership dictionaries and expressions from it. States are keyed by object number, so each
 * class can answer only for groups of its own document. List groups with Add before calling
 * LeaveOutHidden, because a group not yet listed counts as printing and its content stays.
 */
#include "pdf/print_layers.h"

#include <algorithm>
#include <exception>
#include <functional>

namespace quarvel::pdf {
namespace {

// Forms within forms deeper than this are not looked into.
constexpr int kMaxDepth = 64;

bool IsName(QPDFObjectHandle h, const char* name) { return h.isName() && h.getName() == name; }

bool ListsName(QPDFObjectHandle list, const char* name) {
  if (IsName(list, name)) return true;
  if (!list.isArray()) return false;
  for (auto& item : list.aitems()) {
    if (IsName(item, name)) return true;
  }
  return false;
}

// Each indirect group of a list (an array, or one group alone).
template <typename F>
void EachGroup(QPDFObjectHandle list, F f) {
  if (list.isDictionary()) {
    // Direct objects have no object number of their own and would all share one entry in a map of
    // states, so they are passed over.
    if (list.isIndirect()) f(list);
    return;
  }
  if (!list.isArray()) return;
  for (auto& item : list.aitems()) {
    if (item.isIndirect() && item.isDictionary()) f(item);
  }
}

// Evaluates a /VE array such as [/And A [/Not B]]: with A on and B off, the inner array gives true
// and so does the whole. Anything that is not an array is handed to groupPrints as a group.
bool ExpressionPrints(QPDFObjectHandle ve, const std::function<bool(QPDFObjectHandle)>& groupPrints, int depth) {
  if (!ve.isArray()) return groupPrints(ve);
  // The depth limit also ends an array that contains itself.
  if (ve.getArrayNItems() < 2 || depth >= kMaxDepth) return true;
  QPDFObjectHandle op = ve.getArrayItem(0);
  if (IsName(op, "/Not")) return !ExpressionPrints(ve.getArrayItem(1), groupPrints, depth + 1);
  const bool all = IsName(op, "/And");
  if (!all && !IsName(op, "/Or")) return true;
  for (int i = 1; i < ve.getArrayNItems(); ++i) {
    bool v = ExpressionPrints(ve.getArrayItem(i), groupPrints, depth + 1);
    if (all && !v) return false;
    if (!all && v) return true;
  }
  // /And gets here when no operand was false and gives true; /Or gets here when none was true and
  // gives false.
  return all;
}

}  // namespace

bool VisibilityPrints(QPDFObjectHandle oc, const std::function<bool(QPDFObjectHandle)>& groupPrints) {
  if (!oc.isDictionary()) return true;
  // A dictionary that is not a membership dictionary is taken to be a group itself.
  if (!IsName(oc.getKey("/Type"), "/OCMD")) return groupPrints(oc);
  QPDFObjectHandle ve = oc.getKey("/VE");
  // An expression takes precedence: /OCGs and /P are not looked at when there is one.
  if (ve.isArray()) return ExpressionPrints(ve, groupPrints, 0);
  std::vector<bool> states;
  QPDFObjectHandle groups = oc.getKey("/OCGs");
  if (groups.isArray()) {
    for (auto& g : groups.aitems()) {
      if (g.isDictionary()) states.push_back(groupPrints(g));
    }
  } else if (groups.isDictionary()) {
    states.push_back(groupPrints(groups));
  }
  // A membership dictionary that names no usable group has no effect on visibility, so its content
  // prints.
  if (states.empty()) return true;
  auto on = [](bool b) { return b; };
  QPDFObjectHandle policy = oc.getKey("/P");
  // With one group on and one off, /AllOn gives false, /AnyOff true, /AllOff false and the default
  // /AnyOn true.
  if (IsName(policy, "/AllOn")) return std::all_of(states.begin(), states.end(), on);
  if (IsName(policy, "/AnyOff")) return !std::all_of(states.begin(), states.end(), on);
  if (IsName(policy, "/AllOff")) return std::none_of(states.begin(), states.end(), on);
  return std::any_of(states.begin(), states.end(), on);  // /AnyOn, the default
}

PrintStates::PrintStates(QPDF& source) {
  QPDFObjectHandle config;
  try {
    config = source.getRoot().getKey("/OCProperties").getKey("/D");
  } catch (const std::exception&) {
    return;  // no readable configuration: every group is on
  }
  if (!config.isDictionary()) return;
  // A missing /BaseState, or any value but /OFF, counts as on.
  baseOn_ = !IsName(config.getKey("/BaseState"), "/OFF");
  // The order matters because later writes win: a group in both lists ends off, and the print
  // usage read below overrides both.
  EachGroup(config.getKey("/ON"), [&](QPDFObjectHandle g) { states_[g.getObjGen()] = true; });
  EachGroup(config.getKey("/OFF"), [&](QPDFObjectHandle g) { states_[g.getObjGen()] = false; });
  QPDFObjectHandle apps = config.getKey("/AS");
  if (!apps.isArray()) return;
  for (auto& app : apps.aitems()) {
    if (!app.isDictionary() || !IsName(app.getKey("/Event"), "/Print") ||
        !ListsName(app.getKey("/Category"), "/Print")) {
      continue;
    }
    EachGroup(app.getKey("/OCGs"), [&](QPDFObjectHandle g) {
      // A group whose usage gives neither /ON nor /OFF keeps the state set above.
      QPDFObjectHandle state = g.getKey("/Usage").getKey("/Print").getKey("/PrintState");
      if (IsName(state, "/ON")) states_[g.getObjGen()] = true;
      if (IsName(state, "/OFF")) states_[g.getObjGen()] = false;
    });
  }
}

bool PrintStates::Printed(QPDFObjectHandle group) const {
  auto it = states_.find(group.getObjGen());
  return it == states_.end() ? baseOn_ : it->second;
}

bool PrintStates::Prints(QPDFObjectHandle oc) const {
  // A direct group cannot be looked up by object number, so it prints.
  return VisibilityPrints(oc, [this](QPDFObjectHandle group) { return !group.isIndirect() || Printed(group); });
}

void CoverLayers::Add(QPDFObjectHandle group, bool printed) {
  // The emplace both checks and records: on a second listing it fails, and the group is not
  // appended to the arrays again.
  if (!group.isIndirect() || !known_.emplace(group.getObjGen(), printed).second) return;
  // Made on the first listing, so an output without layers gets no /OCProperties.
  if (!groups_.isInitialized()) {
    groups_ = QPDFObjectHandle::newArray();
    on_ = QPDFObjectHandle::newArray();
    off_ = QPDFObjectHandle::newArray();
    order_ = QPDFObjectHandle::newArray();
    QPDFObjectHandle config = QPDFObjectHandle::newDictionary();
    config.replaceKey("/Name", QPDFObjectHandle::newUnicodeString("인쇄"));
    config.replaceKey("/BaseState", QPDFObjectHandle::newName("/ON"));
    config.replaceKey("/ON", on_);
    config.replaceKey("/OFF", off_);
    config.replaceKey("/Order", order_);
    QPDFObjectHandle properties = QPDFObjectHandle::newDictionary();
    properties.replaceKey("/OCGs", groups_);
    properties.replaceKey("/D", config);
    // The arrays are stored while still empty. The handles kept in the members refer to the same
    // arrays, so groups appended later appear in the catalog too.
    out_.getRoot().replaceKey("/OCProperties", properties);
  }
  groups_.appendItem(group);
  order_.appendItem(group);
  (printed ? on_ : off_).appendItem(group);
}

QPDFObjectHandle CoverLayers::NewGroup(const std::string& name) {
  // Made indirect before Add, which ignores a direct group.
  QPDFObjectHandle group = out_.makeIndirectObject(QPDFObjectHandle::newDictionary());
  group.replaceKey("/Type", QPDFObjectHandle::newName("/OCG"));
  group.replaceKey("/Name", QPDFObjectHandle::newUnicodeString(name));
  Add(group, true);
  return group;
}

bool CoverLayers::GroupPrints(QPDFObjectHandle group) const {
  if (!group.isIndirect()) return true;
  auto it = known_.find(group.getObjGen());
  return it == known_.end() || it->second;
}

bool CoverLayers::Prints(QPDFObjectHandle oc) const {
  return VisibilityPrints(oc, [this](QPDFObjectHandle group) { return GroupPrints(group); });
}

void CoverLayers::LeaveOutHidden(QPDFObjectHandle resources) {
  // Starts empty on each call, so the same forms are looked into again if more groups have been
  // listed since.
  std::vector<QPDFObjGen> seen;
  LeaveOutHidden(resources, seen, 0);
}

void CoverLayers::LeaveOutHidden(QPDFObjectHandle resources, std::vector<QPDFObjGen>& seen,
                                 int depth) {
  if (!resources.isDictionary() || depth >= kMaxDepth) return;
  QPDFObjectHandle xobjects = resources.getKey("/XObject");
  if (!xobjects.isDictionary()) return;
  // Names are gathered first and replaced after the loop, so the dictionary does not change while
  // it is being iterated.
  std::vector<std::string> hidden;
  for (auto& [name, x] : xobjects.ditems()) {
    if (!x.isStream()) continue;
    QPDFObjectHandle dict = x.getDict();
    // An XObject without /OC prints. A hidden form is not looked into, since nothing inside it
    // will be drawn.
    if (!Prints(dict.getKey("/OC"))) {
      hidden.push_back(name);
      continue;
    }
    if (!IsName(dict.getKey("/Subtype"), "/Form")) continue;
    QPDFObjGen id = x.getObjGen();
    // Keeps a form shared by several others from being walked again, and stops forms that refer to
    // each other.
    if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
    seen.push_back(id);
    LeaveOutHidden(dict.getKey("/Resources"), seen, depth + 1);
  }
  if (hidden.empty()) return;
  if (!emptyForm_.isInitialized()) {
    // One empty form, made when first needed, serves every hidden entry. Its name has to stay in
    // the resources because the content stream still draws it by that name.
    emptyForm_ = QPDFObjectHandle::newStream(&out_, "");
    QPDFObjectHandle d = emptyForm_.getDict();
    d.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    d.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    d.replaceKey("/BBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, 0, 0)));
  }
  for (const std::string& name : hidden) xobjects.replaceKey(name, emptyForm_);
}

}  // namespace quarvel::pdf
