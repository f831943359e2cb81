#pragma once
// Windows matches file names without regard to case; the pending-overhaul listing relies on it.

#include <wx/string.h>

class wxDirTraverser;

namespace platform {

// Hands every file at the top level of `dir` whose name matches the wildcard `pattern` without
// regard to case to sink.OnFile, in the order of the directory listing. Hidden files and
// sub-folders are left out. Returns false when the folder cannot be opened.
bool TraverseFilesCaseBlind(const wxString& dir, const wxString& pattern, wxDirTraverser& sink);

}  // namespace platform
