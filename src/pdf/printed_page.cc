#include "pdf/printed_page.h"

#include <map>

#include "pdf/sheet_writer.h"

namespace quarvel::pdf {
namespace {

// The template's own copy of a resource category, to add names to.
QPDFObjectHandle OwnCategory(QPDFObjectHandle resources, const char* key) {
  QPDFObjectHandle category = resources.getKey(key);
  category = category.isDictionary() ? category.shallowCopy() : QPDFObjectHandle::newDictionary();
  resources.replaceKey(key, category);
  return category;
}

// A name the category does not hold yet.
std::string FreeName(QPDFObjectHandle category, const std::string& stem, int& next) {
  std::string name;
  do {
    name = stem + std::to_string(++next);
  } while (category.hasKey(name));
  return name;
}

// `h` of a source as an object of `out`; a direct object is made indirect
// in its source first (qpdf copies indirect objects only).
QPDFObjectHandle CopyIn(QPDF& out, QPDFObjectHandle h) {
  if (!h.isIndirect()) {
    QPDF* owner = h.getOwningQPDF();
    if (!owner) return h.shallowCopy();
    h = owner->makeIndirectObject(h.shallowCopy());
  }
  return out.copyForeignObject(h);
}

}  // namespace

PrintedPage ReadPrintedPage(QPDFObjectHandle page, QPDFObjectHandle resources) {
  PrintedPage p;
  p.annotations = PrintedAnnotations(page);
  ContentUseWalk walk;
  walk.Group(page.getKey("/Group"));
  walk.Resources(resources);
  for (PrintedAnnotation a : p.annotations) {
    walk.Form(a.appearance.getDict());
    walk.Visibility(a.visibility);
    walk.Alpha(QPDFObjectHandle::newReal(a.opacity));
  }
  p.uses = walk.uses();
  return p;
}

std::string DrawAnnotations(QPDF& out, QPDFObjectHandle resources,
                            const std::vector<PrintedAnnotation>& annotations) {
  if (annotations.empty()) return {};
  QPDFObjectHandle xobjects = OwnCategory(resources, "/XObject");
  QPDFObjectHandle properties, states;
  int nx = 0, np = 0, ng = 0;
  std::string ops;
  // One name per appearance, however many annotations show it.
  std::map<QPDFObjGen, std::string> named;
  for (PrintedAnnotation a : annotations) {
    std::string& name = named[a.appearance.getObjGen()];
    if (name.empty()) {
      QPDFObjectHandle form = out.copyForeignObject(a.appearance);
      QPDFObjectHandle dict = form.getDict();
      // Some writers leave the kind of an appearance stream unsaid.
      if (!dict.getKey("/Subtype").isName()) {
        dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
      }
      name = FreeName(xobjects, "/QvAnnot", nx);
      xobjects.replaceKey(name, form);
    }
    std::string draw = "q\n";
    if (a.opacity < 1) {
      if (!states.isInitialized()) states = OwnCategory(resources, "/ExtGState");
      const std::string gs = FreeName(states, "/QvAnnotAlpha", ng);
      QPDFObjectHandle alpha = QPDFObjectHandle::newDictionary();
      alpha.replaceKey("/CA", QPDFObjectHandle::newReal(a.opacity, 4));
      alpha.replaceKey("/ca", QPDFObjectHandle::newReal(a.opacity, 4));
      states.replaceKey(gs, alpha);
      draw += gs + " gs\n";
    }
    const QPDFObjectHandle::Matrix& m = a.place;
    draw += PdfNumber(m.a) + " " + PdfNumber(m.b) + " " + PdfNumber(m.c) + " " + PdfNumber(m.d) +
            " " + PdfNumber(m.e) + " " + PdfNumber(m.f) + " cm " + name + " Do\nQ\n";
    if (a.visibility.isDictionary()) {
      if (!properties.isInitialized()) properties = OwnCategory(resources, "/Properties");
      const std::string oc = FreeName(properties, "/QvAnnotLayer", np);
      properties.replaceKey(oc, CopyIn(out, a.visibility));
      draw = "/OC " + oc + " BDC\n" + draw + "EMC\n";
    }
    ops += draw;
  }
  return ops;
}

}  // namespace quarvel::pdf
