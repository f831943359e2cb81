// The floor of the start-up benchmark: the smallest program of the same framework that shows a
// frame and, given a folder, does the least of what the program does with it at start: lists the
// folder, reads each pending file with plain system calls, shows three values of each in a plain
// list control and, once the main loop runs, watches the folder with a bare inotify watch. Not a
// benchmark itself (its name lacks the bench_ prefix run.sh looks for).
//
// Usage: minimal_frame [FOLDER YEAR_PREFIX]
#include <cstring>
#include <dirent.h>
#include <string>
#include <strings.h>
#include <sys/inotify.h>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/listctrl.h>

#include "bench_util.h"

namespace {

// The value of `key=` on its own line of the file's text, up to the line's end.
std::string Value(const std::string& text, const std::string& key)
{
    const std::string wanted = "\n" + key + "=";
    const size_t at = text.find(wanted);
    if (at == std::string::npos)
        return std::string();
    const size_t start = at + wanted.size();
    return text.substr(start, text.find_first_of("\r\n", start) - start);
}

}  // namespace

class MinimalApp : public wxApp {
public:
    bool OnInit() override
    {
        wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "minimal frame");
        if (argc > 2) {
            m_folder = argv[1].ToStdString();
            List(frame, argv[2].ToStdString());
        }
        frame->Show();
        return true;
    }

    void OnEventLoopEnter(wxEventLoopBase*) override
    {
        if (m_folder.empty() || m_watch >= 0)
            return;
        m_watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        inotify_add_watch(m_watch, m_folder.c_str(), IN_CREATE | IN_DELETE | IN_MOVE);
    }

private:
    void List(wxFrame* frame, const std::string& year)
    {
        wxListCtrl* list = new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                          wxLC_REPORT | wxLC_SINGLE_SEL);
        list->InsertColumn(0, "Manufacturer", wxLIST_FORMAT_LEFT, 220);
        list->InsertColumn(1, "Plate number", wxLIST_FORMAT_LEFT, 120);
        list->InsertColumn(2, "Chassis number", wxLIST_FORMAT_LEFT, 350);
        std::vector<std::string> names;
        if (DIR* dir = opendir(m_folder.c_str())) {
            while (dirent* entry = readdir(dir)) {
                const size_t length = std::strlen(entry->d_name);
                if (length == year.size() + 10 &&
                    std::strncmp(entry->d_name, year.c_str(), year.size()) == 0 &&
                    strcasecmp(entry->d_name + length - 4, ".ACC") == 0)
                    names.push_back(entry->d_name);
            }
            closedir(dir);
        }
        std::string text;
        list->Freeze();
        for (const std::string& name : names) {
            bench::ReadFileBytes((m_folder + "/" + name).c_str(), text);
            const long row = list->InsertItem(list->GetItemCount(), Value(text, "Fabbrica"));
            list->SetItem(row, 1, Value(text, "Targa"));
            list->SetItem(row, 2, Value(text, "Telaio"));
        }
        list->Thaw();
    }

    std::string m_folder;
    int m_watch = -1;
};

wxIMPLEMENT_APP(MinimalApp);
