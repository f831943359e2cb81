#pragma once
// The print settings of the whole run: created (A4) and deleted by the main window, changed only
// by a successful print, never stored.

class wxPrintData;

extern wxPrintData* g_printData;
