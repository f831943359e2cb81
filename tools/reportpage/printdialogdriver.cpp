/*
 * Answers GTK's print dialog from a repeating timer, so that a modal print call can finish
 * unattended. Each tick looks for a visible dialog, then cancels it, or first fills in the PDF
 * settings and on a later tick presses OK once the file printer is selected.
 */
#include "printdialogdriver.h"

#include <cstring>

#include <wx/filename.h>

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

namespace {

GtkPrintUnixDialog* FindPrintDialog()
{
    GtkPrintUnixDialog* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item && !found; item = item->next) {
        if (GTK_IS_PRINT_UNIX_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data)))
            found = GTK_PRINT_UNIX_DIALOG(item->data);
    }
    // Frees only the list cells; the windows still belong to GTK.
    g_list_free(windows);
    return found;
}

}  // namespace

bool PrintDialogShown()
{
    return FindPrintDialog() != nullptr;
}

PrintDialogDriver::PrintDialogDriver(Action action, const wxString& pdfPath)
    : m_action(action), m_pdfPath(pdfPath)
{
    Start(100);
}

PrintDialogDriver::~PrintDialogDriver()
{
    Stop();
}

void PrintDialogDriver::Notify()
{
    GtkPrintUnixDialog* dialog = FindPrintDialog();
    if (!dialog || m_answered)
        return;
    // Ticks without a dialog never get here, so at 100 ms each the 300 polls count only time with
    // it open.
    m_sawDialog = true;
    // A printer that never shows up must not hang the caller: give up after 30 s.
    if (m_action == Action::Cancel || ++m_polls > 300) {
        m_answered = true;
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        return;
    }
    if (!m_settingsGiven) {
        // The dialog selects the named printer as soon as its backend lists it.
        GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(dialog);
        gtk_print_settings_set_printer(settings, "Print to File");
        gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
        wxFileName path(m_pdfPath);
        // g_filename_to_uri accepts absolute paths only and returns null for a relative one.
        path.MakeAbsolute();
        gchar* uri = g_filename_to_uri(path.GetFullPath().utf8_str(), nullptr, nullptr);
        gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
        g_free(uri);
        // The settings are a copy, so edits reach the dialog only through this call.
        gtk_print_unix_dialog_set_settings(dialog, settings);
        g_object_unref(settings);
        m_settingsGiven = true;
        return;
    }
    GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog);
    // Until the name matches, another printer may be selected, and OK would print there.
    if (printer && std::strcmp(gtk_printer_get_name(printer), "Print to File") == 0) {
        m_answered = true;
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    }
}
