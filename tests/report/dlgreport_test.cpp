// The report dialog: what it shows from the records, the manual-entry note, OK and Abort.
#include <gtest/gtest.h>

#include <functional>

#include <wx/datetime.h>
#include <wx/image.h>

#include "support/box_expect.h"
#include "support/report_dialog.h"
#include "support/sample_records.h"

using app_testing::ExpectBox;
using samples::Beam;
using samples::Overhaul;
using testing_support::Click;
using testing_support::ReportDialog;
using testing_support::RunModal;

namespace {

// Prepares the image handlers before a dialog is built. It holds no records or dialogs, so the
// tests make their own and share nothing through it.
class ReportDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Handlers are registered for the whole process, so a PNG handler already present means
        // that an earlier test added them.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
    }
};

TEST_F(ReportDialogTest, ShowsTheRecordsTexts)
{
    Overhaul o;
    // The leading "#" marks a value entered by hand; the label drops it and adds the unit, giving
    // "95 cm".
    o.results.AltezzaAnab = "#95";
    o.results.InclinazioneAnab = -0.5f;
    o.results.TipoAnab = "S";
    // The first two arguments show up as the vertical and horizontal verdict and the last as the
    // lux value: this beam reads REGULAR, IRREGULAR and "0 lux/1m".
    o.results.AnabSx = Beam("R", "I", 'R', 0);
    // 4294967295 is the largest unsigned 32-bit value; formatted as signed it would show as -1.
    o.results.AnabDx = Beam("I", "N", 'I', 4294967295u);
    // Neither an empty verdict nor a lower-case "r" counts as regular: both show as UNNECESSARY,
    // just as "N" does.
    o.results.AbbSx = Beam("", "r", 'N', 7);
    o.results.AbbDx = Beam("N", "R", 'R', 123456);
    ReportDialog dialog(o);

    EXPECT_EQ("Overhaul report", dialog.GetTitle());
    EXPECT_FALSE(dialog.HasFlag(wxCLOSE_BOX));
    EXPECT_TRUE(dialog.GetIcon().IsOk());
    for (wxStaticBoxSizer* box : {dialog.m_boxCar, dialog.m_boxEquipment, dialog.m_boxOverhaul})
        EXPECT_EQ(12, box->GetStaticBox()->GetFont().GetPointSize());

    // Sx values belong in the left labels and Dx in the right, Anab in the low-beam and Abb in the
    // high-beam ones. The beams differ from one another, so swapped labels would be noticed.
    const std::pair<wxStaticText*, wxString> labels[] = {
        {dialog.m_valueCarManufacturer, "FIAT"},
        {dialog.m_valueCarModel, "PUNTO 1.2 8V"},
        {dialog.m_valueCarPlate, "AB123CD"},
        {dialog.m_valueCarChassis, "ZFA18800000123456"},
        {dialog.m_valueEquipManufacturer, "Zeta Strumenti"},
        {dialog.m_valueEquipModel, "ZL-9"},
        {dialog.m_valueEquipHomologation, "OM12345"},
        {dialog.m_valueEquipSerial, "SN0042"},
        {dialog.m_valueEquipSoftwareVersion, "2.10"},
        {dialog.m_valueEquipExpiration, wxDateTime(31, wxDateTime::Dec, 2027).Format("%x")},
        {dialog.m_valueBeamHeight, "95 cm"},
        {dialog.m_valueBeamTilt, "-0.50%"},
        {dialog.m_valueBeamType, "Symmetric"},
        {dialog.m_valueLowLeftVert, "REGULAR"},
        {dialog.m_valueLowLeftHorz, "IRREGULAR"},
        {dialog.m_valueLowLeftLux, "0 lux/1m"},
        {dialog.m_valueLowRightVert, "IRREGULAR"},
        {dialog.m_valueLowRightHorz, "UNNECESSARY"},
        {dialog.m_valueLowRightLux, "4294967295 lux/1m"},
        {dialog.m_valueHighLeftVert, "UNNECESSARY"},
        {dialog.m_valueHighLeftHorz, "UNNECESSARY"},
        {dialog.m_valueHighLeftLux, "7 lux/1m"},
        {dialog.m_valueHighRightVert, "UNNECESSARY"},
        {dialog.m_valueHighRightHorz, "REGULAR"},
        {dialog.m_valueHighRightLux, "123456 lux/1m"},
    };
    for (const auto& label : labels)
        EXPECT_EQ(label.second, label.first->GetLabel()) << label.second;
    // The expiry must appear in the locale's date form, not as a bare run of day, month and year
    // digits.
    EXPECT_NE("31122027", dialog.m_valueEquipExpiration->GetLabel());
    // The height carries a "#" here, but no verdict does, so the note stays hidden.
    EXPECT_FALSE(dialog.m_labelManualEntry->IsShown());
}

TEST_F(ReportDialogTest, HeightTiltAndTypeFromTable)
{
    struct Case {
        const char* height;
        float tilt;
        const char* type;
        const char* heightText;
        const char* tiltText;
        const char* typeText;
    };
    // Only one "#" is taken off, so "##95" shows as "#95 cm". An empty height still gets its unit,
    // with the space before it. The type is matched by case after its mark is dropped: "#A" is
    // Asymmetric, while "a" and an empty type leave the label empty.
    const Case cases[] = {
        {"#95", 1.5f, "A", "95 cm", "1.50%", "Asymmetric"},
        {"##95", -0.5f, "#A", "#95 cm", "-0.50%", "Asymmetric"},
        {"", 0.0f, "#S", " cm", "0.00%", "Symmetric"},
        {"120", 2.0f, "a", "120 cm", "2.00%", ""},
        {"80", -4.0f, "", "80 cm", "-4.00%", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        Overhaul o;
        o.results.AltezzaAnab = c.height;
        o.results.InclinazioneAnab = c.tilt;
        o.results.TipoAnab = c.type;
        ReportDialog dialog(o);
        EXPECT_EQ(c.heightText, dialog.m_valueBeamHeight->GetLabel());
        EXPECT_EQ(c.tiltText, dialog.m_valueBeamTilt->GetLabel());
        EXPECT_EQ(c.typeText, dialog.m_valueBeamType->GetLabel());
    }
}

TEST_F(ReportDialogTest, ManualEntryNoteOnlyForAMarkedVerdict)
{
    struct Case {
        const char* name;
        std::function<void(MeasureResults&)> change;
        bool noted;
    };
    // Marks on the height or the type do not bring up the note; a mark on a verdict does, even
    // when no letter follows it.
    const Case cases[] = {
        {"none", [](MeasureResults&) {}, false},
        {"manual height and type only",
         [](MeasureResults& r) {
             r.TipoAnab = "#A";
             r.AltezzaAnab = "#90";
         },
         false},
        {"low left vertical", [](MeasureResults& r) { r.AnabSx.Vert = "#R"; }, true},
        {"low right horizontal", [](MeasureResults& r) { r.AnabDx.Orizz = "#I"; }, true},
        {"high right horizontal", [](MeasureResults& r) { r.AbbDx.Orizz = "#R"; }, true},
        {"mark alone", [](MeasureResults& r) { r.AbbSx.Vert = "#"; }, true},
    };
    Overhaul plain;
    // The height of a dialog without the note is the measure for the cases below.
    const int plainHeight = ReportDialog(plain).GetSize().y;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Overhaul o;
        // The records are changed before the dialog is built, because the note and the dialog's
        // size are checked with no later update.
        c.change(o.results);
        ReportDialog dialog(o);
        EXPECT_EQ(c.noted, dialog.m_labelManualEntry->IsShown());
        // The text is set whether or not the note is shown.
        EXPECT_EQ("* data is entered manually", dialog.m_labelManualEntry->GetLabel());
        // A hidden note takes no room; a shown one gets its own.
        if (c.noted)
            EXPECT_GT(dialog.GetSize().y, plainHeight);
        else
            EXPECT_EQ(plainHeight, dialog.GetSize().y);
    }
}

TEST_F(ReportDialogTest, OkEndsWithZero)
{
    Overhaul o;
    ReportDialog dialog(o);
    // The default item is the button that Enter presses.
    EXPECT_EQ(dialog.m_btnOk, dialog.GetDefaultItem());
    EXPECT_EQ(0, RunModal(dialog, [&] { Click(dialog.m_btnOk); }));
}

// Abort, and a close request (the window manager's, Alt+F4), ask first and end only on Yes.
TEST_F(ReportDialogTest, AbortAsksAndEndsOnlyOnYes)
{
    const wxString question =
        "Are you sure you want to abort the overhaul?\nThe data acquired will be lost!";
    // The exact style is part of the expectation: with wxNO_DEFAULT, a hasty Enter on the question
    // keeps the report open.
    const long style = wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION;
    struct Case {
        const char* way;
        std::function<void(ReportDialog&)> ask;
    };
    // Both ways must lead to the same question and the same result, so they differ only in how
    // they ask.
    const Case cases[] = {
        {"Abort", [](ReportDialog& d) { Click(d.m_btnAbort); }},
        {"close request", [](ReportDialog& d) { d.Close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        Overhaul o;
        ReportDialog dialog(o);
        bool openAfterNo = false;
        // The steps run while the dialog is modal. The first question is answered No and must
        // leave the report open; the second is answered Yes and ends it with -1.
        const int result = RunModal(dialog, [&] {
            wxTEST_DIALOG(c.ask(dialog), ExpectBox(question, "Overhaul abort", style, wxID_NO));
            // This is read between the two answers, since after Yes the dialog is no longer modal.
            // The flag starts as false, so steps that never ran would fail the test too.
            openAfterNo = dialog.IsModal() && dialog.IsShown();
            wxTEST_DIALOG(c.ask(dialog), ExpectBox(question, "Overhaul abort", style, wxID_YES));
        });
        EXPECT_TRUE(openAfterNo);
        EXPECT_EQ(-1, result);
    }
}

// An "&" in a value from the acceptance file or the tester is text, not a mnemonic.
TEST_F(ReportDialogTest, ValuesWithAnAmpersandShowAsTheyCame)
{
    Overhaul o;
    // The field points straight into the records. The label is a pointer to member because the
    // dialog does not exist yet when the table is made.
    struct Case {
        wxString* field;
        const char* text;
        wxStaticText* ReportDialog::*label;
        const char* shown;
    };
    // "A&&B" must keep both ampersands, and "#8&0" loses its mark but not its "&".
    const Case cases[] = {
        {&o.vehicle.Fabbrica, "B&B MOTORS", &ReportDialog::m_valueCarManufacturer, "B&B MOTORS"},
        {&o.vehicle.Tipo, "A&&B", &ReportDialog::m_valueCarModel, "A&&B"},
        {&o.vehicle.Targa, "AB&", &ReportDialog::m_valueCarPlate, "AB&"},
        {&o.vehicle.Telaio, "&ZFA1", &ReportDialog::m_valueCarChassis, "&ZFA1"},
        {&o.device.Marca, "P&P OPTICS", &ReportDialog::m_valueEquipManufacturer, "P&P OPTICS"},
        {&o.device.Tipo, "Z&9", &ReportDialog::m_valueEquipModel, "Z&9"},
        {&o.device.NumOmologa, "OM&1", &ReportDialog::m_valueEquipHomologation, "OM&1"},
        {&o.device.NumSerie, "0&1", &ReportDialog::m_valueEquipSerial, "0&1"},
        {&o.device.NumVersioneSoftware, "1&4", &ReportDialog::m_valueEquipSoftwareVersion, "1&4"},
        {&o.results.AltezzaAnab, "#8&0", &ReportDialog::m_valueBeamHeight, "8&0 cm"},
    };
    // The fields are all different, so one dialog built after this loop serves every case.
    for (const Case& c : cases)
        *c.field = c.text;
    ReportDialog dialog(o);
    // GetLabelText gives the label without mnemonic marks, as the user sees it: an unescaped "B&B
    // MOTORS" would come back as "BB MOTORS".
    for (const Case& c : cases)
        EXPECT_EQ(wxString(c.shown), (dialog.*c.label)->GetLabelText()) << c.text;
}

}  // namespace
