/*
 * Sends each beep to one process-wide handler, or to wxBell when none is set.
 */
#include "gui/beep.h"

#include <wx/utils.h>

namespace gui {

namespace {
void (*g_beepHandler)() = nullptr;
}

void Beep()
{
    if (g_beepHandler)
        g_beepHandler();
    else
        wxBell();
}

void SetBeepHandler(void (*handler)())
{
    g_beepHandler = handler;
}

}  // namespace gui
