// Layers (optional content groups) as printed.
//
// A source says which of its groups are on: its default configuration
// (/OCProperties /D: /BaseState, /ON, /OFF) and, for printing, the /AS
// entries of that configuration whose /Event is /Print, which set each group
// they list to its own /Usage /Print /PrintState. PrintStates reads that
// state once per source.
//
// The cover is a print file, so its own default configuration is the print
// state of every group its placed pages use: a viewer, a RIP, or a
// renderer that knows no usage events shows what the source would print. The
// configuration has a /Name and no /AS (the form PDF/X-4 asks for). Groups
// of different sources stay different groups, even with equal names.
//
// Not every renderer honours an /OC entry of a form or image XObject
// (Ghostscript 10 draws such a form whatever its state), so XObjects whose
// visibility is off for printing are also left out of the cover: their
// resource entries name an empty form instead.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

namespace quarvel::pdf {

// Whether content under `oc` (a group, a membership dictionary, or nothing)
// prints, given whether each group does.
bool VisibilityPrints(QPDFObjectHandle oc, const std::function<bool(QPDFObjectHandle group)>& groupPrints);

class PrintStates {
 public:
  explicit PrintStates(QPDF& source);
  // Whether `group` (a group of the source) prints.
  bool Printed(QPDFObjectHandle group) const;
  // Whether content under the /OC entry `oc` (a group of the source, a
  // membership dictionary, or nothing) prints.
  bool Prints(QPDFObjectHandle oc) const;

 private:
  bool baseOn_ = true;
  std::map<QPDFObjGen, bool> states_;
};

class CoverLayers {
 public:
  // Keeps /OCProperties of `output`'s catalog.
  explicit CoverLayers(QPDF& output) : out_(output) {}
  // Lists `group` (a group of the output document) in the cover, on or off
  // as it prints; a group listed before keeps its first state.
  void Add(QPDFObjectHandle group, bool printed);
  // A new group of the output named `name` (UTF-8), listed on: a layer of
  // the program's own drawing that a viewer can hide.
  QPDFObjectHandle NewGroup(const std::string& name);
  size_t size() const { return known_.size(); }

  // Whether content under `oc` (a listed group, a membership dictionary, or
  // nothing) prints; groups not listed print.
  bool Prints(QPDFObjectHandle oc) const;
  // Names an empty form in place of every XObject of `resources` (a
  // template's resources in the output, and the forms they reach) that does
  // not print.
  void LeaveOutHidden(QPDFObjectHandle resources);

 private:
  bool GroupPrints(QPDFObjectHandle group) const;
  void LeaveOutHidden(QPDFObjectHandle resources, std::vector<QPDFObjGen>& seen, int depth);

  QPDF& out_;
  std::map<QPDFObjGen, bool> known_;
  QPDFObjectHandle groups_, on_, off_, order_;
  QPDFObjectHandle emptyForm_;
};

}  // namespace quarvel::pdf
