// One installed printer as the interface sees it, and the rule that turns
// the print service's destinations into the printer list.
#pragma once

#include <string>
#include <vector>

#include "core/json_fields.h"
#include "print/spooler.h"

namespace quarvel {

struct Printer {
  std::string Name;        // "name": trimmed at both ends
  bool IsDefault = false;  // "isDefault"
  DestinationState State = DestinationState::Ready;  // "state": "ready", "paused", "stopped"

  bool operator==(const Printer&) const = default;
};
// The operations hand the same record to the interface.
using PrinterInfo = Printer;

// The printer list from destination names in the service's order and the
// default printer's name ("" when none): names are trimmed, blank ones
// skipped, duplicates kept; a name is the default when it equals the default
// name ignoring letter case. When no name survives but a default is known,
// the list is that default printer alone.
std::vector<Printer> printerList(const std::vector<Destination>& destinations,
                                 const std::string& defaultName);
// The same for printers known by name only (each ready).
std::vector<Printer> printerList(const std::vector<std::string>& names,
                                 const std::string& defaultName);

Json EncodeJson(const Printer& p);
Json EncodeJson(const std::vector<Printer>& printers);

}  // namespace quarvel
