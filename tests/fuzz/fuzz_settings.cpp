// The settings file beside the program, as an operator or an installer may have edited it:
// read, written back by the settings dialog's write, read again. Every value must come back:
// the three the write sets as written, DIR_FAR and every other entry as it was. A file that
// cannot be read is never written: its bytes stay as they were.

#include <algorithm>
#include <vector>
#include <wx/confbase.h>
#include <wx/convauto.h>
#include <wx/fileconf.h>
#include <wx/intl.h>
#include <wx/wxcrt.h>

#include "app/settingsfile.h"
#include "fuzz_support.h"

namespace {

wxString g_path;

const wxString kWritten[] = {"/UserInterface/Language", "/Communication/COMPort",
                             "/Options/AutoStartOnSingleRev", "/Options/AutoCloseOnEnd"};

bool IsWritten(const wxString& key)
{
    for (const wxString& written : kWritten)
        if (key.IsSameAs(written, false))
            return true;
    return false;
}

// The entry a path reaches when the framework reads or writes it. A name read from the file may
// hold '/', and the framework splits a path at each one (empty parts drop out, ".." goes up):
// the entry "/AutoStartOnSingleRev" of [Options] is read and written as
// /Options/AutoStartOnSingleRev, one of the keys the write sets. The framework's own resolver
// gives the group and the name, so the check sees the key the write touches.
wxString Key(wxConfigBase& config, const wxString& path)
{
    const wxConfigPathChanger resolved(&config, path);
    wxString group = config.GetPath();
    if (!group.EndsWith("/"))
        group += "/";
    return group + resolved.Name();
}

// Every entry's full path, groups entered depth first. A name the reader holds twice in one
// group (it keeps each "!name" line, the mark of an unchangeable entry, as an entry of its own)
// reads as either value, depending on the other entries around it: such entries are left out
// of the comparison and counted.
void Entries(wxFileConfig& config, const wxString& group, std::vector<wxString>& paths)
{
    config.SetPath(group.empty() ? wxString("/") : group);
    wxString name;
    long cookie = 0;
    std::vector<wxString> names;
    for (bool more = config.GetFirstEntry(name, cookie); more;
         more = config.GetNextEntry(name, cookie))
        names.push_back(name);
    for (const wxString& entry : names) {
        const auto same = std::count_if(names.begin(), names.end(), [&](const wxString& other) {
            return other.IsSameAs(entry, false);
        });
        if (same == 1)
            paths.push_back(group + "/" + entry);
        else
            fuzz::CountFramework("an entry repeated with '!' in one group reads as either value");
    }
    std::vector<wxString> groups;
    for (bool more = config.GetFirstGroup(name, cookie); more;
         more = config.GetNextGroup(name, cookie))
        groups.push_back(group + "/" + name);
    for (const wxString& child : groups)
        Entries(config, child, paths);
}

// The reader takes "!name" as an entry the program cannot change: a write to it is ignored. It
// reads a line's name as the reader does: blanks before it skipped, up to the first '=' that no
// backslash quotes, blanks after it dropped, and each backslash taken as quoting the character
// after it, so "!COMPo\rt" and "\!COMPort" both name COMPort and mark it.
bool MarkedUnchangeable(const std::string& bytes, const char* name)
{
    const wxString text(bytes.data(), wxConvAuto(), bytes.size());
    const wxString marked = wxString("!") + name;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == wxString::npos)
            end = text.size();
        wxString line = text.substr(at, end - at).BeforeFirst('\0');
        at = end + 1;
        size_t first = 0;
        while (first < line.size() && wxIsspace(line[first]))
            ++first;
        size_t last = first;
        while (last < line.size() && line[last] != '=')
            last += line[last] == '\\' ? 2 : 1;
        wxString raw = line.substr(first, std::min(last, line.size()) - first);
        raw.Trim();
        wxString entry;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\\' && ++i == raw.size())
                break;
            entry += raw[i];
        }
        if (entry.IsSameAs(marked, false))
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init("fuzz_settings");
    g_path = fuzz::ScratchFile("TAVO_ZEL9.ini");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    fuzz::WriteFile(g_path, bytes);

    std::vector<wxString> paths, keys;
    std::vector<std::pair<bool, wxString>> before;
    {
        SettingsFile file(g_path);
        Entries(file.Config(), wxString(), paths);
        for (const wxString& path : paths) {
            wxString value;
            const bool has = file.Config().Read(path, &value);
            before.emplace_back(has, value);
            keys.push_back(Key(file.Config(), path));
        }
    }
    const SettingsValues read = ReadSettingsFile(g_path);

    SettingsValues changed = read;
    changed.COMPort = static_cast<uint8_t>(read.COMPort + 1);
    changed.AutoStartOnSingleRev = !read.AutoStartOnSingleRev;
    changed.AutoCloseOnEnd = !read.AutoCloseOnEnd;
    const SettingsWrite stored = WriteSettingsFile(g_path, changed, wxLANGUAGE_ITALIAN);
    if (stored != SettingsWrite::Stored) {
        FUZZ_CHECK(stored == SettingsWrite::Unreadable && fuzz::ReadFile(g_path) == bytes,
                   "a file that was not stored changed\n" + fuzz::Show(fuzz::ReadFile(g_path)));
        return 0;
    }

    const SettingsValues again = ReadSettingsFile(g_path);
    const std::string file = fuzz::Show(fuzz::ReadFile(g_path));
    FUZZ_CHECK(again.DIR_FAR == read.DIR_FAR,
               fuzz::Show(read.DIR_FAR) + " became " + fuzz::Show(again.DIR_FAR) + "\n" + file);
    const struct {
        const char* name;
        bool cameBack;
    } written[] = {
        {"comport", again.COMPort == changed.COMPort},
        {"autostartonsinglerev", again.AutoStartOnSingleRev == changed.AutoStartOnSingleRev},
        {"autocloseonend", again.AutoCloseOnEnd == changed.AutoCloseOnEnd},
    };
    for (const auto& setting : written) {
        if (setting.cameBack)
            continue;
        if (MarkedUnchangeable(bytes, setting.name)) {
            fuzz::CountFramework("a setting written as '!name' keeps its value");
            continue;
        }
        fuzz::Fail("a written setting did not come back", std::string(setting.name) + "\n" + file);
    }

    SettingsFile settings(g_path);
    for (size_t i = 0; i < paths.size(); ++i) {
        if (IsWritten(keys[i]))
            continue;
        wxString value;
        const bool has = settings.Config().Read(paths[i], &value);
        FUZZ_CHECK(has == before[i].first && value == before[i].second,
                   fuzz::Show(paths[i]) + ": " + fuzz::Show(before[i].second) + " became " +
                       (has ? fuzz::Show(value) : std::string("(none)")) + "\n" + file);
    }
    return 0;
}
