// Where a finished cover is written and how: the default output path beside
// the first source file (or on the desktop), the write with its numbered
// fallbacks when the target is held open, and the numbered free names.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "cover/cover_params.h"

namespace quarvel {

// Extension: from the last "." to the end, unless a "/" or "\" follows the
// dot (then empty). Stem: the path without its extension.
std::string PathExtension(const std::string& path);
std::string PathStem(const std::string& path);

// The default output path of a request (which has at least one page):
// "<name>_(<thickness>mm)_표지.pdf" or "<name>_표지(<n>세트).pdf" beside the
// first page's file, or "blank_…" in the desktop folder when that page is empty;
// in the request's OutputFolder when it names one.
// One set of an upload made set by set (OutputSetNumber n > 0) is
// "<name>_세트<n>_표지.pdf". A name longer than the folder's file system
// takes is shortened by FitCoverName.
std::string coverOutputFile(const CoverParams& params);
// The same names with "템플릿" for "표지" ("<name>_(<thickness>mm)_템플릿.pdf"),
// for a template of the request's sheets; a request without pages is "blank".
std::string templateOutputFile(const CoverParams& params);

// The path with a name longer than its folder's file system takes shortened:
// the title (the part before the cover's own "_(…mm)_표지", "_표지(…세트)" or
// "_세트…_표지") is cut at a character boundary (UTF-8); the rest, numbering
// and extension included, is kept whole. A name that fits is left as it is.
std::string FitCoverName(const std::string& path);

// Writes a cover to `path`: `content` writes the document into an open file
// (a hidden partial file beside `path`, so the document streams to the disk
// and is never held in memory), which is then put in place under `path`.
// When the target is in use (held by another program, or being written by
// another cover: core/files_claim.h), the finished file goes under the
// numbered alternatives 1..20 instead; the result is the path actually
// written. Every failure removes the partial file and leaves an earlier file
// of any of these names as it was. The errors of `content` and of the file
// are "표지 파일 저장 실패: %w". `beforePlacing` runs once the file is
// complete and before it is put in place; its error is the call's, and the
// file is not placed. `place` puts the finished file `from` at `to`
// (injectable for tests; by default a rename, replacing a file of that name).
// First, partial files and claims of writers that no longer run are removed
// beside `path` and in the temporary folder.
using CoverContent = std::function<Status(int fd)>;
using CoverFilePlacer = std::function<Status(const std::string& from, const std::string& to)>;
using CoverCheck = std::function<Status()>;
Result<std::string> writeCoverFile(const std::string& path, const CoverContent& content,
                                   const CoverFilePlacer& place = nullptr,
                                   const CoverCheck& beforePlacing = nullptr);
// writeCoverFile with bytes already in memory.
Result<std::string> writeCoverFileBytes(const std::string& path, std::string_view bytes,
                                        const CoverFilePlacer& place = nullptr,
                                        const CoverCheck& beforePlacing = nullptr);

// The i-th numbered alternative "<stem>_<i><ext>", made free with
// spaceFixUniquePath; too long a name is shortened as coverOutputFile does.
std::string nextCoverOutputPath(const std::string& path, int i);

// The path itself when nothing is there, else its first free "<stem>_<n><ext>".
std::string spaceFixUniquePath(const std::string& path);

// Moves the file `from` (with `move`) to `wanted`, or to its first numbered
// variant that is free: no file of that name, and no other call moving or
// writing a cover there (the name is claimed while the file moves, so two
// covers moved at once never take one name). Gives the path moved to.
using CoverFileMover = std::function<Status(const std::string& from, const std::string& to)>;
Result<std::string> moveToFreeName(const std::string& from, const std::string& wanted,
                                   const CoverFileMover& move);

// True when the path names an existing entry that is not a folder.
bool spaceFixFileExists(const std::string& path);

// True when the error (or a cause) says that the file is held by another
// program: sharing or lock violation, "text file busy", "resource busy".
bool isFileInUseError(const Error* error);

// The user's desktop folder ("." when it cannot be determined).
std::string getDesktopPath();

}  // namespace quarvel
