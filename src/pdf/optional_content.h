// Optional content groups (layers a viewer can show or hide) of a document
// the program writes: each group is listed in the catalog's /OCProperties,
// visible by default, so that what is drawn inside it can be hidden.
#pragma once

#include <string>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

namespace quarvel::pdf {

// A new group named `name` (UTF-8) in `doc`, added to the catalog's
// /OCProperties (made when missing) among its groups and its default
// configuration's order. Gives the indirect /OCG dictionary.
QPDFObjectHandle AddOptionalContentGroup(QPDF& doc, const std::string& name);

}  // namespace quarvel::pdf
