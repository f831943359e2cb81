#include "app/mainapp.h"

#include <wx/filename.h>
#include <wx/image.h>

#include "app/apppaths.h"
#include "app/frmmain.h"
#include "app/translationhelper.h"
#include "platform/executable.h"
#include "resources/resources.h"

mainApp::mainApp()
{
    // Framework assertions are developer diagnostics: in the station build a damaged settings
    // or acceptance file must not raise one as a dialog.
    wxDISABLE_ASSERTS_IN_RELEASE_BUILD();
}

mainApp::~mainApp() = default;

bool mainApp::OnInit()
{
    wxInitAllImageHandlers();

    const wxString exe = platform::ExecutablePath();
    // The name comes from the same file as the folder: started through a link with another name,
    // the program still uses its own settings file and catalogs.
    if (!exe.empty())
        SetAppName(wxFileName(exe).GetName());
    m_translationHelper = new wxTranslationHelper(*this, CatalogFolderOf(exe), false);
    m_iniPath = SettingsFileOf(exe, GetAppName());
    m_translationHelper->SetConfigPath(m_iniPath);
    m_translationHelper->Load();  // without usable catalogs the texts stay in English

    frmMain* main = new frmMain(nullptr, m_translationHelper, m_iniPath);
    SetTopWindow(main);
    main->SetIcon(resources::Icon("icnMain"));
    main->Show();
    return true;
}

void mainApp::OnEventLoopEnter(wxEventLoopBase*)
{
    if (frmMain* main = dynamic_cast<frmMain*>(GetTopWindow()))
        main->CreateWatcherIfNecessary();
}

int mainApp::OnExit()
{
    delete m_translationHelper;
    m_translationHelper = nullptr;
    return 0;
}
