// The peer of the start-up benchmark: the smallest program of the same framework that shows a
// frame. Not a benchmark itself (its name lacks the bench_ prefix run.sh looks for).
#include <wx/app.h>
#include <wx/frame.h>

class MinimalApp : public wxApp {
public:
    bool OnInit() override
    {
        (new wxFrame(nullptr, wxID_ANY, "minimal frame"))->Show();
        return true;
    }
};

wxIMPLEMENT_APP(MinimalApp);
