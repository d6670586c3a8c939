// What a page's drawing uses beyond plain painting, read from its resources
// (and those of the forms, patterns, Type 3 fonts and soft masks they
// reach) without decoding any stream: the optional content groups its marked
// content and forms name, and whether anything is transparent.
#pragma once

#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

namespace quarvel::pdf {

struct ContentUses {
  // The groups (indirect /OCG dictionaries), each once, in the order met.
  std::vector<QPDFObjectHandle> groups;
  // A soft mask, a constant alpha below 1, a blend mode other than Normal,
  // or a transparency group.
  bool transparency = false;
};

// Collects what a drawing uses: call it for a page or form's resource
// dictionary, a form XObject's dictionary, and an /OC entry.
class ContentUseWalk {
 public:
  void Resources(QPDFObjectHandle resources);
  // A form XObject or appearance stream (its dictionary): its group and resources.
  void Form(QPDFObjectHandle dict);
  // An /OC entry: a group or a membership dictionary.
  void Visibility(QPDFObjectHandle oc);
  // A transparency /Group entry of a page or form.
  void Group(QPDFObjectHandle group);
  // A constant alpha (/CA or /ca).
  void Alpha(QPDFObjectHandle alpha);

  const ContentUses& uses() const { return uses_; }

 private:
  void ExtGState(QPDFObjectHandle gs);
  void XObject(QPDFObjectHandle xobject);
  void Expression(QPDFObjectHandle ve, int depth);
  void AddGroup(QPDFObjectHandle group);
  // False once an indirect object was met before, or the walk is too deep.
  bool Enter(QPDFObjectHandle h);

  ContentUses uses_;
  std::vector<QPDFObjGen> seen_;  // kept sorted
  int depth_ = 0;
};

}  // namespace quarvel::pdf
