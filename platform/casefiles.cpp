#include "platform/casefiles.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>

namespace platform {

namespace {

// Passes on only the names that match, compared in upper case.
class CaseBlindFilter : public wxDirTraverser {
public:
    CaseBlindFilter(const wxString& pattern, wxDirTraverser& sink)
        : m_pattern(pattern.Upper()), m_sink(sink)
    {
    }

    wxDirTraverseResult OnFile(const wxString& path) override
    {
        if (!wxMatchWild(m_pattern, wxFileName(path).GetFullName().Upper(), false))
            return wxDIR_CONTINUE;
        return m_sink.OnFile(path);
    }

    wxDirTraverseResult OnDir(const wxString&) override { return wxDIR_IGNORE; }

private:
    wxString m_pattern;
    wxDirTraverser& m_sink;
};

}  // namespace

bool TraverseFilesCaseBlind(const wxString& dir, const wxString& pattern, wxDirTraverser& sink)
{
    wxLogNull quiet;  // a folder that vanished is a plain "false", not an error box
    wxDir folder(dir);
    if (!folder.IsOpened())
        return false;
    CaseBlindFilter filter(pattern, sink);
    folder.Traverse(filter, wxString(), wxDIR_FILES);
    return true;
}

}  // namespace platform
