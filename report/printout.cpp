/*
 * Draws the one-page overhaul report and collects the errors a print raises. The framework calls
 * OnPrintPage, which scales the sheet and hands its DC to DrawPage; that places the header, tester
 * data, both beam blocks, overall result and footer from top to bottom. Many positions come from
 * the extents DrawString returned for earlier text, so the drawing order is also the layout order.
 * Verdict lookups and the footnote share m_manualEntry, which DrawPage resets before each beam.
 * PrintErrorLog stands apart: it replaces the wxLog target for as long as it lives.
 */
#include "report/printout.h"

#include <algorithm>

#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xpmdecod.h>

#include "measurement/overhaul.h"
#include "report/reporttext.h"

const wxColour g_reportColour(74, 126, 187);

namespace {

// The maker of the tester and the firm the system is made for; fixed, never translated.
const char* const kMakerName = "Esempio Strumenti";
const char* const kMakerLegalForm = "S.r.l. a socio unico";
const char* const kMakerAddress = "Via dell'Esempio 1 - 00000 Borgo di Prova (XX)";
const char* const kMakerPhone = "Tel. +39 000 0000000 - Fax +39 000 0000001";
const char* const kMakerRegister = "Registro Imprese di Prova n. 00000000000 - P.IVA IT00000000000";
const char* const kMakerWeb = "www.example.com";
const char* const kClientWeb = "www.example.org";

// The page's logical size, to which all coordinates here refer. On A4 one unit is 0.1 mm, so a
// 690-unit table is 69 mm wide.
const wxSize kPageSize(2100, 2970);
const wxColour kTableFill(217, 225, 242);
// The header picture's place; its width is fixed on the page, its height follows the picture.
const wxPoint kHeaderPictureAt(1385, 150);
const int kHeaderPictureWidth = 508;
// Must match what DrawResultTable draws: 210 + 480 units across, and a 50-unit heading plus three
// rows of 85 down, which makes 305. DrawPage places the second table, the footnotes and the next
// block by these sizes.
const int kTableWidth = 690;
const int kTableHeight = 305;
// A verdict's room in its 240-wide cell: 10 units clear of each side.
const int kVerdictWidth = 220;

wxFont ReportFont(int points)
{
    return wxFont(wxFontInfo(points).Family(wxFONTFAMILY_MODERN).FaceName("Calibri"));
}

// Restores the font, pen and brush a drawing step found.
class DcState {
public:
    // Text colour is not among the saved attributes, so a step that changes it has to set it back
    // itself.
    explicit DcState(wxDC& dc)
        : m_dc(dc), m_font(dc.GetFont()), m_pen(dc.GetPen()), m_brush(dc.GetBrush())
    {
    }
    ~DcState()
    {
        m_dc.SetFont(m_font);
        m_dc.SetPen(m_pen);
        m_dc.SetBrush(m_brush);
    }

private:
    wxDC& m_dc;
    wxFont m_font;
    wxPen m_pen;
    wxBrush m_brush;
};

// Underlined text in the current font and text colour. The rule is drawn here, not by the font:
// GTK's printer draws a font's own underline several times too thick.
wxSize DrawUnderlined(wxDC& dc, const wxString& text, int x, int y)
{
    // The returned extent covers the text alone, not the rule below it. The font must already be
    // selected, as both the measuring and the rule's place depend on it.
    const wxSize extent = DrawString(dc, text, x, y);
    const wxFontMetrics metrics = dc.GetFontMetrics();
    const wxPen pen = dc.GetPen();
    const wxBrush brush = dc.GetBrush();
    dc.SetPen(*wxTRANSPARENT_PEN);
    // The rule is a filled rectangle without outline, so its thickness is exact: with a font
    // height of 60 it is 3 units thick. It starts a third of the descent below the baseline, and
    // max keeps both values at 1 or more for tiny fonts.
    dc.SetBrush(wxBrush(dc.GetTextForeground(), wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(x, y + metrics.ascent + std::max(1, metrics.descent / 3), extent.x,
                     std::max(1, metrics.height / 20));
    dc.SetPen(pen);
    dc.SetBrush(brush);
    return extent;
}

// The font at its own size, or as much smaller as the text needs to fit the width: a verdict
// keeps the table's size unless its word is too long for the cell ("NON NECESSARIO*").
wxFont FittingFont(wxDC& dc, wxFont font, const wxString& text, int width)
{
    dc.SetFont(font);
    // Shrinks one point at a time and measures again with the font selected, since text width need
    // not scale evenly with point size. It stops at 1 point even if the text is still too wide,
    // and the DC keeps the last font tried.
    while (dc.GetTextExtent(text).x > width && font.GetPointSize() > 1) {
        font.SetPointSize(font.GetPointSize() - 1);
        dc.SetFont(font);
    }
    return font;
}

void DrawHeaderPicture(wxDC& dc, const resources::Data& png)
{
    if (png.empty())
        return;
    // Registered only when absent, because another part of the program may have added the handler
    // already; wxImage takes ownership of it.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxLogNull quiet;  // a picture that does not decode is left out
    const wxBitmap bitmap = wxBitmap::NewFromPNGData(png.bytes, png.size);
    if (!bitmap.IsOk())
        return;
    // The same size on every printer, above the blue bar, whatever its resolution.
    const wxImage image = bitmap.ConvertToImage();
    // Multiplying before dividing keeps the integer arithmetic precise: a picture of 1016 by 400
    // pixels gets 400 * 508 / 1016 = 200 units of height. An extremely flat picture could round to
    // 0, which Scale does not accept.
    const int height = image.GetHeight() * kHeaderPictureWidth / image.GetWidth();
    if (height <= 0)
        return;
    const wxImage scaled = image.Scale(kHeaderPictureWidth, height, wxIMAGE_QUALITY_BICUBIC);
    dc.DrawBitmap(wxBitmap(scaled), kHeaderPictureAt, false);
}

}  // namespace

// The record pointers are kept, not the records' contents, so both must stay valid until printing
// has ended.
Printout::Printout(const wxString& title, DeviceInfo* device, MeasureResults* results)
    : wxPrintout(title),
      m_device(device),
      m_results(results),
      m_headerPicture(resources::Find("report/header.png")),
      m_lowBeamPicture(resources::Find("report/lowbeam.xpm")),
      m_highBeamPicture(resources::Find("report/highbeam.xpm"))
{
}

bool Printout::OnBeginDocument(int startPage, int endPage)
{
    // The base class starts the document on the DC, so its result has to be passed on; false
    // cancels the print.
    return wxPrintout::OnBeginDocument(startPage, endPage);
}

bool Printout::HasPage(int page)
{
    return page == 1;
}

void Printout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo)
{
    *minPage = *maxPage = *pageFrom = *pageTo = 1;
}

bool Printout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    if (!dc || page != 1)
        return false;
    // Has to come before any drawing: it sets the scale and origin that map the 2100 by 2970 units
    // to the whole sheet, not just to its printable area.
    FitThisSizeToPaper(kPageSize);
    DrawPage(*dc);
    return true;
}

void Printout::DrawPage(wxDC& dc)
{
    // The page sets no background: GTK's printer context paints a background under the whole
    // sheet in a way a PDF cannot hold, so the printed page became one picture without text.
    // The paper is white anyway.
    dc.SetPen(*wxBLACK_PEN);
    // A transparent brush leaves the inside of outlined shapes unpainted; steps that need a fill
    // select their own brush.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);

    DrawPageHeader(dc);

    const wxFont body = ReportFont(32);
    const wxFont title = ReportFont(42).Bold();  // underlined by DrawUnderlined

    // Tester identification: each row below the previous row's value.
    dc.SetFont(title);
    const wxSize h1 =
        DrawUnderlined(dc, _("TEST EQUIPMENT IDENTIFICATION DATA") + ":", 175, 550);
    dc.SetFont(body);
    const std::pair<wxString, wxString> rows[] = {
        {_("Product type"), m_device->Tipo},
        {_("Homologation number"), m_device->NumOmologa},
        {_("Serial number"), m_device->NumSerie},
        {_("Software version"), m_device->NumVersioneSoftware},
        {_("Expiration date"), FormatDate(m_device->DataScadenza)},
    };
    // The heading stands at 550, so the first row starts 25 units below the heading's text.
    int y = 575 + h1.y;
    for (const auto& row : rows) {
        DrawString(dc, row.first + ":", 175, y);
        y += DrawString(dc, row.second, 750, y).y;
    }

    dc.SetFont(title);
    const wxSize h3 = DrawUnderlined(dc, _("DETAIL - TEST RESULTS"), 175, 1010);

    const wxFont footnote = ReportFont(24);
    // Call it only after both tables of a beam are drawn, because their verdicts are what update
    // the flag. The text is aligned to the right edge of the second table: 515 + 2 * 690 = 1895.
    const auto drawFootnote = [&](int top) {
        if (!m_manualEntry)
            return;
        dc.SetFont(footnote);
        const int line = dc.GetFontMetrics().height;
        dc.DrawLabel("* " + _("data is entered manually"),
                     wxRect(515, top, 2 * kTableWidth, line), wxALIGN_RIGHT | wxALIGN_TOP);
    };

    // Low beam: type and height, then the right and left tables beside the picture.
    m_manualEntry = false;
    dc.SetFont(body.Bold());
    const int y0 = 1035 + h3.y;
    DrawString(dc, _("LOW BEAM"), 175, y0);
    const wxSize w4a = DrawString(dc, _("TYPE") + ":", 750, y0);
    const wxSize h4b = DrawString(dc, GetBeamTypeText(m_results->TipoAnab), 775 + w4a.x, y0);
    const wxSize w4c = DrawString(dc, _("OPERATING HEIGHT") + ":", 750, y0 + h4b.y);
    const wxSize h4d =
        DrawString(dc, GetHeightText(m_results->AltezzaAnab), 775 + w4c.x, y0 + h4b.y);
    // Type and height each take a line, and the tables start 10 units below them. The values h4b
    // and h4d decide the spacing, not their labels.
    const int j = y0 + h4b.y + h4d.y + 10;
    // The right-hand lamp's table stands on the left of the page. The left-hand lamp's table
    // follows directly at 515 + 690 = 1205, so the two share an edge.
    const wxSize table = DrawResultTable(dc, wxPoint(515, j), m_results->AnabDx, true);
    DrawResultTable(dc, wxPoint(515 + table.x, j), m_results->AnabSx, false);
    DrawPicture(dc, m_lowBeamPicture, wxRect(175, j, 300, table.y));
    drawFootnote(j + kTableHeight);

    // High beam: no type or height line.
    m_manualEntry = false;
    dc.SetFont(body.Bold());
    const wxSize h5 = DrawString(dc, _("HIGH BEAM"), 175, j + kTableHeight + 100);
    // 405 is the table height of 305 plus the 100 units of space above the heading. With j = 1300
    // and a heading 60 high, the heading stands at 1705 and the tables at 1775.
    const int m = j + 405 + h5.y + 10;
    DrawResultTable(dc, wxPoint(515, m), m_results->AbbDx, true);
    DrawResultTable(dc, wxPoint(515 + kTableWidth, m), m_results->AbbSx, false);
    DrawPicture(dc, m_highBeamPicture, wxRect(175, m, 300, kTableHeight));
    drawFootnote(m + kTableHeight);

    // Overall result, date, times and operator.
    dc.SetFont(body.Bold());
    const int r = m + kTableHeight + 75;
    const wxSize w6a = DrawString(dc, _("OVERALL RESULT") + ":", 750, r);
    const bool regular = IsOverallRegular(*m_results);
    // The colour applies to the verdict word only and is set back to black before the date line.
    dc.SetTextForeground(regular ? *wxGREEN : *wxRED);
    const wxSize h6b = DrawString(dc, regular ? _("REGULAR") : _("IRREGULAR"), 830 + w6a.x, r);

    dc.SetTextForeground(*wxBLACK);
    dc.SetFont(body);
    const int dateY = r + h6b.y + 75;
    const wxSize h7 =
        DrawString(dc, _("DATE") + ":  " + FormatDate(m_results->DataMisura), 175, dateY);
    const int timesY = dateY + h7.y + 50;
    DrawString(dc, _("MEASUREMENT START TIME") + ":  " + FormatTime(m_results->InizioMisura), 175,
               timesY);
    const wxSize h8 = DrawString(
        dc, _("MEASUREMENT END TIME") + ":  " + FormatTime(m_results->FineMisura), 1175, timesY);
    DrawString(dc, _("OPERATOR") + ":  " + m_results->Operatore, 175, timesY + h8.y + 50);

    DrawPageFooter(dc, 1);
}

void Printout::DrawPageHeader(wxDC& dc)
{
    // The header changes font, pen and brush; the guard gives DrawPage its own back on return.
    DcState state(dc);

    wxFont font = ReportFont(48);
    dc.SetFont(font.Bold());
    const wxSize name = DrawString(dc, kMakerName, 235, 175);
    // Must be read while the large bold font is still selected. 175 + ascent is that font's
    // baseline, on which the smaller italic text is then set.
    const int ascent = dc.GetFontMetrics().ascent;

    font.SetPointSize(28);
    dc.SetFont(font.Italic());
    DrawString(dc, kMakerLegalForm, 265 + name.x, 175 + ascent, true);

    font.SetPointSize(26);
    dc.SetFont(font);
    int y = 175 + name.y;
    y += DrawString(dc, kMakerAddress, 235, y).y;
    y += DrawString(dc, kMakerPhone, 235, y).y;
    DrawString(dc, kMakerRegister, 235, y);

    DrawHeaderPicture(dc, m_headerPicture);

    dc.SetPen(wxPen(g_reportColour, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(g_reportColour, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(100, 450, 1900, 8);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawLine(125, 475, 1975, 475);
}

wxSize Printout::DrawResultTable(wxDC& dc, const wxPoint& corner, const BeamResult& beam,
                                 bool right)
{
    DcState state(dc);
    const int x0 = corner.x;
    const int y0 = corner.y;
    const wxFont font = ReportFont(28);

    dc.SetFont(font.Bold());
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(wxBrush(kTableFill, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(x0, y0, 210, 50);
    dc.DrawLabel(right ? _("RH") : _("LH"), wxRect(x0, y0, 210, 50), wxALIGN_CENTRE);
    dc.DrawRectangle(x0 + 210, y0, 480, 50);
    dc.DrawLabel(_("RESULT"), wxRect(x0 + 450, y0, 240, 50), wxALIGN_CENTRE);

    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetFont(font);
    // A zero character means no verdict and must become an empty string, not a string holding one
    // zero character.
    const wxString lux = beam.EsitoIllumLux ? wxString(beam.EsitoIllumLux) : wxString();
    struct Row {
        wxString label;
        wxString code;
        bool green;
        bool illuminance;
    };
    // A verdict is green when its code contains "R", so the manually entered "#R" is green like
    // "R". Illuminance has a single-character code and is compared exactly.
    const Row rows[] = {
        {_("vertical inclination"), beam.Vert, beam.Vert.Contains("R"), false},
        {_("horizontal orientation"), beam.Orizz, beam.Orizz.Contains("R"), false},
        {_("light intensity"), lux, beam.EsitoIllumLux == L'R', true},
    };
    int y = y0 + 50;
    for (const Row& row : rows) {
        dc.DrawRectangle(x0, y, 210, 85);
        // The translated label breaks at its first blank into two lines; later blanks stay in the
        // second. The halves, 0 to 43 and 42 to 85, overlap by one unit to fill the 85-unit row. A
        // label without a blank is centred over the full height.
        const int blank = row.label.Find(' ');
        if (blank != wxNOT_FOUND) {
            dc.DrawLabel(row.label.Left(blank), wxRect(x0, y, 210, 43), wxALIGN_CENTRE);
            dc.DrawLabel(row.label.Mid(blank + 1), wxRect(x0, y + 42, 210, 43), wxALIGN_CENTRE);
        } else {
            dc.DrawLabel(row.label, wxRect(x0, y, 210, 85), wxALIGN_CENTRE);
        }
        dc.DrawRectangle(x0 + 210, y, 480, 85);
        // The 480-unit cell has two halves: the measured lux value goes in the left one, the
        // verdict in the right one at 210 + 240 = 450. The other rows leave the left half empty.
        if (row.illuminance)
            dc.DrawLabel(report::LuxText(beam.IllumLux), wxRect(x0 + 210, y, 240, 85),
                         wxALIGN_CENTRE);
        const wxString verdict = GetResultText(row.code);
        // Fitting is done per verdict, so one long word shrinks alone; the normal font is selected
        // again below for the next row's label.
        dc.SetFont(FittingFont(dc, font.Bold(), verdict, kVerdictWidth));
        dc.SetTextForeground(row.green ? *wxGREEN : *wxRED);
        dc.DrawLabel(verdict, wxRect(x0 + 450, y, 240, 85), wxALIGN_CENTRE);
        dc.SetTextForeground(*wxBLACK);
        dc.SetFont(font);
        y += 85;
    }
    return wxSize(kTableWidth, kTableHeight);
}

wxString Printout::FormatDate(const wxString& date)
{
    // Cuts by position, expecting two digits, two digits and the rest: "05032024" gives
    // "05/03/2024".
    return date.Mid(0, 2) + "/" + date.Mid(2, 2) + "/" + date.Mid(4);
}

wxString Printout::FormatTime(const wxString& time)
{
    // "143005" gives "14.30.05"; as with dates, the text is cut by position and not checked.
    return time.Mid(0, 2) + "." + time.Mid(2, 2) + "." + time.Mid(4);
}

wxString Printout::GetHeightText(const wxString& height)
{
    return report::HeightText(height);
}

wxString Printout::GetResultText(const wxString& code)
{
    // Passing the member's address makes this more than a lookup: the call also reports manual
    // entry, which is why it is used while the tables are drawn.
    return report::ResultText(code, &m_manualEntry);
}

wxString Printout::GetBeamTypeText(const wxString& code)
{
    return report::BeamTypeText(code, _("UNKNOWN"));
}

wxSize DrawString(wxDC& dc, const wxString& text, int x, int y, bool baseline)
{
    // With baseline set, y names the line the letters stand on; DrawText wants the top edge, so
    // the ascent of the current font is taken off.
    if (baseline)
        y -= dc.GetFontMetrics().ascent;
    dc.DrawText(text, x, y);
    return dc.GetTextExtent(text);
}

void DrawPicture(wxDC& dc, const resources::Data& xpm, const wxRect& box)
{
    if (xpm.empty())
        return;
    wxLogNull quiet;  // a picture that does not decode is simply not drawn
    wxMemoryInputStream stream(xpm.bytes, xpm.size);
    wxXPMDecoder decoder;
    const wxImage image = decoder.ReadFile(stream);
    if (!image.IsOk() || !wxBitmap(image).IsOk())
        return;
    const int pw = image.GetWidth();
    const int ph = image.GetHeight();
    // The smaller ratio keeps the proportions and fits both sides. A 100 by 50 picture in a 300 by
    // 305 box gets min(3, 6.1) = 3, becomes 300 by 150, and is centred with 77 units above it.
    const float s = std::min(static_cast<float>(box.width) / pw,
                             static_cast<float>(box.height) / ph);
    const int width = static_cast<int>(pw * s);
    const int height = static_cast<int>(ph * s);
    if (width <= 0 || height <= 0)
        return;
    const wxImage scaled = image.Scale(width, height, wxIMAGE_QUALITY_BICUBIC);
    dc.DrawBitmap(wxBitmap(scaled), box.x + (box.width - width) / 2,
                  box.y + (box.height - height) / 2, false);
}

// Changes font, pen, brush and text colour without restoring the first ones, which suits its place
// as the last step of the page.
void DrawPageFooter(wxDC& dc, int page)
{
    const wxFont font = ReportFont(28);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetFont(font);

    dc.SetPen(wxPen(*wxBLACK, 2, wxPENSTYLE_SOLID));
    dc.DrawLine(100, 2750, 1999, 2750);

    const wxRect band = wxRect(100, 2750, 1900, 50).Deflate(25, 0);
    dc.SetTextForeground(*wxBLUE);
    dc.DrawLabel(kMakerWeb, band, wxALIGN_LEFT | wxALIGN_TOP);
    dc.DrawLabel(kClientWeb, band, wxALIGN_RIGHT | wxALIGN_CENTRE_VERTICAL);

    dc.SetPen(wxPen(g_reportColour, 1, wxPENSTYLE_SOLID));
    dc.DrawLine(100, 2799, 1999, 2799);

    dc.SetFont(font.Bold());
    dc.SetTextForeground(*wxBLACK);
    const wxString label = _("Page") + wxString::Format(" %d", page);
    const wxRect box = PageLabelBox(dc.GetTextExtent(label));
    // Drawn after the blue line on purpose: the white box covers part of it, leaving a gap in
    // which the page number stands.
    dc.SetPen(*wxWHITE_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(box);
    dc.DrawLabel(label, box, wxALIGN_CENTRE);
    dc.SetPen(*wxBLACK_PEN);
}

wxRect PageLabelBox(const wxSize& label)
{
    // Vertically the box is centred on the line at 2799: a label 40 high starts at 2799 - 20 =
    // 2779. Inflate then adds 25 units of white to the left and right only.
    wxRect box((label.x + 1900) / 2, 2799 - (label.y + 1) / 2, label.x, label.y);
    return box.Inflate(25, 0);
}

bool IsOverallRegular(const MeasureResults& results)
{
    // The results file's rule, so that page and file never disagree.
    return !overhaul::IsIrregular(results);
}

// Replaces the program's log target, and remembers it, for the lifetime of this object; keep that
// scope tight around the print call and read the text before it ends.
PrintErrorLog::PrintErrorLog()
    : m_previous(wxLog::SetActiveTarget(this)), m_previousLevel(wxLog::GetLogLevel())
{
    // Higher numbers are less severe in wxLog, so max lets errors through even if the program had
    // set a stricter level, and leaves a more talkative level as it was.
    wxLog::SetLogLevel(std::max<wxLogLevel>(m_previousLevel, wxLOG_Error));
}

PrintErrorLog::~PrintErrorLog()
{
    // Both settings are global to wxLog, so leaving out either one would alter logging for the
    // rest of the program.
    wxLog::SetLogLevel(m_previousLevel);
    wxLog::SetActiveTarget(m_previous);
}

void PrintErrorLog::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&)
{
    // Warnings and messages have higher numbers than wxLOG_Error and are dropped here; errors and
    // fatal errors are kept.
    if (level > wxLOG_Error)
        return;
    // Trim removes trailing white space, so a record ending in a line break adds no blank line
    // when several are joined with "\n".
    const wxString line = wxString(msg).Trim();
    if (!line.empty())
        m_text += (m_text.empty() ? "" : "\n") + line;
}
