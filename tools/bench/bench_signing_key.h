#pragma once
// The RSA-1024 signing key of a key folder (private.xml, with its CRT values), loaded once for
// the benchmarks that sign with it.

#include <wx/buffer.h>
#include <wx/string.h>

#include "crypto/rsa1024.h"
#include "crypto/xmlkeyfile.h"

namespace bench {

// False when the folder's key cannot be read or taken.
inline bool LoadSigningKey(const wxString& folder, RSA1024& rsa)
{
    wxMemoryBuffer n, d, p, q, dp, dq, qp;
    const auto data = [](const wxMemoryBuffer& b) {
        return static_cast<const uint8_t*>(b.GetData());
    };
    return GetPrivateKey(n, d, p, q, dp, dq, qp, folder) &&
           rsa.SetPrivateKey(data(n), n.GetDataLen(), data(d), d.GetDataLen(), data(p),
                             p.GetDataLen(), data(q), q.GetDataLen(), data(dp), dp.GetDataLen(),
                             data(dq), dq.GetDataLen(), data(qp), qp.GetDataLen()) == 0;
}

}  // namespace bench
