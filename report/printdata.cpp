/*
 * Defines the run's shared print settings pointer, null until one is assigned.
 */
#include "report/printdata.h"

wxPrintData* g_printData = nullptr;
