/*
 * Builds the interface's printer list from the service's destinations and encodes it as JSON. Both
 * forms of printerList end in the one that takes destinations, so trimming, default matching and
 * the fallback entry are decided in one place.
 */
#include "print/printer.h"

#include <unicode/unistr.h>

#include "core/strings.h"

namespace quarvel {

namespace {

// Full Unicode lower case, so that printer names in any script compare as
// the user reads them.
std::string lowerCase(const std::string& s) {
  // Has to start empty, because toUTF8String appends to it.
  std::string out;
  icu::UnicodeString::fromUTF8(s).toLower().toUTF8String(out);
  return out;
}

}  // namespace

std::vector<Printer> printerList(const std::vector<Destination>& destinations,
                                 const std::string& defaultName) {
  std::string def = TrimSpace(defaultName);
  std::string defLower = lowerCase(def);
  std::vector<Printer> out;
  for (const auto& d : destinations) {
    std::string name = TrimSpace(d.name);
    if (name.empty()) continue;
    // The comparison is made per entry, so "Office" and "OFFICE" would both be marked when either
    // is the default name.
    out.push_back(Printer{name, !def.empty() && lowerCase(name) == defLower, d.state});
  }
  // No state is known for this entry, so it keeps the member's initial value, Ready.
  if (out.empty() && !def.empty()) out.push_back(Printer{def, true});
  return out;
}

std::vector<Printer> printerList(const std::vector<std::string>& names,
                                 const std::string& defaultName) {
  std::vector<Destination> destinations;
  // Leaves the state at its initial value, Ready.
  for (const auto& name : names) destinations.push_back(Destination{name});
  return printerList(destinations, defaultName);
}

namespace {

const char* stateName(DestinationState state) {
  switch (state) {
    case DestinationState::Paused:
      return "paused";
    case DestinationState::Stopped:
      return "stopped";
    case DestinationState::Ready:
      break;
  }
  return "ready";
}

}  // namespace

Json EncodeJson(const Printer& p) {
  return Json{{"name", p.Name}, {"isDefault", p.IsDefault}, {"state", stateName(p.State)}};
}

Json EncodeJson(const std::vector<Printer>& printers) {
  Json arr = Json::array();
  for (const auto& p : printers) arr.push_back(EncodeJson(p));
  return arr;
}

}  // namespace quarvel
