// Source files of a settings document that live only as long as the run:
// the browser host keeps files dropped on its page in a private folder that is
// removed when it closes, so a document naming them could not be loaded by a
// later run. Saving such a document copies those files into a folder beside it,
// "NAME_파일" for "NAME.qrvx", and names the copies instead.
#pragma once

#include <string>
#include <vector>

#include "core/error.h"

namespace quarvel {

// The folder beside `documentPath` that keeps its copied files.
std::string DocumentFilesFolder(const std::string& documentPath);

// What KeepRunFiles did: the "sets" text to write, and the files and folder
// it made (to be removed again when the document cannot be written).
struct KeptRunFiles {
  std::string sets;
  std::vector<std::string> madeFiles;
  std::string madeFolder;  // "" when the folder existed or none was needed
};

// Copies every file that a "filePath" member of `sets` (JSON text) names
// inside `runFolder` into DocumentFilesFolder(documentPath), keeping its
// name (a name taken by other content gets " (2)", " (3)" ...; the same
// content is used again), and gives the text naming the copies. Without such
// a path the text is given back unchanged. Nothing is left behind on failure.
Result<KeptRunFiles> KeepRunFiles(const std::string& sets, const std::string& runFolder,
                                  const std::string& documentPath);

// Removes what KeepRunFiles made.
void RemoveKeptRunFiles(const KeptRunFiles& kept);

}  // namespace quarvel
