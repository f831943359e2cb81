#pragma once
// Where the program's own files lie: settings, catalogs, keys and port links all sit beside the
// running executable file (links resolved), however and from wherever it was started.

#include <wx/string.h>

namespace platform {

// Absolute path of the running executable.
wxString ExecutablePath();

// Its folder, without a trailing separator.
wxString ExecutableFolder();

}  // namespace platform
