/*
 * Builds the printer list from the service's names, marks the default in it and encodes it as JSON
 * for the interface.
 */
#include "print/printer.h"

#include <unicode/unistr.h>

#include "core/strings.h"

namespace quarvel {

namespace {

// Full Unicode lower case, so that printer names in any script compare as
// the user reads them.
std::string lowerCase(const std::string& s) {
  std::string out;
  icu::UnicodeString::fromUTF8(s).toLower().toUTF8String(out);
  return out;
}

}  // namespace

std::vector<Printer> printerList(const std::vector<std::string>& names,
                                 const std::string& defaultName) {
  std::string def = TrimSpace(defaultName);
  std::string defLower = lowerCase(def);
  std::vector<Printer> out;
  for (const auto& raw : names) {
    std::string name = TrimSpace(raw);
    if (name.empty()) continue;
    // A default of " hp laser " marks "HP Laser"; names that differ only in case are all marked.
    // The list keeps the service's spelling, since lower case serves the comparison alone.
    out.push_back(Printer{name, !def.empty() && lowerCase(name) == defLower});
  }
  if (out.empty() && !def.empty()) out.push_back(Printer{def, true});
  return out;
}

Json EncodeJson(const Printer& p) { return Json{{"name", p.Name}, {"isDefault", p.IsDefault}}; }

Json EncodeJson(const std::vector<Printer>& printers) {
  Json arr = Json::array();
  for (const auto& p : printers) arr.push_back(EncodeJson(p));
  return arr;
}

}  // namespace quarvel
