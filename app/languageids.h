#pragma once
// The language numbers of the settings file (/UserInterface/Language) and the framework's
// wxLanguage constants of this build. The file's numbers are its format and were fixed by an
// older framework version; this build numbers its languages differently, so every read and
// write of the entry converts here.

// Numbers of the settings format.
constexpr long kSettingsLanguageDefault = 0;   // the system's language
constexpr long kSettingsLanguageUnknown = 1;   // not chosen yet
constexpr long kSettingsLanguageEnglish = 58;
constexpr long kSettingsLanguageItalian = 110;

// What LanguageFromSettings gives for a number of a language this build has no catalog for:
// no language at all, so it is never found among the installed ones.
constexpr int kLanguageNotInSettings = -1;

// The framework's language for a stored number; kLanguageNotInSettings for any other number.
int LanguageFromSettings(long number);

// The stored number of a framework language, or -1 when the format has none for it (only the
// languages the program ships catalogs for are mapped).
long LanguageToSettings(int language);
