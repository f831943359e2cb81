// Writing the results file: a temporary file of the same name in the working directory, moved
// over the destination once it is complete.
#include "measurement/overhaul.h"

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/strconv.h>

#include "platform/durable.h"

namespace overhaul {

namespace {

// The same folder, whatever path leads to it (a link, a relative path).
bool SameFolder(const wxFileName& a, const wxFileName& b)
{
    wxStructStat sa, sb;
    if (wxStat(a.GetPath(), &sa) != 0 || wxStat(b.GetPath(), &sb) != 0)
        return a.GetPath() == b.GetPath();
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Copies source over destination so that the destination is either the old file or the whole
// new one: the copy goes to a fresh file beside the destination, flushed to the disk, which then
// replaces it in one rename (the caller flushes the folder). The fresh file gets the source's
// permissions (a temporary name is created private).
bool CopyOver(const wxString& source, const wxFileName& destination)
{
    wxFile in(source, wxFile::read);
    if (!in.IsOpened())
        return false;
    wxFile out;
    const wxString sibling =
        wxFileName::CreateTempFileName(destination.GetPathWithSep() + destination.GetName(), &out);
    if (sibling.empty())
        return false;

    bool ok = true;
    char chunk[16384];
    for (;;) {
        const ssize_t got = in.Read(chunk, sizeof chunk);
        if (got == wxInvalidOffset) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        if (out.Write(chunk, static_cast<size_t>(got)) != static_cast<size_t>(got)) {
            ok = false;
            break;
        }
    }
    wxStructStat st;
    if (ok && wxStat(source, &st) == 0)
        ok = wxFileName(sibling).SetPermissions(st.st_mode & 0777);
    ok = ok && platform::SyncFile(out.fd());
    ok = out.Close() && ok;
    if (ok)
        ok = wxRename(sibling, destination.GetFullPath()) == 0;
    if (!ok)
        wxRemoveFile(sibling);
    return ok;
}

}  // namespace

wxFileName ResultsFileName(const wxFileName& accFile)
{
    wxFileName destination(accFile);
    destination.SetExt(wxS("FAR"));
    return destination;
}

wxFileName TemporaryFileName(const wxFileName& destination)
{
    return wxFileName(wxGetCwd(), destination.GetFullName());
}

ResultsWriter::ResultsWriter(const wxFileName& destination)
    : m_destination(destination), m_temporary(TemporaryFileName(destination))
{
    // Working in the destination's folder, the temporary name would be the results file itself:
    // an old results file would be gone before the new one is complete, and lost with it when
    // the write or the signature fails. The temporary file takes a name of its own there.
    if (SameFolder(m_temporary, m_destination))
        m_temporary.SetFullName(m_destination.GetFullName() + wxS(".tmp"));
}

ResultsWriter::~ResultsWriter()
{
    Discard();
}

bool ResultsWriter::Create()
{
    // Each failure has its own box at the caller; the framework's messages would only repeat it.
    wxLogNull quiet;
    const wxString path = m_temporary.GetFullPath();
    if (wxFileExists(path))
        wxRemoveFile(path);  // when it stays, Create below fails and says so
    m_created = m_buffer.Create(path);
    m_written = false;
    m_moved = false;
    return m_created;
}

bool ResultsWriter::Write()
{
    wxLogNull quiet;
    // Written here rather than by the buffer's own Write, which does not report a short write
    // (a full disk would leave a cut results file behind a success).
    // A control character would let a value end its line early or add lines of its own.
    const bool clean = KeyWithControlCharacter(m_buffer).empty();
    wxString text;
    for (size_t i = 0; i < m_buffer.GetLineCount(); ++i)
        text << m_buffer.GetLine(i) << wxS("\r\n");
    m_buffer.Clear();
    if (!clean || !m_created || m_moved)
        return false;
    const wxScopedCharBuffer bytes = text.utf8_str();
    if (bytes.length() == 0 && !text.empty())
        return false;
    wxFile file(m_temporary.GetFullPath(), wxFile::write);
    if (!file.IsOpened())
        return false;
    // On the disk before it is renamed into place: otherwise a power cut after the rename could
    // leave an empty results file, with the acceptance file already deleted.
    const bool written = file.Write(bytes.data(), bytes.length()) == bytes.length() &&
                         platform::SyncFile(file.fd());
    m_written = file.Close() && written;
    return m_written;
}

bool ResultsWriter::Move()
{
    wxLogNull quiet;
    if (!m_created || !m_written || m_moved)
        return false;
    const wxString temporary = m_temporary.GetFullPath();
    if (!wxFileExists(temporary))
        return false;
    const wxString destination = m_destination.GetFullPath();
    // The rename is refused across file systems: then a copy, and the temporary file is deleted
    // once the copy stands.
    const bool renamed = wxRename(temporary, destination) == 0;
    if (renamed)
        m_created = false;  // the temporary file is gone: it is the results file now
    else if (!CopyOver(temporary, m_destination))
        return false;
    // The new entry itself must be on the disk before success is told. When it cannot be, the
    // results file is taken back: the caller reports it as not written and keeps the acceptance
    // file, and the station must not pick up results that may vanish with a power cut.
    if (!platform::SyncFolder(m_destination.GetPath())) {
        wxRemoveFile(destination);
        return false;
    }
    m_moved = true;
    if (!renamed)
        wxRemoveFile(temporary);
    return true;
}

void ResultsWriter::Discard()
{
    m_buffer.Clear();
    // Only the file this writer created and did not hand over: never one it found.
    if (m_created && !m_moved) {
        wxLogNull quiet;
        wxRemoveFile(m_temporary.GetFullPath());
    }
    m_created = false;
}

}  // namespace overhaul
