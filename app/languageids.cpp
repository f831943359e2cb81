#include "app/languageids.h"

#include <wx/language.h>

namespace {

struct LanguagePair {
    long stored;
    int language;
};

// Other languages have numbers in the format too, but none of them has our catalog, and a
// number read wrongly would show a language nobody chose.
constexpr LanguagePair kPairs[] = {
    {kSettingsLanguageDefault, wxLANGUAGE_DEFAULT},
    {kSettingsLanguageUnknown, wxLANGUAGE_UNKNOWN},
    {kSettingsLanguageEnglish, wxLANGUAGE_ENGLISH},
    {kSettingsLanguageItalian, wxLANGUAGE_ITALIAN},
};

}  // namespace

int LanguageFromSettings(long number)
{
    for (const LanguagePair& pair : kPairs)
        if (pair.stored == number)
            return pair.language;
    return kLanguageNotInSettings;
}

long LanguageToSettings(int language)
{
    for (const LanguagePair& pair : kPairs)
        if (pair.language == language)
            return pair.stored;
    return -1;
}
