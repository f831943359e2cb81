/*
 * Splits the answer in two stages: ETB separates the outer fields, and RS separates the values
 * inside the fifth one. The outer fields are checked in order before the record is opened.
 */
#include "app/connectiontest.h"

#include "tester/fields.h"
#include "tester/tester_protocol.h"

using tester::FieldAt;
using tester::SplitFields;

IdentityCheck ReadTesterIdentity(const wxString& answer, TesterIdentity& identity)
{
    const wxArrayString tokens = SplitFields(answer, TesterProtocol::ETB);
    if (FieldAt(tokens, 0) != "FAR")
        return IdentityCheck::NotFar;
    const wxString address = FieldAt(tokens, 1);
    // The address is tested as a number but kept as text, so leading zeros survive.
    if (address.empty() || !address.IsNumber())
        return IdentityCheck::NoSpecData;
    if (FieldAt(tokens, 2) != "ID" || FieldAt(tokens, 3) != "DAT" || FieldAt(tokens, 4).empty())
        return IdentityCheck::NoSpecData;

    // Manufacturer, model, homologation, serial, expiry, software version: four are shown.
    const wxArrayString record = SplitFields(FieldAt(tokens, 4), TesterProtocol::RS);
    // Assignment starts after the last check, so a refused answer leaves the caller's earlier
    // values as they were.
    identity.manufacturer = FieldAt(record, 0);
    identity.model = FieldAt(record, 1);
    identity.serial = FieldAt(record, 3);
    identity.softwareVersion = FieldAt(record, 5);
    identity.address = address;
    return IdentityCheck::Ok;
}
