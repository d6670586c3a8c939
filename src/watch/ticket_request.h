// Job tickets of the hot folder as cover requests: a settings document
// (".qrvx") becomes the request "표지 만들기" would send for it once loaded,
// a request ticket ("*.cover.json") is that request itself. Relative page
// paths are taken from the ticket's folder.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/config.h"
#include "core/error.h"
#include "core/json_fields.h"
#include "cover/cover_params.h"
#include "spine/front_text.h"

namespace quarvel {

enum class TicketKind { kNone, kSettingsDocument, kCoverRequest };

inline constexpr std::string_view kCoverTicketSuffix = ".cover.json";

// The kind a file name gives: ".qrvx" (any letter case) or ".cover.json";
// kNone for anything else and for hidden names (".…", partial copies).
TicketKind TicketKindOf(std::string_view name);

// The request the window builds from a loaded settings document: its "ui"
// values over the fields the configuration `config` fills at start (the
// check boxes and upload mode a document leaves out, the crop mark look),
// its sets in order, sets without pages left out unless none has one.
// Page paths that are not absolute are taken from `folder`. `doc` is the
// parsed document (its envelope already checked).
// Every set with a front asks `frontText` for that page's front text (page
// numbers from 1), which its front and spine items carry for a spine to be
// typeset, as the window reads it before it sends a cover.
using FrontTextSource = std::function<std::optional<FrontText>(const std::string& path, int pageNo)>;
Json CoverRequestFromDocument(const Json& doc, const std::string& folder, const AppConfig& config,
                              const FrontTextSource& frontText = nullptr);
// Refuses, in Korean, a document the request above cannot make as the window
// would: one of another form than the plain one, or with spread artwork
// (such jobs come in as cover requests instead).
Status DocumentTicketSupported(const Json& doc);

// The request of the ticket file at `path`, of the kind its own name `name`
// gives (the file may be held under a claim's name), its relative paths
// taken from `folder` (where the ticket was dropped). Errors are the Korean
// messages the window gives for such a document or request.
// Without `frontText` no front text is read (enough to learn the sources).
Result<CoverParams> ReadTicketRequest(const std::string& path, std::string_view name,
                                      const std::string& folder, const AppConfig& config,
                                      const FrontTextSource& frontText = nullptr);

// The front text source that reads the pages' text (render/page_text_reader.h).
FrontTextSource PageFrontTexts();

// The source files a request reads (no blank pages), each once, in order.
std::vector<std::string> RequestSourceFiles(const CoverParams& params);

}  // namespace quarvel
