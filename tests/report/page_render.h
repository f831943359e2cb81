#pragma once
// The printed page drawn into a memory bitmap at one unit a pixel, and pixel probes on it.


#include <string>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/translation.h>

#include "report/printout.h"
#include "support/sample_records.h"

namespace report_testing {

using samples::Beam;
using samples::Overhaul;

// A printout whose pictures and manual mark tests can reach.
class TestPrintout : public Printout {
public:
    explicit TestPrintout(Overhaul& o) : Printout("Overhaul report", &o.device, &o.results) {}

    using Printout::m_headerPicture;
    using Printout::m_highBeamPicture;
    using Printout::m_lowBeamPicture;
    using Printout::m_manualEntry;
};

inline wxImage RenderPage(Printout& printout)
{
    wxBitmap bitmap(2100, 2970, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        printout.DrawPage(dc);
    }
    return bitmap.ConvertToImage();
}

inline wxImage RenderPage(Overhaul& o)
{
    TestPrintout printout(o);
    return RenderPage(printout);
}

inline wxColour At(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

inline bool Near(const wxColour& a, const wxColour& b, int tolerance = 0)
{
    return std::abs(a.Red() - b.Red()) <= tolerance &&
           std::abs(a.Green() - b.Green()) <= tolerance &&
           std::abs(a.Blue() - b.Blue()) <= tolerance;
}

inline std::string Describe(const wxColour& c)
{
    return "(" + std::to_string(c.Red()) + ", " + std::to_string(c.Green()) + ", " +
           std::to_string(c.Blue()) + ")";
}

// Pixels of the rectangle that are close to the colour.
inline int Count(const wxImage& image, const wxRect& r, const wxColour& colour, int tolerance)
{
    int n = 0;
    for (int y = r.y; y < r.GetBottom() + 1; ++y)
        for (int x = r.x; x < r.GetRight() + 1; ++x)
            n += Near(At(image, x, y), colour, tolerance) ? 1 : 0;
    return n;
}

// Pixels of the rectangle darker than light grey (ink of any colour).
inline int Ink(const wxImage& image, const wxRect& r)
{
    int n = 0;
    for (int y = r.y; y < r.GetBottom() + 1; ++y)
        for (int x = r.x; x < r.GetRight() + 1; ++x)
            n += image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 600 ? 1 : 0;
    return n;
}

const wxColour kReportBlue(74, 126, 187);
const wxColour kTableFill(217, 225, 242);

// The top of the next result table's head row found at column x from y downwards, or -1.
inline int NextTableTop(const wxImage& page, int x, int fromY)
{
    for (int y = fromY; y < page.GetHeight(); ++y) {
        if (Near(At(page, x, y), kTableFill, 2))
            return y - 1;  // the row's outline lies just above its fill
    }
    return -1;
}

// The languages the build ships: English (no catalog) and one for each catalog source
// (locales/<lang>.po), listed whether or not its catalog was built, so that a test running over
// them fails on a missing catalog instead of covering English only.
inline std::vector<wxString> ShippedLanguages()
{
    wxArrayString sources;
    wxDir::GetAllFiles(TAVO_SOURCE_LOCALES, &sources, "*.po", wxDIR_FILES);
    sources.Sort();
    std::vector<wxString> languages{"en"};
    for (const wxString& po : sources)
        languages.push_back(wxFileName(po).GetName());
    return languages;
}

// The program's catalog for one language while it lives; English needs none.
class Catalog {
public:
    explicit Catalog(const wxString& language)
    {
        if (language == "en")
            return;
        auto* translations = new wxTranslations;
        wxTranslations::Set(translations);
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(TAVO_BUILD_LOCALES);
        translations->SetLanguage(language);
        m_loaded = translations->AddCatalog("TAVO_ZEL9");
    }
    ~Catalog() { wxTranslations::Set(nullptr); }
    bool Loaded() const { return m_loaded; }

private:
    bool m_loaded = true;
};

}  // namespace report_testing
