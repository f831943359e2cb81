/*
 * Checks the about box for the text it shows, the codes it ends with and its Italian translation.
 * A subclass opens the protected parts of the dialog, so the tests can read all its labels in one
 * comparison and press its button. The labels are empty after construction and get their text from
 * InitDialog, so a test must call that before it reads them. The translation test also has to load
 * the catalog before it builds the dialog.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>
#include <wx/filename.h>
#include <wx/intl.h>

#include "app/dlgabout.h"
#include "app/translationhelper.h"
#include "support/test_support.h"
#include "tests/app/setup_dialog.h"

using app_testing::Click;
using app_testing::RunModal;
using testing_support::TempDir;

namespace {

class TestAbout : public dlgAbout {
public:
    using dlgAbout::dlgAbout;
    using dlgAbout::m_btnClose;

    std::vector<wxString> Labels() const
    {
        // The order matters: the tests compare this list element by element with their expected
        // texts.
        return {m_labelVersion->GetLabel(), m_labelDirProtocol->GetLabel(),
                m_labelProtocol->GetLabel(), m_labelCirculars->GetLabel(),
                m_labelBuild->GetLabel()};
    }
};

// What this build must say about itself: the compiler that builds this test builds the program.
wxString ExpectedBuildLine()
{
    // The numbers are macros fixed at compile time, so a compiler or wxWidgets update needs no
    // edit here.
    return wxString::Format("Built with g++ %d.%d.%d using wxWidgets ver. %d.%d.%d (UNICODE)",
                            __GNUC__, __GNUC_MINOR__, __GNUC_PATCHLEVEL__, wxMAJOR_VERSION,
                            wxMINOR_VERSION, wxRELEASE_NUMBER);
}

TEST(AboutBox, FillsTheFiveLinesWhenShown)
{
    TestAbout about(nullptr);
    for (const wxString& label : about.Labels())
        EXPECT_EQ(label, "");
    // Taken while the labels are still empty, as the baseline for the growth check below.
    const wxSize empty = about.GetSize();
    about.InitDialog();
    EXPECT_EQ(about.Labels(), (std::vector<wxString>{
                                  "Version 0.6.0", "Protocol DIR ver. 0.0.7",
                                  "Protocol TAVONet v1.00 (02/11/1999)",
                                  "Circular Prot. 1690/404, July 3rd, 2002\n"
                                  "Circular Prot. 1139/404, May 27th, 2003\n"
                                  "Circular Prot. 2344/404 Annex 1, October 6th, 2003",
                                  ExpectedBuildLine()}));
    EXPECT_TRUE(ExpectedBuildLine().StartsWith("Built with g++ "));
    // Ties the test to the 3.2 series: building against another one fails here.
    EXPECT_NE(ExpectedBuildLine().Find(" using wxWidgets ver. 3.2."), wxNOT_FOUND);
    // The box grows to the filled labels.
    EXPECT_GT(about.GetSize().y, empty.y);
    EXPECT_EQ(about.GetTitle(), "About...");
}

TEST(AboutBox, CloseEndsItWithMinusOne)
{
    TestAbout about(nullptr);
    // The two endings stay distinguishable to the caller: the button gives -1, a close request
    // wxID_CANCEL.
    EXPECT_EQ(RunModal(about, [&] { Click(about.m_btnClose); }), -1);
    EXPECT_EQ(RunModal(about, [&] { about.Close(); }), wxID_CANCEL);
}

TEST(AboutBox, ItalianCatalogTranslatesAllButTheBuildLine)
{
    setenv("LC_ALL", "it_IT.UTF-8", 1);
    setenv("LANGUAGE", "", 1);
    TempDir dir;
    const wxString folder = dir.File("locales");
    wxFileName::Mkdir(folder + "/it", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    // The catalog is renamed after the running application, here the test executable, whose name
    // may differ from the program's.
    wxCopyFile(wxString(TAVO_BUILD_LOCALES) + "/it/TAVO_ZEL9.mo",
               folder + "/it/" + wxTheApp->GetAppName() + ".mo");
    wxTranslationHelper helper(*wxTheApp, folder, false);
    // No such file exists in the new folder, so no stored language competes with the
    // environment's.
    helper.SetConfigPath(dir.File("TAVO_ZEL9.ini"));
    ASSERT_TRUE(helper.Load());

    TestAbout about(nullptr);
    about.InitDialog();
    EXPECT_EQ(about.Labels(), (std::vector<wxString>{
                                  "Versione 0.6.0", "Protocollo DIR ver. 0.0.7",
                                  "Protocollo TAVONet v1.00 (02/11/1999)",
                                  "Circolare Prot. 1690/404 del 3 luglio 2002\n"
                                  "Circolare Prot. 1139/404 del 27 maggio 2003\n"
                                  "Circolare Prot. 2344/404 Allegato 1 del 6 ottobre 2003",
                                  ExpectedBuildLine()}));
    EXPECT_EQ(about.GetTitle(), "Informazioni...");
}

}  // namespace
