#pragma once
// The results file's invariant, for the targets that build one: whatever the values, the file on
// the disk has exactly the lines of its format, in their order, each ended by CR LF; a value
// that would break that is refused by the writer, and then nothing is written.

#include <string>
#include <vector>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/textfile.h>

#include "fuzz_support.h"
#include "measurement/overhaul.h"
#include "support/results_lines.h"

namespace fuzz {

// What each line of a format starts with: "Key=" for a key line, else the whole fixed line.
inline std::vector<std::string> LineStarts(const wxTextFile& format)
{
    std::vector<std::string> starts;
    for (size_t i = 0; i < format.GetLineCount(); ++i) {
        const wxString& line = format.GetLine(i);
        const int equals = line.Find('=');
        starts.push_back((equals == wxNOT_FOUND ? line : line.Left(equals + 1)).ToStdString());
    }
    return starts;
}

// Writes `lines` the program's way into the scratch folder and checks the file against the
// format whose line starts are given.
inline void CheckResultsFile(const wxTextFile& lines, const std::vector<std::string>& starts)
{
    FUZZ_CHECK(
        lines.GetLineCount() == starts.size(),
        std::to_string(lines.GetLineCount()) + " lines, not " + std::to_string(starts.size()));
    // The temporary file goes to the working directory: a scratch folder of its own.
    static const wxString folder = [] {
        const wxString path = ScratchFile("exchange"), work = ScratchFile("work");
        wxMkdir(path);
        wxMkdir(work);
        wxSetWorkingDirectory(work);
        return path;
    }();
    const wxFileName destination(folder, "26000001.FAR");
    wxRemoveFile(destination.GetFullPath());

    overhaul::ResultsWriter writer(destination);
    FUZZ_CHECK(writer.Create(), "no temporary file");
    for (size_t i = 0; i < lines.GetLineCount(); ++i)
        writer.Buffer().AddLine(lines.GetLine(i));
    const bool clean = overhaul::KeyWithControlCharacter(lines).empty();
    if (!writer.Write()) {
        // Refused: only for a control character (or a text UTF-8 cannot carry), and nothing there.
        writer.Discard();
        FUZZ_CHECK(!wxFileExists(destination.GetFullPath()), "a refused file was written");
        if (clean)
            CountFramework("a line that does not convert to UTF-8");
        return;
    }
    FUZZ_CHECK(clean, "a line with a control character was written");
    FUZZ_CHECK(writer.Move(), "the results file was not moved into place");

    const testing_support::ResultsLines split =
        testing_support::SplitResultsFile(ReadFile(destination.GetFullPath()));
    FUZZ_CHECK(split.fault.empty(), split.fault);
    const std::vector<std::string>& written = split.lines;
    FUZZ_CHECK(written.size() == starts.size(),
               std::to_string(written.size()) + " lines in the file");
    for (size_t line = 0; line < written.size(); ++line) {
        FUZZ_CHECK(written[line].compare(0, starts[line].size(), starts[line]) == 0,
                   "line " + std::to_string(line + 1) + " is not " + starts[line] + ": " +
                       Show(written[line]));
    }
}

}  // namespace fuzz
