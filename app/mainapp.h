#pragma once
// The application object: language set-up, the main window, and directory watching once the
// event loop runs.

#include <wx/app.h>

class wxTranslationHelper;

class mainApp : public wxApp {
public:
    mainApp();
    ~mainApp() override;

    bool OnInit() override;
    void OnEventLoopEnter(wxEventLoopBase* loop) override;
    int OnExit() override;

private:
    wxString m_iniPath;
    wxTranslationHelper* m_translationHelper = nullptr;
};
