/*
 * Supplies the program's entry point, which creates and runs a mainApp.
 */
#include "app/mainapp.h"

wxIMPLEMENT_APP(mainApp);
