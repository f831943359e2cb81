#pragma once
// The language numbers of the settings file (/UserInterface/Language) and the framework's
// wxLanguage constants of this build. The file's numbers are its format: the positions of the
// languages in wxWidgets 3.0's wxLanguage list, which later versions renumbered. Every read and
// write of the entry converts here.

// Numbers of the settings format.
constexpr long kSettingsLanguageDefault = 0;   // the system's language
constexpr long kSettingsLanguageUnknown = 1;   // not chosen yet
constexpr long kSettingsLanguageEnglish = 58;
constexpr long kSettingsLanguageItalian = 110;

// What LanguageFromSettings gives for a number the format does not have: no language at all, so
// it is never found among the installed ones.
constexpr int kLanguageNotInSettings = -1;

// The framework's language for a stored number; kLanguageNotInSettings for any other number.
int LanguageFromSettings(long number);

// The stored number of a framework language, or -1 for a language the format has no number for
// (one this build knows but wxWidgets 3.0 did not).
long LanguageToSettings(int language);
