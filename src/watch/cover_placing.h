// The covers of a job reach OUT in two steps, so that a watcher killed at any
// moment leaves neither a half-written cover in OUT nor a cover made twice:
// the pipeline writes them into the job's own hidden folder in OUT
// (".quarvel-watch/CLAIM"), where a cover is complete once it has its name
// (it is written under a hidden partial name and renamed); a note
// ".composed.json" there says that the job's covers are all made. Then each
// is linked into OUT under its name (numbered when the name is taken), a
// note "NAME.placed" records where, and the job's copy goes. A later watcher
// that finds the folder of a dead job finishes the placing when the note
// says the covers were made, and starts the job again otherwise.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/error.h"

namespace quarvel {

// The job folder for a claim's name in OUT.
std::string JobFolder(const std::string& out, const std::string& claimName);

// What a job made, as the note keeps it.
struct ComposedCovers {
  std::vector<std::string> names;  // cover files in the job folder
  size_t sheets = 0;
};

// Records that the job folder holds all of its covers.
Status NoteComposed(const std::string& jobFolder, const ComposedCovers& covers);
// The note of a job folder; nullopt when there is none (the covers were not all made).
std::optional<ComposedCovers> ReadComposed(const std::string& jobFolder);

// The complete covers in the job folder (PDF files under their own names), sorted.
std::vector<std::string> CompleteCovers(const std::string& jobFolder);

// Puts every noted cover of the job folder into `out`, those placed before
// (by a watcher killed meanwhile) included; gives their paths in OUT in the
// note's order.
Result<std::vector<std::string>> PlaceCovers(const std::string& jobFolder, const std::string& out,
                                             const ComposedCovers& covers);

// Moves the job folder `from` to `to` (a job taken over from a dead watcher).
Status MoveJobFolder(const std::string& from, const std::string& to);

}  // namespace quarvel
