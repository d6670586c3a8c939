/*
 * Pairs each target's name with its function in one table, built on the first call and shared by
 * reference.
 */
#include "fuzz/targets/fuzz_targets.h"

namespace quarvel::fuzz {

const std::vector<NamedTarget>& AllTargets() {
  static const std::vector<NamedTarget> targets = {
      {"config_decoder", ConfigDecoder},
      {"cover_request_decoder", CoverRequestDecoder},
      {"page_info_reader", PageInfoReader},
      {"host_request", HostRequest},
  };
  return targets;
}

}  // namespace quarvel::fuzz
