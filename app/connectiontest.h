#pragma once
// The connection test's reading of the tester's answer to "ID": the device class, the address
// the tester gave and the identification values the result dialog shows.

#include <wx/string.h>

struct TesterIdentity {
    wxString manufacturer;
    wxString model;
    wxString serial;
    wxString softwareVersion;
    wxString address;  // as the tester sent it, for example "001"
};

enum class IdentityCheck {
    Ok,
    NotFar,       // no device class, or not "FAR"
    NoSpecData    // the address, the echo, the "DAT" tag or the record is not there
};

// Reads the answer (the reply without STX, CRC and ETX). Only with Ok is identity written; a
// record shorter than six fields leaves the missing values empty.
IdentityCheck ReadTesterIdentity(const wxString& answer, TesterIdentity& identity);
