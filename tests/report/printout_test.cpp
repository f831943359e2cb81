// The printed page drawn at one unit a pixel: header, tables, verdict colours, footnotes,
// overall result and footer where the page layout puts them; and the page's text helpers.
#include <gtest/gtest.h>

#include <functional>

#include <wx/dcmemory.h>
#include <wx/textfile.h>

#include "measurement/overhaul.h"

#include "tests/report/page_render.h"

using namespace report_testing;

namespace {

class PrintedPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
    }
};

// Where the four tables stand on a page: the tops of the low- and high-beam tables.
struct Tables {
    int low = -1;
    int high = -1;
};

Tables FindTables(const wxImage& page)
{
    Tables t;
    t.low = NextTableTop(page, 615, 1010);
    if (t.low >= 0)
        t.high = NextTableTop(page, 615, t.low + 305 + 1);
    return t;
}

TEST_F(PrintedPage, HeaderBarRulesAndPicture)
{
    Overhaul o;
    const wxImage page = RenderPage(o);

    // The blue bar fills (100, 450) to (1999, 457), outline included, and nothing beside it
    // (its corner pixels are shaded by the antialiasing of the outline).
    for (int x : {101, 102, 500, 1000, 1385, 1700, 1997, 1998}) {
        for (int y : {450, 453, 457})
            EXPECT_EQ(Describe(kReportBlue), Describe(At(page, x, y))) << x << "," << y;
        EXPECT_EQ(Describe(*wxWHITE), Describe(At(page, x, 449))) << x;
        EXPECT_EQ(Describe(*wxWHITE), Describe(At(page, x, 458))) << x;
    }
    EXPECT_EQ(Describe(*wxWHITE), Describe(At(page, 99, 453)));
    EXPECT_EQ(Describe(*wxWHITE), Describe(At(page, 2000, 453)));
    // The black rule below it.
    EXPECT_EQ(Describe(*wxBLACK), Describe(At(page, 1000, 475)));
    EXPECT_EQ(Describe(*wxWHITE), Describe(At(page, 110, 475)));

    // The maker's name and the header picture, which stays above the bar.
    EXPECT_GT(Ink(page, wxRect(235, 175, 400, 60)), 500);
    EXPECT_GT(Ink(page, wxRect(1385, 150, 508, 258)), 50000);
    EXPECT_EQ(0, Ink(page, wxRect(1385, 410, 600, 38)));
}

TEST_F(PrintedPage, UndecodablePicturesAreLeftOutAndTheRestIsDrawn)
{
    Overhaul o;
    o.results.AnabSx.Vert = "#R";
    TestPrintout printout(o);
    static const unsigned char garbage[] = "not a picture at all";
    printout.m_headerPicture = resources::Data{garbage, sizeof garbage};
    printout.m_lowBeamPicture = resources::Data{garbage, sizeof garbage};
    printout.m_highBeamPicture = resources::Data{};
    const wxImage page = RenderPage(printout);

    EXPECT_EQ(0, Ink(page, wxRect(1385, 150, 600, 290)));
    EXPECT_EQ(Describe(kReportBlue), Describe(At(page, 1500, 453)));
    EXPECT_GT(Ink(page, wxRect(235, 175, 400, 60)), 500);
    const Tables t = FindTables(page);
    ASSERT_GT(t.low, 0);
    ASSERT_GT(t.high, 0);
    EXPECT_EQ(0, Ink(page, wxRect(175, t.low, 300, 305)));
    EXPECT_EQ(0, Ink(page, wxRect(175, t.high, 300, 305)));
    EXPECT_GT(Ink(page, wxRect(1500, t.low + 305, 395, 40)), 100) << "footnote";

    // With the shipped pictures both beam boxes hold a picture.
    const wxImage shipped = RenderPage(o);
    EXPECT_GT(Ink(shipped, wxRect(175, t.low, 300, 305)), 5000);
    EXPECT_GT(Ink(shipped, wxRect(175, t.high, 300, 305)), 5000);
}

TEST_F(PrintedPage, TablesHeadRowsAndVerdictColours)
{
    Overhaul o;
    o.results.AnabDx = Beam("R", "I", 'R', 0);      // right low: green, red, green
    o.results.AnabSx = Beam("I", "#R", 'N', 7);     // left low: red, green, red
    o.results.AbbDx = Beam("N", "R", 'I', 100);     // right high: red, green, red
    o.results.AbbSx = Beam("#I", "N", 'R', 9);      // left high: red, red, green
    const wxImage page = RenderPage(o);
    const Tables t = FindTables(page);
    ASSERT_GT(t.low, 1035);
    ASSERT_GT(t.high, t.low + 405);

    for (int top : {t.low, t.high}) {
        for (int x0 : {515, 1205}) {
            SCOPED_TRACE(testing::Message() << "table at " << x0 << "," << top);
            // Head row: filled in both cells, outlined in black; the rows below are not filled.
            EXPECT_EQ(Describe(kTableFill), Describe(At(page, x0 + 5, top + 5)));
            EXPECT_EQ(Describe(kTableFill), Describe(At(page, x0 + 300, top + 45)));
            EXPECT_EQ(Describe(*wxBLACK), Describe(At(page, x0 + 100, top)));
            EXPECT_EQ(Describe(*wxBLACK), Describe(At(page, x0, top + 100)));
            EXPECT_EQ(Describe(*wxBLACK), Describe(At(page, x0 + 210, top + 100)));
            EXPECT_EQ(Describe(*wxWHITE), Describe(At(page, x0 + 300, top + 60)));
            // No line between the middle and the verdict column.
            EXPECT_EQ(Describe(*wxWHITE), Describe(At(page, x0 + 450, top + 60)));
            EXPECT_EQ(Describe(*wxBLACK), Describe(At(page, x0 + 689, top + 100)));
        }
    }

    struct Cell {
        int x0;
        int top;
        int row;
        bool green;
    };
    const Cell cells[] = {
        {515, t.low, 0, true},   {515, t.low, 1, false},   {515, t.low, 2, true},
        {1205, t.low, 0, false}, {1205, t.low, 1, true},   {1205, t.low, 2, false},
        {515, t.high, 0, false}, {515, t.high, 1, true},   {515, t.high, 2, false},
        {1205, t.high, 0, false}, {1205, t.high, 1, false}, {1205, t.high, 2, true},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(testing::Message() << "verdict at " << c.x0 << "," << c.top << " row "
                                        << c.row);
        const wxRect cell(c.x0 + 452, c.top + 50 + 85 * c.row + 2, 236, 81);
        const int green = Count(page, cell, *wxGREEN, 40);
        const int red = Count(page, cell, *wxRED, 40);
        EXPECT_GT(c.green ? green : red, 100);
        EXPECT_EQ(0, c.green ? red : green);
    }
    // The illuminance in the middle cell, black.
    EXPECT_GT(Ink(page, wxRect(515 + 212, t.low + 222, 236, 81)), 100);
    EXPECT_EQ(0, Count(page, wxRect(515 + 212, t.low + 222, 236, 81), *wxGREEN, 40));
}

// Pixels of the rectangle in the colour or blending from it into white (the edges of text).
int Tinted(const wxImage& image, const wxRect& r, const wxColour& colour)
{
    return Count(image, r, colour, 110);
}

// Every verdict text of every shipped language, with and without the manual mark, stays inside
// its cell in its colour: a long word is drawn smaller rather than over the cell's edge.
TEST_F(PrintedPage, VerdictsStayInsideTheirCellsInEveryLanguage)
{
    // Two pages that between them put each text, with and without "*", in both tables.
    Overhaul first;
    first.results.AnabDx = Beam("#", "#I", 'N', 40000);
    first.results.AnabSx = Beam("N", "#R", 'I', 40000);
    first.results.AbbDx = Beam("I", "R", 'N', 4294967295u);
    first.results.AbbSx = Beam("#", "N", 'R', 40000);
    Overhaul second;
    second.results.AnabDx = first.results.AnabSx;
    second.results.AnabSx = first.results.AnabDx;
    second.results.AbbDx = first.results.AbbSx;
    second.results.AbbSx = first.results.AbbDx;

    for (const wxString& language : ShippedLanguages()) {
        for (Overhaul* o : {&first, &second}) {
            SCOPED_TRACE(testing::Message() << language << (o == &first ? " first" : " second"));
            Catalog catalog(language);
            ASSERT_TRUE(catalog.Loaded()) << "the catalog was not built";
            TestPrintout printout(*o);
            const wxImage page = RenderPage(printout);
            const Tables t = FindTables(page);
            ASSERT_GT(t.low, 0);
            ASSERT_GT(t.high, 0);
            const std::pair<int, const BeamResult*> tables[] = {
                {t.low, &o->results.AnabDx}, {t.low, &o->results.AnabSx},
                {t.high, &o->results.AbbDx}, {t.high, &o->results.AbbSx}};
            for (int i = 0; i < 4; ++i) {
                const int x0 = i % 2 == 0 ? 515 : 1205;
                const int top = tables[i].first;
                const BeamResult& beam = *tables[i].second;
                const bool green[] = {beam.Vert.Contains("R"), beam.Orizz.Contains("R"),
                                      beam.EsitoIllumLux == L'R'};
                for (int row = 0; row < 3; ++row) {
                    SCOPED_TRACE(testing::Message() << "table at " << x0 << "," << top << " row "
                                                    << row);
                    const wxColour ink = green[row] ? *wxGREEN : *wxRED;
                    const int y = top + 50 + 85 * row + 1;
                    // Inside: x 450 to 690, off the outline at 689.
                    EXPECT_GT(Tinted(page, wxRect(x0 + 452, y, 236, 83), ink), 100);
                    // Nothing of it over the middle column nor past the outline.
                    EXPECT_EQ(0, Tinted(page, wxRect(x0 + 300, y, 152, 83), ink));
                    EXPECT_EQ(0, Tinted(page, wxRect(x0 + 688, y, 100, 83), ink));
                }
            }
        }
    }

    // A word that fits keeps the table's bold 28 points: the cell holds exactly that drawing.
    wxBitmap reference(240, 85, 24);
    {
        wxMemoryDC dc(reference);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetFont(wxFont(wxFontInfo(28).Family(wxFONTFAMILY_MODERN).FaceName("Calibri")).Bold());
        dc.SetTextForeground(*wxGREEN);
        dc.DrawLabel("REGULAR", wxRect(0, 0, 240, 85), wxALIGN_CENTRE);
    }
    const wxImage page = RenderPage(first);
    const int high = FindTables(page).high;
    ASSERT_GT(high, 0);
    const wxImage cell = page.GetSubImage(wxRect(515 + 452, high + 50 + 85 + 1, 236, 83));
    const wxImage expected = reference.ConvertToImage().GetSubImage(wxRect(2, 1, 236, 83));
    EXPECT_EQ(0, memcmp(expected.GetData(), cell.GetData(), 236 * 83 * 3));
}

TEST_F(PrintedPage, FootnoteOnlyUnderTheBlockWithAManualVerdict)
{
    struct Case {
        const char* name;
        std::function<void(MeasureResults&)> change;
        bool lowNote;
        bool highNote;
    };
    const Case cases[] = {
        {"none", [](MeasureResults&) {}, false, false},
        {"manual height and type", [](MeasureResults& r) {
             r.AltezzaAnab = "#80";
             r.TipoAnab = "#A";
         }, false, false},
        {"low right horizontal", [](MeasureResults& r) { r.AnabDx.Orizz = "#R"; }, true, false},
        {"high left vertical", [](MeasureResults& r) { r.AbbSx.Vert = "#I"; }, false, true},
        {"both", [](MeasureResults& r) {
             r.AnabSx.Vert = "#R";
             r.AbbDx.Orizz = "#";
         }, true, true},
    };
    int lowTop = -1;
    int highTop = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Overhaul o;
        c.change(o.results);
        const wxImage page = RenderPage(o);
        const Tables t = FindTables(page);
        ASSERT_GT(t.low, 0);
        // Footnotes move nothing below them.
        if (lowTop < 0) {
            lowTop = t.low;
            highTop = t.high;
        }
        EXPECT_EQ(lowTop, t.low);
        EXPECT_EQ(highTop, t.high);
        // The note is right-aligned to the second table's right edge, under the tables.
        const wxRect lowNote(1300, t.low + 306, 595, 45);
        const wxRect highNote(1300, t.high + 306, 595, 45);
        EXPECT_EQ(c.lowNote, Ink(page, lowNote) > 50);
        EXPECT_EQ(c.highNote, Ink(page, highNote) > 50);
        EXPECT_EQ(0, Ink(page, wxRect(1896, t.low + 306, 150, 45)));
    }
}

TEST_F(PrintedPage, DetailTitleStaysPutWhateverTheTesterValues)
{
    Overhaul plain;
    Overhaul tall;
    tall.device.Tipo = "ZEL9\nsecond line\nthird line";
    tall.device.NumSerie = "";
    Overhaul empty;
    empty.device = DeviceInfo();
    const wxRect title(175, 995, 700, 80);
    const wxImage reference = RenderPage(plain).GetSubImage(title);
    EXPECT_GT(Ink(reference, wxRect(0, 15, 500, 50)), 1000);
    EXPECT_EQ(0, Ink(reference, wxRect(0, 0, 700, 14))) << "nothing above y 1009";
    for (Overhaul* o : {&tall, &empty}) {
        const wxImage page = RenderPage(*o);
        EXPECT_EQ(0, memcmp(reference.GetData(), page.GetSubImage(title).GetData(),
                            reference.GetWidth() * reference.GetHeight() * 3));
    }
}

TEST_F(PrintedPage, OverallResultInGreenOrRed)
{
    struct Case {
        const char* name;
        std::function<void(MeasureResults&)> change;
        bool regular;
    };
    const Case cases[] = {
        {"all regular", [](MeasureResults&) {}, true},
        {"not needed and manual", [](MeasureResults& r) {
             r.AbbDx = Beam("N", "#R", 'N', 0);
         }, true},
        {"irregular illuminance", [](MeasureResults& r) { r.AbbSx.EsitoIllumLux = 'I'; }, false},
        {"manual irregular vertical", [](MeasureResults& r) { r.AnabDx.Vert = "#I"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Overhaul o;
        c.change(o.results);
        EXPECT_EQ(c.regular, IsOverallRegular(o.results));
        const wxImage page = RenderPage(o);
        const Tables t = FindTables(page);
        ASSERT_GT(t.high, 0);
        // The result's line lies 75 below the high-beam tables, right of its label.
        const wxRect result(1000, t.high + 305 + 75, 600, 55);
        EXPECT_GT(Count(page, result, c.regular ? *wxGREEN : *wxRED, 40), 100);
        EXPECT_EQ(0, Count(page, result, c.regular ? *wxRED : *wxGREEN, 40));
    }
}

// The results file's "Esito=" line for the records.
wxString FileVerdict(const Overhaul& o)
{
    wxTextFile lines;
    overhaul::AppendFirstGenerationLines(lines, o.device, o.results);
    for (size_t i = 0; i < lines.GetLineCount(); ++i) {
        if (lines[i].StartsWith("Esito="))
            return lines[i].Mid(6);
    }
    return "no Esito line";
}

// Every verdict of one beam, at each of the four beams with the others regular: the printed
// overall result and the results file's verdict say the same. The codes go beyond what the
// tester sends, where a looser reading of the page once differed from the file.
TEST_F(PrintedPage, OverallResultAgreesWithTheResultsFile)
{
    const char* const aims[] = {"R", "I", "N", "#R", "#I", "#N", "#", "", "RI", "NI", "#RI", "IR",
                                "r", "i"};
    const wchar_t luxes[] = {L'R', L'I', L'N', 0};
    BeamResult MeasureResults::*const beams[] = {&MeasureResults::AnabDx, &MeasureResults::AnabSx,
                                                 &MeasureResults::AbbDx, &MeasureResults::AbbSx};
    int irregular = 0;
    for (auto beam : beams) {
        for (const char* vert : aims) {
            for (const char* orizz : aims) {
                for (wchar_t lux : luxes) {
                    Overhaul o;
                    o.results.*beam = Beam(vert, orizz, lux, 1000);
                    const wxString esito = FileVerdict(o);
                    const bool regular = IsOverallRegular(o.results);
                    EXPECT_EQ(esito.Last(), regular ? 'R' : 'I')
                        << "vert \"" << vert << "\" orizz \"" << orizz << "\" lux "
                        << static_cast<int>(lux) << ": file Esito=" << esito;
                    irregular += regular ? 0 : 1;
                }
            }
        }
    }
    EXPECT_GT(irregular, 0);

    // And on the drawn page, for the codes where the two readings could part.
    struct Case {
        const char* name;
        std::function<void(MeasureResults&)> change;
    };
    const Case cases[] = {
        {"regular letter before an I", [](MeasureResults& r) { r.AnabDx.Vert = "RI"; }},
        {"not needed before an I", [](MeasureResults& r) { r.AbbSx.Orizz = "NI"; }},
        {"manual regular before an I", [](MeasureResults& r) { r.AnabSx.Orizz = "#RI"; }},
        {"irregular letter", [](MeasureResults& r) { r.AbbDx.Vert = "IR"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Overhaul o;
        c.change(o.results);
        const bool fileRegular = FileVerdict(o).Last() == 'R';
        const wxImage page = RenderPage(o);
        const Tables t = FindTables(page);
        ASSERT_GT(t.high, 0);
        const wxRect result(1000, t.high + 305 + 75, 600, 55);
        EXPECT_GT(Count(page, result, fileRegular ? *wxGREEN : *wxRED, 40), 100);
        EXPECT_EQ(0, Count(page, result, fileRegular ? *wxRED : *wxGREEN, 40));
    }
}

TEST_F(PrintedPage, FooterRulesAddressesAndPageLabel)
{
    Overhaul o;
    const wxImage page = RenderPage(o);
    EXPECT_EQ(Describe(*wxBLACK), Describe(At(page, 300, 2750)));
    EXPECT_EQ(Describe(*wxBLACK), Describe(At(page, 1990, 2750)));
    EXPECT_EQ(Describe(kReportBlue), Describe(At(page, 300, 2799)));
    EXPECT_EQ(Describe(kReportBlue), Describe(At(page, 1990, 2799)));
    // Web addresses in blue at the left and at the right of the band.
    EXPECT_GT(Count(page, wxRect(125, 2752, 300, 48), *wxBLUE, 60), 100);
    EXPECT_GT(Count(page, wxRect(1675, 2752, 300, 48), *wxBLUE, 60), 100);

    // The label's white box breaks the lower rule: it starts 25 before the label and ends 25
    // after it, and the label starts at (w + 1900) / 2.
    int gapStart = -1;
    int gapEnd = -1;
    for (int x = 110; x < 1990; ++x) {
        const bool blue = Near(At(page, x, 2799), kReportBlue, 0);
        if (!blue && gapStart < 0)
            gapStart = x;
        if (blue && gapStart >= 0 && gapEnd < 0)
            gapEnd = x;
    }
    ASSERT_GT(gapStart, 0);
    ASSERT_GT(gapEnd, gapStart);
    const int labelWidth = gapEnd - gapStart - 50;
    EXPECT_GT(labelWidth, 40);
    EXPECT_EQ((labelWidth + 1900) / 2 - 25, gapStart);
    EXPECT_GT(Ink(page, wxRect(gapStart + 25, 2780, labelWidth, 40)), 100);

    // The worked examples of the label box.
    EXPECT_EQ(wxRect(975, 2799 - 20, 150, 40), PageLabelBox(wxSize(100, 40)));
    EXPECT_EQ(wxRect(1000, 2799 - 20, 200, 40), PageLabelBox(wxSize(150, 40)));
    EXPECT_EQ(2799 - 21, PageLabelBox(wxSize(100, 41)).y);
}

TEST(PrintoutText, Helpers)
{
    EXPECT_EQ("05/12/2011", Printout::FormatDate("05122011"));
    EXPECT_EQ("05/12/", Printout::FormatDate("0512"));
    EXPECT_EQ("0/", Printout::FormatDate("0").Left(2));
    EXPECT_EQ("//", Printout::FormatDate(""));
    EXPECT_EQ("10.15.00", Printout::FormatTime("101500"));
    EXPECT_EQ("10.1.", Printout::FormatTime("101"));
    EXPECT_EQ("80 cm", Printout::GetHeightText("#80"));
    EXPECT_EQ("80 cm", Printout::GetHeightText("80"));
    EXPECT_EQ(" cm", Printout::GetHeightText(""));
    EXPECT_EQ("Symmetric", Printout::GetBeamTypeText("#S"));
    EXPECT_EQ("Asymmetric", Printout::GetBeamTypeText("A"));
    for (const char* code : {"s", "AS", "", "#"})
        EXPECT_EQ("UNKNOWN", Printout::GetBeamTypeText(code)) << code;
}

TEST(PrintoutText, ResultTextSetsTheManualMark)
{
    Overhaul o;
    TestPrintout printout(o);
    EXPECT_FALSE(printout.m_manualEntry);
    EXPECT_EQ("REGULAR", printout.GetResultText("R"));
    EXPECT_FALSE(printout.m_manualEntry);
    EXPECT_EQ("UNNECESSARY", printout.GetResultText(""));
    EXPECT_FALSE(printout.m_manualEntry);
    EXPECT_EQ("REGULAR*", printout.GetResultText("#R"));
    EXPECT_TRUE(printout.m_manualEntry);
    EXPECT_EQ("REGULAR", printout.GetResultText("R"));
    EXPECT_TRUE(printout.m_manualEntry) << "a plain code leaves the mark as it was";
    printout.m_manualEntry = false;
    EXPECT_EQ("UNNECESSARY*", printout.GetResultText("#"));
    EXPECT_TRUE(printout.m_manualEntry);
}

TEST(PrintoutText, OnlyPageOne)
{
    Overhaul o;
    TestPrintout printout(o);
    int from = 0, to = 0, first = 0, last = 0;
    printout.GetPageInfo(&from, &to, &first, &last);
    EXPECT_EQ(1, from);
    EXPECT_EQ(1, to);
    EXPECT_EQ(1, first);
    EXPECT_EQ(1, last);
    EXPECT_TRUE(printout.HasPage(1));
    EXPECT_FALSE(printout.HasPage(2));
    EXPECT_FALSE(printout.HasPage(0));
    EXPECT_FALSE(printout.OnPrintPage(1)) << "no device context";
}

TEST_F(PrintedPage, PictureFitsItsBoxInProportionAndCentred)
{
    wxBitmap bitmap(400, 400, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    // Two rows: a black first row and a grey second row, two pixels wide.
    static const char xpm[] = "/* XPM */\nstatic const char* const p[] = {\n\"2 2 2 1\",\n"
                              "\"X c #000000\",\n\". c #8C8C8C\",\n\"XX\",\n\"..\"};\n";
    DrawPicture(dc, resources::Data{reinterpret_cast<const unsigned char*>(xpm), sizeof xpm - 1},
                wxRect(10, 20, 300, 100));
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    // 2 x 2 into 300 x 100: 100 x 100, centred at x 10 + 100.
    EXPECT_EQ(Describe(*wxWHITE), Describe(At(image, 108, 70)));
    EXPECT_EQ(Describe(*wxWHITE), Describe(At(image, 211, 70)));
    EXPECT_LT(At(image, 160, 25).Red(), 60);
    EXPECT_GT(At(image, 160, 115).Red(), 100);
    EXPECT_EQ(Describe(*wxWHITE), Describe(At(image, 160, 121)));
}

TEST(ReportFont, CalibriResolvesToAMetricCompatibleFace)
{
    wxBitmap bitmap(10, 10, 24);
    wxMemoryDC dc(bitmap);
    const wxString text = "Homologation number: OM 12345";
    const auto width = [&](const char* face) {
        dc.SetFont(wxFont(wxFontInfo(32).Family(wxFONTFAMILY_MODERN).FaceName(face)));
        return dc.GetTextExtent(text).x;
    };
    EXPECT_EQ(width("Carlito"), width("Calibri"));
    EXPECT_NE(width("DejaVu Sans"), width("Calibri"));
}

}  // namespace
